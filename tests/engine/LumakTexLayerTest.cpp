/*
 * Draws images through a layer that cuts them into square textures, and reads the framebuffer, the
 * tile lists and the error log to see what happened. AttachImage sets the image, MakeSceneResident
 * uploads the tiles that a scene touches at the level its zoom calls for, Draw puts them on screen
 * and Release lets them go. A GL context must be current for these calls, so each test makes its
 * context before its layers. Textures attached to extra units are kept in one list common to the
 * layers, which is why several tests run two layers or two contexts against each other.
 */
#include "engine/LumakTexLayer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GLTestContext.h"
#include "TexLayerFixtures.h"
#include "engine/LumakGLShaderManager.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"
#include "shared/LumakUtils.h"
#include "support/TestFiles.h"

namespace {

using kvtest::GLTestContext;
using kvtest::MakePatternImage;
using kvtest::TextureSample;

constexpr int kTile = LumakTexLayer::kTileSize;

// Returns the whole log. A test that expects a message to be absent relies on SetUp having cleared
// it.
std::string LogText() { return kvtest::ReadFileText(LumakErrors::LogPath()); }

// The image at a level is drawn with its tiles in pixels of the level times the zoom within it.
struct Zoom {
    // Magnification is that of the scene on the full image. Level 1 is half size, so 0.375 draws
    // it at 0.375 / 0.5 = 0.75 of its own pixels.
    float magnification;
    int level;
    int tolerance; // 0: texel centres are hit exactly; else bilinear sampling rounds
};

struct Format {
    int planes;
    int bytesPerChannel;
    bool alpha;
};

// Tile-local bilinear sampling as GL does it with clamping at each texture's edge.
double ReferenceSample(LumakImageTile& level, int tileRow, int tileCol, double tu, double tv,
                       int channel) {
    // tu and tv count from the centre of the first texel. At the left edge tu can be -0.5: floor
    // gives -1 where a cast would give 0, and fx is then 0.5.
    const int x0 = int(std::floor(tu));
    const int y0 = int(std::floor(tv));
    const double fx = tu - x0;
    const double fy = tv - y0;
    // Clamping stops at the tile and not at the image, as each tile is a texture of its own. At tu
    // 255.25 both neighbours are texel 255, and the next tile adds nothing.
    auto texel = [&](int x, int y) {
        x = std::clamp(x, 0, kTile - 1);
        y = std::clamp(y, 0, kTile - 1);
        return TextureSample(level, tileCol * kTile + x, tileRow * kTile + y, channel);
    };
    return (1 - fy) * ((1 - fx) * texel(x0, y0) + fx * texel(x0 + 1, y0)) +
           fy * ((1 - fx) * texel(x0, y0 + 1) + fx * texel(x0 + 1, y0 + 1));
}

// Runs each of the six formats with each of the four zooms, 24 tests in all.
class TexLayerDrawTest : public ::testing::TestWithParam<std::tuple<Format, Zoom>> {};

// 600 x 300 pixels: two whole columns and an 88-pixel one, a whole row and a 44-pixel one.
TEST_P(TexLayerDrawTest, TilesOfTheMatchingLevelDrawTheSource) {
    const auto [format, zoom] = GetParam();
    // 900 x 450 holds the image at the largest zoom, 600 x 1.5 by 300 x 1.5. The context is
    // declared before the layer so that it is destroyed after it.
    GLTestContext gl(900, 450);
    ASSERT_TRUE(gl.ok());
    auto image = MakePatternImage(600, 300, format.planes, format.bytesPerChannel, format.alpha);
    ASSERT_TRUE(image);
    LumakTexLayer layer;
    ASSERT_EQ(layer.AttachImage(image.get(), image->scene), 0);

    const LumakScene scene(0, 0, 600, 300, zoom.magnification, zoom.magnification);
    ASSERT_EQ(LumakTexLayer::LevelForScene(scene), zoom.level);
    LumakImageTile& level = *layer.GetImageMipMap()->GetImageAtLevel(zoom.level);
    const int width = level.pixelWidth();
    const int height = level.rowCount();
    ASSERT_EQ(layer.MakeSceneResident(scene), 0);
    // Rounded up in both directions: at level 0 that is 3 x 2 = 6 tiles.
    const size_t tiles = size_t((width + kTile - 1) / kTile) * ((height + kTile - 1) / kTile);
    EXPECT_EQ(layer.GetResidentImageTiles().size(), tiles);

    // Without blending and with white as the current colour, the framebuffer receives the
    // texture's values unchanged.
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    ASSERT_EQ(layer.Draw(scene, GL_LINEAR), 0);
    const std::vector<uint8_t> pixels = kvtest::ReadFramebuffer(gl.width(), gl.height());

    const double z = zoom.magnification / LumakUtils::levelToMag(zoom.level);
    int compared = 0;
    int mismatches = 0;
    for (int py = 0; py < gl.height(); ++py) {
        for (int px = 0; px < gl.width(); ++px) {
            // The centre of a screen pixel, in pixels of the level. At z 0.75 pixel 0 lies at 0.5
            // / 0.75 = 0.667.
            const double u = (px + 0.5) / z;
            const double v = (py + 0.5) / z;
            if (u >= width || v >= height) continue;
            const int col = int(u) / kTile;
            const int row = int(v) / kTile;
            // The last column of a 600-pixel level has 600 - 512 = 88 valid texels. For whole
            // tiles the edge check below does not apply.
            const int validWidth = std::min(kTile, width - col * kTile);
            const int validHeight = std::min(kTile, height - row * kTile);
            // Texel centres lie at half positions, so 0.5 is taken off to give ReferenceSample
            // whole numbers at the centres.
            const double tu = u - col * kTile - 0.5;
            const double tv = v - row * kTile - 0.5;
            // Beyond the last valid texel of an edge tile the texture holds what the scratch held.
            if ((validWidth < kTile && tu > validWidth - 1.5) ||
                (validHeight < kTile && tv > validHeight - 1.5))
                continue;
            for (int channel = 0; channel < 4; ++channel) {
                const double expected = ReferenceSample(level, row, col, tu, tv, channel);
                const int actual = pixels[(size_t(py) * gl.width() + px) * 4 + channel];
                ++compared;
                // The extra 0.5 allows for rounding to whole framebuffer values. The counter goes
                // up only on a mismatch, and just the first five are printed, so a broken draw
                // does not flood the output.
                if (std::abs(actual - expected) > zoom.tolerance + 0.5 && ++mismatches <= 5)
                    ADD_FAILURE() << "pixel (" << px << ", " << py << ") channel " << channel
                                  << ": " << actual << " instead of " << expected;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    // Without this the test would pass if each pixel had been skipped.
    EXPECT_GT(compared, 0);
    EXPECT_EQ(layer.Release(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    FormatsAndZooms, TexLayerDrawTest,
    ::testing::Combine(::testing::Values(Format{3, 1, false}, Format{4, 1, true}, Format{1, 1, true},
                                         Format{3, 2, false}, Format{4, 2, true}, Format{4, 2, false}),
                       ::testing::Values(Zoom{1.0f, 0, 0}, Zoom{0.5f, 1, 0}, Zoom{0.375f, 1, 1},
                                         Zoom{1.5f, 0, 1})));

class TexLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so the tests can count on a
        // context.
        ASSERT_TRUE(gl.ok());
        LumakErrors::ClearErrorLog();
    }

    // The order of the layer's list is not under test, so the tiles are sorted by level, row and
    // column before comparing.
    std::vector<std::tuple<int, int, int>> Resident(LumakTexLayer& layer) {
        std::vector<std::tuple<int, int, int>> tiles;
        for (const LumakTexTile& tile : layer.GetResidentImageTiles())
            tiles.emplace_back(tile.level, tile.row, tile.col);
        std::sort(tiles.begin(), tiles.end());
        return tiles;
    }

    // As a member of the fixture the context exists before the layers in a test body and outlives
    // them.
    GLTestContext gl{64, 64};
};

TEST_F(TexLayerTest, TileRectanglesAndValidExtents) {
    struct Case {
        LumakScene scene;
        VRect rect;
    };
    // Expected rectangles hold the first and last tile, both included, as top, left, bottom,
    // right. 1000 x 600 pixels reach column 999 / 256 = 3 and row 599 / 256 = 2. The second scene
    // ends at x 250 and y 280, so it needs column 0 and rows 0 and 1.
    const Case cases[] = {
        {LumakScene(0, 0, 1000, 600), {0, 0, 2, 3}},
        {LumakScene(-50, -20, 300, 300), {0, 0, 1, 0}},      // starts left of and above the image
        {LumakScene(300, 520, 10, 10), {2, 1, 2, 1}},
        {LumakScene(0, 0, 1000, 600, 0.5f, 0.5f), {0, 0, 1, 1}},
        {LumakScene(256, 0, 256, 256), {0, 1, 0, 1}},       // ends exactly on a tile edge
    };
    for (const Case& c : cases) EXPECT_EQ(LumakTexLayer::SceneToTexTileRect(c.scene), c.rect);

    // A 1000 x 600 image: column 3 is 232 pixels wide, row 2 is 88 high.
    auto image = MakePatternImage(1000, 600, 3, 1, false);
    LumakTexLayer layer;
    ASSERT_EQ(layer.AttachImage(image.get(), image->scene), 0);
    ASSERT_EQ(layer.MakeSceneResident(image->scene), 0);
    EXPECT_EQ(layer.GetResidentImageTiles().size(), 12u);
    const LumakScene full = layer.GetFullScene();
    // Three whole columns take 768 of the 1000 pixels, and two whole rows take 512 of the 600.
    EXPECT_EQ(full.pixelWidth() - 3 * kTile, 232);
    EXPECT_EQ(full.pixelHeight() - 2 * kTile, 88);
    // The arguments are row and column, but x comes from the column: 3 x 256 = 768.
    EXPECT_EQ(LumakTexLayer::GetSceneFromTileRowCol(2, 3).x, 768.0f);
    EXPECT_EQ(LumakTexLayer::GetSceneFromTileRowCol(2, 3).y, 512.0f);
    EXPECT_EQ(layer.Release(), 0);
}

TEST_F(TexLayerTest, ResidencyFollowsTheSceneAndKeepsOtherLevels) {
    auto image = MakePatternImage(1000, 600, 4, 1, true);
    LumakTexLayer layer;
    ASSERT_EQ(layer.AttachImage(image.get(), image->scene), 0);

    // The scene covers x 300 to 600, which touches column 1 (256 to 511) and column 2 (512 to
    // 767).
    ASSERT_EQ(layer.MakeSceneResident(LumakScene(300, 0, 300, 200)), 0);
    using T = std::tuple<int, int, int>;
    EXPECT_EQ(Resident(layer), (std::vector<T>{{0, 0, 1}, {0, 0, 2}}));
    // A scene wider than the image makes only the image's tiles resident.
    ASSERT_EQ(layer.MakeSceneResident(LumakScene(-500, -500, 3000, 3000, 0.25f, 0.25f)), 0);
    // At a quarter of its size the image is 250 x 150 and fits one tile. The level 0 tiles stay
    // resident beside it.
    EXPECT_EQ(layer.GetCurrentLevel(), 2);
    EXPECT_EQ(Resident(layer), (std::vector<T>{{0, 0, 1}, {0, 0, 2}, {2, 0, 0}}));
    // Back at level 0 with a smaller scene: the level-0 tiles outside it go, level 2 stays.
    ASSERT_EQ(layer.MakeSceneResident(LumakScene(0, 0, 100, 100)), 0);
    EXPECT_EQ(Resident(layer), (std::vector<T>{{0, 0, 0}, {2, 0, 0}}));
    // Texture bytes: planes x depth x 65536 for each tile of the image at the current level.
    EXPECT_EQ(layer.GetResidentTileByteCount(), 2u * 4u * 65536u);

    // Dropping the tiles leaves the image attached, so they can be uploaded again. Release
    // detaches the image as well.
    ASSERT_EQ(layer.RemoveAllResidentImageTile(), 0);
    EXPECT_TRUE(layer.GetResidentImageTiles().empty());
    EXPECT_NE(layer.GetImageMipMap(), nullptr);
    EXPECT_EQ(layer.Release(), 0);
    EXPECT_EQ(layer.GetImageMipMap(), nullptr);
}

// The lens-blur layer answers "not ready" until a worker has computed a tile.
class PendingLayer : public LumakTexLayer {
public:
    bool ready = false;
    // Stands in for the upload of a single tile. As long as ready is false no pixels reach the
    // texture, and the layer has to treat the answer as a delay and not as an error.
    int WriteToVRAM(LumakImageTile* image, int row, int col, unsigned texture) override {
        return ready ? LumakTexLayer::WriteToVRAM(image, row, col, texture) : kLumakErrTileNotReady;
    }
};

TEST_F(TexLayerTest, ATileNotReadyStaysDirtyAndIsDrawnOnceUploaded) {
    auto image = MakePatternImage(64, 64, 3, 1, false);
    PendingLayer layer;
    ASSERT_EQ(layer.AttachImage(image.get(), image->scene), 0);
    ASSERT_EQ(layer.MakeSceneResident(image->scene), 0);
    ASSERT_EQ(layer.GetResidentImageTiles().size(), 1u);
    // The reference is kept across the next MakeSceneResident, so that call has to fill this entry
    // in place and not replace it.
    const LumakTexTile& tile = layer.GetResidentImageTiles().front();
    EXPECT_TRUE(tile.dirty);
    // A texture name becomes a texture to OpenGL when it is first bound, so this shows that
    // nothing has been bound to it yet.
    EXPECT_FALSE(glIsTexture(tile.texture));

    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    // Draw succeeds and leaves the tile's area untouched. Since the tile has an entry in the list,
    // it must not be logged as missing.
    ASSERT_EQ(layer.Draw(image->scene, GL_NEAREST), 0);
    EXPECT_EQ(GLTestContext::Pixel(10, 10), (kvtest::RGBA{0, 0, 0, 0}));
    EXPECT_EQ(LogText().find("Missing tile"), std::string::npos);

    layer.ready = true;
    // The same scene again is enough to retry the upload, because the tile is still marked dirty.
    ASSERT_EQ(layer.MakeSceneResident(image->scene), 0);
    EXPECT_FALSE(tile.dirty);
    ASSERT_EQ(layer.Draw(image->scene, GL_NEAREST), 0);
    // Pixel 10 of three planes starts at sample 30. An image without alpha is drawn with alpha
    // 255.
    const uint8_t* row = image->bits(10);
    EXPECT_EQ(GLTestContext::Pixel(10, 10), (kvtest::RGBA{row[30], row[31], row[32], 255}));
    EXPECT_EQ(layer.Release(), 0);
}

// While the view pans, tiles leave the scene before the lens blur has their pixels.
TEST_F(TexLayerTest, TilesDroppedBeforeTheirPixelsWereReadyLeaveNoEntry) {
    auto image = MakePatternImage(600, 64, 3, 1, false);
    PendingLayer layer;
    ASSERT_EQ(layer.AttachImage(image.get(), image->scene), 0);
    ASSERT_EQ(layer.MakeSceneResident(LumakScene(0, 0, 100, 64)), 0);
    // The first scene needs column 0 and this one column 1, so tile 0 is dropped without ever
    // having been filled.
    ASSERT_EQ(layer.MakeSceneResident(LumakScene(300, 0, 100, 64)), 0);
    using T = std::tuple<int, int, int>;
    EXPECT_EQ(Resident(layer), (std::vector<T>{{0, 0, 1}}));
    EXPECT_EQ(layer.Release(), 0);
    EXPECT_EQ(LogText().find("is NOT a texture!"), std::string::npos) << LogText();
}

// The preview and the navigator draw in contexts that share nothing, where the same names denote
// different textures: a layer's textures go in the context that made them, the current one stays.
TEST_F(TexLayerTest, ReleasedInItsOwnContextWhileAnotherIsCurrent) {
    auto image = MakePatternImage(600, 64, 3, 1, false);
    auto extra = MakePatternImage(600, 64, 4, 1, true);
    LumakTexLayer layer;
    ASSERT_EQ(layer.AttachImage(image.get(), image->scene), 0);
    ASSERT_EQ(layer.AttachTexture(GL_TEXTURE4, extra.get()), 0);
    ASSERT_EQ(layer.MakeSceneResident(image->scene), 0);
    // The names are noted down first, because the lists no longer hold them after the release. A
    // width of 600 gives three tiles for the image and three for the extra texture.
    std::vector<GLuint> names;
    for (const LumakTexTile& tile : layer.GetResidentImageTiles()) names.push_back(tile.texture);
    for (const LumakTexTile& tile : *LumakTexLayer::GetRegidentTextureTileList(GL_TEXTURE4))
        names.push_back(tile.texture);

    GLTestContext navigator(64, 64);
    // As many textures as the highest noted name, so that the navigator uses the same names when
    // both contexts number from 1. Binding each one makes it exist for glIsTexture.
    std::vector<GLuint> own(*std::max_element(names.begin(), names.end()));
    glGenTextures(GLsizei(own.size()), own.data());
    for (GLuint texture : own) glBindTexture(GL_TEXTURE_2D, texture);
    glBindTexture(GL_TEXTURE_2D, 0);

    // The navigator is current here. The layer has to switch to its own context to delete and then
    // switch back, or the navigator would lose its textures of the same names.
    EXPECT_EQ(layer.AttachTexture(GL_TEXTURE4, nullptr), 0);
    EXPECT_EQ(layer.Release(), 0);
    EXPECT_EQ(plat::CurrentGLContext(), navigator.handle());
    for (GLuint name : names) EXPECT_TRUE(glIsTexture(name)) << "the navigator lost texture " << name;
    // Names can only be looked up in the current context, so the check for leftovers needs the
    // layer's context again.
    ASSERT_TRUE(plat::MakeGLContextCurrent(gl.handle()));
    for (GLuint name : names) EXPECT_FALSE(glIsTexture(name)) << "the layer kept texture " << name;
    EXPECT_EQ(LogText().find("is NOT a texture!"), std::string::npos) << LogText();
}

TEST_F(TexLayerTest, AMissingTileIsLoggedAndSkipped) {
    auto image = MakePatternImage(300, 64, 3, 1, false);
    LumakTexLayer layer;
    ASSERT_EQ(layer.AttachImage(image.get(), image->scene), 0);
    ASSERT_EQ(layer.MakeSceneResident(LumakScene(0, 0, 100, 64)), 0);
    // Column 1 was never made resident, but the scene drawn is 300 wide and needs it. The gap is
    // logged and Draw still answers 0.
    EXPECT_EQ(layer.Draw(image->scene, GL_NEAREST), 0);
    EXPECT_NE(LogText().find("LumakTexLayer::Draw> Missing tile for row:0, col:1\n"), std::string::npos);
    EXPECT_EQ(layer.Release(), 0);
}

TEST_F(TexLayerTest, ReadBackIsTheInverseOfTheUpload) {
    for (const Format format : {Format{3, 1, false}, Format{1, 1, false}, Format{4, 2, true},
                                Format{4, 2, false}, Format{3, 2, false}}) {
        SCOPED_TRACE(testing::Message() << format.planes << " planes of " << format.bytesPerChannel);
        auto image = MakePatternImage(300, 280, format.planes, format.bytesPerChannel, format.alpha);
        // Made like the original so that size and format match, then zeroed so that what is read
        // back stands out.
        auto copy = MakePatternImage(300, 280, format.planes, format.bytesPerChannel, format.alpha);
        copy->zero();
        LumakTexLayer layer;
        GLuint texture = 0;
        glGenTextures(1, &texture);
        // The edge tile (1, 1) is 44 x 24 pixels.
        for (const auto& [row, col] : {std::pair{0, 0}, std::pair{1, 1}}) {
            // One texture serves both tiles in turn, so each tile has to be read back before the
            // next upload replaces it.
            ASSERT_EQ(layer.WriteToVRAM(image.get(), row, col, texture), 0);
            ASSERT_EQ(layer.ReadFromVRAM(copy.get(), row, col, texture), 0);
        }
        GLfloat scales[2] = {};
        glGetFloatv(GL_RED_SCALE, &scales[0]);
        glGetFloatv(GL_ALPHA_SCALE, &scales[1]);
        EXPECT_EQ(scales[0], 1.0f); // later transfers of the context are not scaled
        EXPECT_EQ(scales[1], 1.0f);
        glDeleteTextures(1, &texture);
        // The first two points are corners of tile (0, 0), the other two are corners of tile (1,
        // 1).
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{255, 255}, std::pair{299, 279}, std::pair{256, 256}}) {
            for (int p = 0; p < format.planes; ++p) {
                const size_t index = size_t(x) * format.planes + p;
                if (format.bytesPerChannel == 1) {
                    EXPECT_EQ(copy->bits(y)[index], image->bits(y)[index]);
                    continue;
                }
                // 8 bits on the card: the sample comes back as the texel widened, then halved
                // where the upload doubled it.
                const int channel = format.planes == 1 ? 3 : p;
                const int texel = int(TextureSample(*image, x, y, channel));
                const bool halved = channel < 3 || format.alpha;
                // A texel of 200 widens to 200 x 257 = 51400 and is halved to 25700. 255 becomes
                // 65535 and then 32768, the full scale of 16-bit samples. Alpha that the image
                // does not really have was not doubled, so it stays at 65535.
                const int expected = halved ? (texel * 257 + 1) / 2 : texel * 257;
                EXPECT_EQ(reinterpret_cast<uint16_t*>(copy->bits(y))[index], expected);
            }
        }
        // Pixels outside the tiles read back are left alone.
        EXPECT_EQ(copy->bits(0)[256 * format.planes * format.bytesPerChannel], 0);
        EXPECT_EQ(layer.Release(), 0);
    }
}

TEST_F(TexLayerTest, BadUploadsAndUnknownTilesAreRefused) {
    auto twoPlanes = MakePatternImage(64, 64, 2, 1, false);
    auto floats = MakePatternImage(64, 64, 3, 4, false);
    auto image = MakePatternImage(64, 64, 3, 1, false);
    LumakTexLayer layer;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    EXPECT_EQ(layer.WriteToVRAM(twoPlanes.get(), 0, 0, texture), kLumakErrBadParameter);
    EXPECT_EQ(layer.WriteToVRAM(floats.get(), 0, 0, texture), kLumakErrBadParameter);
    // The image is 64 pixels wide and tile column 1 starts at 256.
    EXPECT_EQ(layer.WriteToVRAM(image.get(), 0, 1, texture), kLumakErrBadParameter); // beyond the image
    EXPECT_EQ(layer.WriteToVRAM(nullptr, 0, 0, texture), kLumakErrBadParameter);
    EXPECT_EQ(layer.ReadFromVRAM(image.get(), 1, 0, texture), kLumakErrBadParameter);
    glDeleteTextures(1, &texture);

    LumakTexTileList list;
    // A tile has to be in the list before it can be retained or released. Adding it counts as the
    // first hold, so one more retain makes 2.
    EXPECT_EQ(layer.RetainTile(list, 0, 0, 0), kLumakErrBadParameter);
    EXPECT_EQ(layer.ReleaseTile(list, 0, 0, 0), kLumakErrBadParameter);
    layer.AddResidentTile(list, 0, 0, 0);
    EXPECT_EQ(layer.RetainTile(list, 0, 0, 0), 0);
    EXPECT_EQ(list.front().retainCount, 2);
    EXPECT_EQ(layer.ReplaceImage(nullptr, LumakScene()), kLumakErrBadParameter);

    // A name never filled is no texture to OpenGL yet: it is given back without an entry.
    EXPECT_EQ(layer.ReleaseResidentTile(list.front()), 0);
    EXPECT_EQ(LogText().find("is NOT a texture!"), std::string::npos);
    // A filled texture gone from its context is said in the log, and the release goes on.
    list.front().filled = true;
    EXPECT_EQ(layer.ReleaseResidentTile(list.front()), 0);
    EXPECT_NE(LogText().find("is NOT a texture!"), std::string::npos);
    EXPECT_EQ(plat::CurrentGLContext(), gl.handle());
    EXPECT_EQ(layer.Release(), 0);
}

// The texture of unit 4 sampled where the image is drawn shows that both are bound tile by tile.
const char* const kExtraTextureParts[] = {
    "uniform sampler2D u_extra;\n"
    "void main() { gl_FragColor = texture2D(u_extra, gl_TexCoord[4].st); }\n",
    nullptr};

TEST_F(TexLayerTest, ExtraTexturesAreSharedWithinAContextAndLimitedToFour) {
    auto image = MakePatternImage(64, 64, 3, 1, false);
    auto extra = MakePatternImage(64, 64, 4, 1, true);
    LumakGLShaderManager shaders;
    // Held by pointer so that the test can delete this layer while the other one lives on.
    auto owner = std::make_unique<LumakTexLayer>();
    LumakTexLayer other;
    ASSERT_EQ(owner->AttachImage(image.get(), image->scene), 0);
    ASSERT_EQ(other.AttachImage(image.get(), image->scene), 0);
    ASSERT_EQ(owner->AttachTexture(GL_TEXTURE4, extra.get()), 0);
    ASSERT_EQ(other.AttachTexture(GL_TEXTURE4, extra.get()), 0); // replaces the owner's record
    ASSERT_EQ(LumakTexLayer::MultiTextures().size(), 1u);
    // A unit has one record within a context, and the layer that attached last owns it.
    EXPECT_EQ(LumakTexLayer::MultiTextures().front()->owner, &other);
    ASSERT_EQ(owner->AttachTexture(GL_TEXTURE4, extra.get()), 0);
    EXPECT_EQ(owner->AttachTexture(GL_TEXTURE5, extra.get()), 0);
    EXPECT_EQ(owner->AttachTexture(GL_TEXTURE6, extra.get()), 0);
    EXPECT_EQ(owner->AttachTexture(GL_TEXTURE7, extra.get()), 0);
    // Units 4 to 7 are taken, so a fifth is refused. Attaching null to unit 7 then frees its place
    // and leaves three records.
    EXPECT_EQ(owner->AttachTexture(GL_TEXTURE3, extra.get()), kLumakErrOutOfMemory);
    EXPECT_EQ(owner->AttachTexture(GL_TEXTURE7, nullptr), 0);
    EXPECT_EQ(LumakTexLayer::MultiTextures().size(), 3u);
    EXPECT_EQ(LumakTexLayer::GetTextureMipMap(GL_TEXTURE3), nullptr);

    // The other layer of the same context makes the owner's texture resident and binds it.
    ASSERT_EQ(owner->MakeSceneResident(image->scene), 0);
    ASSERT_EQ(other.MakeSceneResident(image->scene), 0);
    // The 64 x 64 texture needs a single tile, and two layers making it resident must not list it
    // twice.
    EXPECT_EQ(LumakTexLayer::GetRegidentTextureTileList(GL_TEXTURE4)->size(), 1u);
    const unsigned program = shaders.CreateShaderProgram(nullptr, kExtraTextureParts);
    ASSERT_NE(program, 0u);
    ASSERT_EQ(shaders.UseShaderProgram(program), 0);
    // The sampler takes the number of the unit, 4 for GL_TEXTURE4. The program has to be in use
    // before its uniform can be set.
    ASSERT_EQ(shaders.SetUniformVariable("u_extra", 4), 0);
    glDisable(GL_BLEND);
    ASSERT_EQ(other.Draw(image->scene, GL_NEAREST), 0);
    shaders.UseShaderProgram(0);
    const uint8_t* row = extra->bits(20);
    // The shader shows the extra texture alone, so the drawn pixel must come from it: column 30 of
    // four planes starts at sample 120.
    EXPECT_EQ(GLTestContext::Pixel(30, 20), (kvtest::RGBA{row[120], row[121], row[122], row[123]}));

    // A layer of another context neither makes it resident nor binds it.
    {
        GLTestContext navigator(64, 64);
        LumakTexLayer elsewhere;
        ASSERT_EQ(elsewhere.AttachImage(image.get(), image->scene), 0);
        ASSERT_EQ(elsewhere.MakeSceneResident(image->scene), 0);
        EXPECT_EQ(LumakTexLayer::GetRegidentTextureTileList(GL_TEXTURE4)->size(), 1u);
        EXPECT_EQ(elsewhere.Release(), 0);
    }
    // The navigator's context is gone after the block, so the fixture's context has to be made
    // current again before the layers are used.
    ASSERT_TRUE(plat::MakeGLContextCurrent(gl.handle()));

    // A layer deleted takes its records along, released or not.
    EXPECT_EQ(owner->Release(), 0);
    EXPECT_EQ(other.AttachTexture(GL_TEXTURE5, extra.get()), 0);
    EXPECT_EQ(owner->AttachTexture(GL_TEXTURE6, extra.get()), 0);
    // Releasing the owner removed its three records, so these are the two just attached, one for
    // each layer.
    EXPECT_EQ(LumakTexLayer::MultiTextures().size(), 2u);
    // The owner is deleted without a Release while it holds unit 6, and just the other layer's
    // record for unit 5 may remain.
    owner.reset();
    EXPECT_EQ(LumakTexLayer::MultiTextures().size(), 1u);
    EXPECT_EQ(other.Release(), 0);
    EXPECT_TRUE(LumakTexLayer::MultiTextures().empty());
}

TEST_F(TexLayerTest, AMaskMultipliesTheImageAlpha) {
    auto image = MakePatternImage(300, 64, 3, 1, false);
    auto mask = MakePatternImage(300, 64, 1, 1, true);
    // The fixture's window is 64 wide, too narrow for a sample at x 290. Making this context also
    // makes it the current one.
    GLTestContext wide(300, 64);
    LumakGLShaderManager shaders;
    LumakTexLayer wideLayer;
    wideLayer.SetShaderManager(&shaders);
    ASSERT_EQ(wideLayer.AttachImage(image.get(), image->scene), 0);
    ASSERT_EQ(wideLayer.AttachImageMask(mask.get()), 0);
    ASSERT_EQ(wideLayer.MakeSceneResident(image->scene), 0);
    // 300 pixels take two tiles, and the sampled points lie in both: 5 and 200 in the first, 290
    // in the second.
    EXPECT_EQ(wideLayer.GetResidentMaskTiles().size(), 2u);
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    ASSERT_EQ(wideLayer.Draw(image->scene, GL_NEAREST), 0);
    for (const auto& [x, y] : {std::pair{5, 7}, std::pair{200, 40}, std::pair{290, 63}}) {
        const uint8_t* pixel = image->bits(y) + x * 3;
        const kvtest::RGBA drawn = GLTestContext::Pixel(x, y);
        EXPECT_EQ(drawn[0], pixel[0]);
        EXPECT_EQ(drawn[2], pixel[2]);
        // The image has no alpha of its own and counts as 255, so the product is the mask's byte.
        // The tolerance of 1 allows for rounding, while the colours must pass through unchanged.
        EXPECT_NEAR(drawn[3], mask->bits(y)[x], 1);
    }
    EXPECT_EQ(wideLayer.Release(), 0);
}

}  // namespace
