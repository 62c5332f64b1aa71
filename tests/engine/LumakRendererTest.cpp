/*
 * Tests the renderer's layer list, its drawing, its intake of image caches and its colour lookup
 * against a real 256 x 256 GL framebuffer. The helpers build solid images, patterned caches and
 * profile handles, and the tests hand these to one renderer and judge the result by return codes,
 * by the layer list, by pixels read back and by the text of the error log. Colour tests follow a
 * fixed order: give the cache a profile, load the lookup from it, add the layer, put a program in
 * use, then draw. The display side of that lookup comes from a stored preference that some tests
 * write, so the fixture resets the preference cache and the log before each test.
 */
#include "engine/LumakRenderer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GLTestContext.h"
#include "TexLayerFixtures.h"
#include "engine/KVTiledLayer.h"
#include "engine/LumakDefaultLayer.h"
#include "platform/ColorEngine.h"
#include "platform/Handle.h"
#include "platform/PreferencesDomain.h"
#include "shared/LumakErrors.h"
#include "shared/LumakPSImageCache.h"
#include "shared/LumakResultCodes.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

namespace {

using kvtest::GLTestContext;
using kvtest::RGBA;

// Reads the whole log file afresh at each call, so a string taken earlier does not show what is
// logged later.
std::string LogText() { return kvtest::ReadFileText(LumakErrors::LogPath()); }

// A plain 8-bit RGB image of one colour.
std::unique_ptr<LumakImageTile> SolidImage(int width, int height, RGBA colour) {
    auto image = std::make_unique<LumakImageTile>();
    // The scene comes before alloc, which is told only the bytes per channel and the planes and so
    // has to find the size here.
    image->scene = LumakScene(0, 0, float(width), float(height));
    EXPECT_EQ(image->alloc(1, 3), 0);
    // Rows are addressed one by one through bits(y), so no row stride is assumed. Three bytes go
    // into each pixel; the fourth component of the colour is ignored.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) std::memcpy(image->bits(y) + x * 3, colour.data(), 3);
    return image;
}

// Passes the profile as the host would, in a handle. The handle belongs to this function: it is
// filled while locked, given to the cache together with its length, and disposed before returning.
void GiveProfile(LumakPSImageCache& cache, const std::string& bytes) {
    PIHandleRecord* handle = plat::NewHandle(int64_t(bytes.size()));
    std::memcpy(plat::LockHandle(handle), bytes.data(), bytes.size());
    plat::UnlockHandle(handle);
    cache.SetICCProfile(handle, bytes.size());
    plat::DisposeHandle(handle);
}

std::string SRGBProfileBytes() { return plat::ColorProfile::SRGB()->Bytes(); }

// The context is declared before the renderer, so it is created first and destroyed last; the
// renderer's destructor still runs while the context object exists.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test draws without a
        // working context.
        ASSERT_TRUE(gl.ok());
        LumakErrors::ClearErrorLog();
        plat::prefs::ResetCacheForTesting();
    }

    // Layer ids in list order, which is front to back: index 0 is the layer nearest the viewer.
    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (LumakTexLayer* layer : renderer.GetLayers()) ids.push_back(layer->GetID());
        return ids;
    }

    GLTestContext gl{256, 256};
    LumakRenderer renderer;
};

TEST_F(RendererTest, LayersGoWhereTheirPlacementSays) {
    LumakScene scene(0, 0, 16, 16);
    ASSERT_EQ(renderer.AddBlankLayer(9, scene, 1), 0); // no layer 1: at the back
    // Each layer names the one just added as its placement and lands directly in front of it: 8
    // before 9, 7 before 8, down to 4 before 5, which gives 4 to 9 from the front.
    for (int id = 8; id >= 4; --id) ASSERT_EQ(renderer.AddBlankLayer(id, scene, id + 1), 0);
    EXPECT_EQ(Ids(), (std::vector<int>{4, 5, 6, 7, 8, 9}));
    ASSERT_EQ(renderer.AddBlankLayer(20, scene, LumakRenderer::kLayerAtFront), 0);
    ASSERT_EQ(renderer.AddDefaultLayer(21, scene, LumakRenderer::kLayerAtBack), 0);
    ASSERT_EQ(renderer.AddBlankLayer(6, scene, 5), 0); // a second 6, nearer the front
    EXPECT_EQ(Ids(), (std::vector<int>{20, 4, 6, 5, 6, 7, 8, 9, 21}));
    // Ids need not be unique. A lookup by id finds the match nearest the front, here index 2, not
    // the older 6 at index 4.
    EXPECT_EQ(renderer.FindLayer(6), renderer.GetLayers()[2]);
    ASSERT_EQ(renderer.SetLayerOpacity(6, 0.25f), 0);
    // Index 4 is the older 6. It keeps full opacity because the setter changed only the first
    // match.
    EXPECT_EQ(renderer.GetLayers()[4]->GetOpacity(), 1.0f);
    EXPECT_EQ(renderer.SetLayerVisible(77, false), kLumakErrPrerequisite);
    EXPECT_EQ(renderer.SetLayerOpacity(77, 0.5f), kLumakErrPrerequisite);
    EXPECT_FALSE(renderer.LayerExists(77));
    auto mask = SolidImage(16, 16, {1, 2, 3, 0});
    EXPECT_EQ(renderer.AddMaskToLayer(77, *mask), kLumakErrPrerequisite);
    // An image whose rows cannot be read is refused and leaves the list as it was.
    LumakImageTile unreadable;
    unreadable.scene = LumakScene(0, 0, 16, 16);
    unreadable.planes = unreadable.stride = 3;
    unreadable.bytesPerChannel = 1;
    // The layout fields agree with each other, 16 pixels x 3 planes x 1 byte = 48, but no pixel
    // memory was allocated, so the missing rows are the only thing wrong.
    unreadable.rowBytes = 48;
    EXPECT_NE(renderer.AddLayer(30, unreadable, LumakRenderer::kLayerAtFront), 0);
    // Six layers from 4 to 9, then 20, 21 and the second 6 make nine; the refused layer 30 is not
    // among them.
    EXPECT_EQ(renderer.GetLayers().size(), 9u);
    renderer.DebugDumpLayers();
    EXPECT_NE(LogText().find("LumakTexLayer::DebugDumpLayer> id = 20"), std::string::npos);
    EXPECT_EQ(renderer.Dispose(), 0);
    EXPECT_TRUE(renderer.GetLayers().empty());
    // Dumped a second time with the list empty, to produce the "no layers" line checked below.
    renderer.DebugDumpLayers();
    // The names come from the caller; a layer whose name cannot be read is left out.
    const auto nameOf = [](std::string& name, int layer) -> int32_t {
        if (layer == 2)
            return -25;
        name += "Layer " + std::to_string(layer);
        return 0;
    };
    // An empty id list still logs its title, followed by "none".
    renderer.DebugEnumerateLayers("stack", {}, nameOf);
    renderer.DebugEnumerateLayers("named", {1, 2, 3}, nameOf);
    // The log is read once, after all the calls that write to it, and the checks below search this
    // one copy.
    const std::string log = LogText();
    EXPECT_NE(log.find("LumakRenderer::DebugDumpLayers> no layers\n"), std::string::npos);
    EXPECT_NE(log.find("LumakRenderer::DebugEnumerateLayers> stack\n"
                       "LumakRenderer::DebugEnumerateLayers>   none\n"),
              std::string::npos);
    EXPECT_NE(log.find("LumakRenderer::DebugEnumerateLayers>   (1) Layer 1\n"), std::string::npos);
    EXPECT_NE(log.find("LumakRenderer::DebugEnumerateLayers>   (3) Layer 3\n"), std::string::npos);
    EXPECT_EQ(log.find("LumakRenderer::DebugEnumerateLayers>   (2)"), std::string::npos);
}

// The caller sets the paint order by walking the list from its end, since DrawLayer draws just the
// one layer it is asked for. The list here is green, red, blue from the front, so blue is drawn
// first and green last.
TEST_F(RendererTest, LayersAreDrawnBackToFront) {
    auto red = SolidImage(200, 200, {255, 0, 0, 255});
    auto green = SolidImage(100, 100, {0, 255, 0, 255});
    auto blue = SolidImage(50, 50, {0, 0, 255, 255});
    ASSERT_EQ(renderer.AddLayer(1, *red, LumakRenderer::kLayerAtFront), 0);
    ASSERT_EQ(renderer.AddLayer(2, *green, LumakRenderer::kLayerAtFront), 0);
    ASSERT_EQ(renderer.AddLayer(3, *blue, LumakRenderer::kLayerAtBack), 0); // under red: hidden
    ASSERT_EQ(renderer.SetLayerOpacity(2, 0.5f), 0);
    LumakScene scene(0, 0, 256, 256);
    // The reference serves both drawing loops, because no layer is added or removed between them.
    const auto& layers = renderer.GetLayers();
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer)
        ASSERT_EQ(renderer.DrawLayer(scene, (*layer)->GetID(), GL_NEAREST), 0);

    EXPECT_EQ(GLTestContext::Pixel(150, 150), (RGBA{255, 0, 0, 255}));
    const RGBA mixed = GLTestContext::Pixel(75, 75);
    // Half-opaque green over red gives 255 x 0.5 = 127.5 in both channels; the tolerance of 1
    // allows for either rounding.
    EXPECT_NEAR(mixed[0], 128, 1);
    EXPECT_NEAR(mixed[1], 128, 1);
    EXPECT_EQ(mixed[2], 0);
    // Blue's square covers this pixel too, but opaque red was drawn over it, so no blue is left.
    EXPECT_EQ(GLTestContext::Pixel(25, 25)[2], 0);
    // Drawing an unknown id gives a different code from the setters, which answer
    // kLumakErrPrerequisite.
    EXPECT_EQ(renderer.DrawLayer(scene, 99, GL_NEAREST), kLumakErrParam);

    // Drawn again with green hidden: red shows through.
    ASSERT_EQ(renderer.SetLayerVisible(2, false), 0);
    // The framebuffer is not cleared in between. Opaque red overwrites the earlier mix, and
    // drawing the hidden layer still returns 0 but leaves no mark.
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer)
        ASSERT_EQ(renderer.DrawLayer(scene, (*layer)->GetID(), GL_NEAREST), 0);
    EXPECT_EQ(GLTestContext::Pixel(75, 75), (RGBA{255, 0, 0, 255}));

    const auto [tiles, bytes] = renderer.GetStatistics();
    EXPECT_EQ(tiles, 3u);
    // Each image fits into one 256 x 256 tile, so a tile counts 65536 pixels x 3 bytes whatever
    // the image's size: 589824 bytes for three. The hidden layer's tile is still counted.
    EXPECT_EQ(bytes, 3u * 3u * 65536u);
}

// Makes an 8-bit cache filled with a pattern that differs between neighbouring bytes and rows. The
// caller must let go of it with LumakPSImageCache::Release.
LumakPSImageCache* NewCache(int width, int height, int planes, int extraChannels) {
    auto* cache = new LumakPSImageCache(1, true);
    EXPECT_EQ(cache->Create(planes == 1 ? 1 : 3, width, height, 1, planes, extraChannels, 0, 0), 0);
    // The fill runs over rowBytes, so extra channels are written as well. Values wrap at 256: byte
    // 40 of row 0 is 280 - 256 = 24.
    for (int y = 0; y < height; ++y)
        for (uint64_t i = 0; i < cache->rowBytes; ++i) cache->GetData(y)[i] = uint8_t(i * 7 + y);
    return cache;
}

TEST_F(RendererTest, ImageCachesBecomeTilesAtTheImageScale) {
    LumakPSImageCache* cache = NewCache(1000, 600, 3, 1);
    LumakImageTile shared;
    ASSERT_EQ(renderer.ImageCacheToImageTile(cache, shared), 0);
    EXPECT_EQ(shared.bits(0), cache->GetData(0)); // the cache's own rows, no copy
    // Three colour planes and one extra channel make four planes, and the extra one is reported as
    // alpha.
    EXPECT_EQ(shared.planes, 4);
    EXPECT_TRUE(shared.hasAlpha);

    // From here on a conversion yields a smaller image: 1000 x 0.25 = 250 pixels by 600 x 0.25 =
    // 150 rows.
    renderer.SetImageScale(0.25f);
    LumakImageTile reduced;
    ASSERT_EQ(renderer.ImageCacheToImageTile(cache, reduced), 0);
    EXPECT_EQ(reduced.pixelWidth(), 250);
    EXPECT_EQ(reduced.rowCount(), 150);
    // The reduced tile counts as full size in its own right. Its magnification stays 1, so the
    // scale is not applied a second time.
    EXPECT_EQ(reduced.scene.magX, 1.0f);
    // A reduced tile cannot share the cache's rows, unlike the one at full scale above, and has
    // storage of its own.
    EXPECT_NE(reduced.bits(0), cache->GetData(0));
    EXPECT_EQ(renderer.ImageCacheToImageTile(nullptr, reduced), kLumakErrBadParameter);

    ASSERT_EQ(renderer.AddLayerFromImageCache(5, cache, LumakRenderer::kLayerAtBack), 0);
    // The layer is built through the same reduction, so its level 0 is already 250 pixels wide.
    EXPECT_EQ(renderer.FindLayer(5)->GetFullSceneAtLevel(0).pixelWidth(), 250);
    EXPECT_EQ(renderer.AddLayerFromImageCache(6, nullptr, LumakRenderer::kLayerAtBack), kLumakErrBadParameter);
    EXPECT_EQ(renderer.GetLayers().size(), 1u);
    LumakPSImageCache::Release(cache);
}

// Applies the display lookup as the compositor's programs do: at the colour itself.
const char* const kLookupParts[] = {
    "uniform sampler2D u_inputSampler;\n"
    "uniform sampler3D u_iccLUTSampler;\n"
    "uniform bool u_bEnableICCSupport;\n"
    "void main() {\n"
    "  vec4 colour = texture2D(u_inputSampler, gl_TexCoord[0].st);\n"
    "  if (u_bEnableICCSupport) colour.rgb = texture3D(u_iccLUTSampler, colour.rgb).rgb;\n"
    "  gl_FragColor = colour;\n"
    "}\n",
    nullptr};

// With the same profile on both sides the lookup should be an identity, so each shown byte is
// compared with its source byte.
TEST_F(RendererTest, AnSRGBImageOnAnSRGBDisplayLooksTheSame) {
    LumakPSImageCache* cache = NewCache(256, 256, 3, 0);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            uint8_t* pixel = cache->GetData(y) + x * 3;
            // Red follows x and green follows y, so all 65536 red and green pairs occur once,
            // while blue wraps through its range and spreads the samples over the colour cube.
            pixel[0] = uint8_t(x);
            pixel[1] = uint8_t(y);
            pixel[2] = uint8_t(x * 7 + y * 13);
        }
    GiveProfile(*cache, SRGBProfileBytes());
    ASSERT_EQ(renderer.SetColorProfile(cache), 0);
    // Asserted before drawing: with no lookup loaded the picture could pass unchanged without
    // testing anything.
    ASSERT_TRUE(renderer.IsICCLoaded());
    ASSERT_EQ(renderer.AddLayerFromImageCache(1, cache, LumakRenderer::kLayerAtBack), 0);
    LumakGLShaderManager& shaders = renderer.GetShaderManager();
    const unsigned program = shaders.CreateShaderProgram(nullptr, kLookupParts);
    ASSERT_NE(program, 0u);
    // The program must be in use before DrawLayer, as the draw runs with it.
    ASSERT_EQ(shaders.UseShaderProgram(program), 0);
    LumakScene scene(0, 0, 256, 256);
    // Without blending the framebuffer holds exactly what the program wrote.
    glDisable(GL_BLEND);
    ASSERT_EQ(renderer.DrawLayer(scene, 1, GL_NEAREST), 0);
    const std::vector<uint8_t> pixels = kvtest::ReadFramebuffer(256, 256);
    // Counts all mismatches but prints only the first five, since a broken lookup could otherwise
    // report up to 196608 of them.
    int mismatches = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            for (int c = 0; c < 3; ++c) {
                const int source = cache->GetData(y)[x * 3 + c];
                // The framebuffer has four bytes a pixel and the cache three, hence the two
                // different index steps.
                const int shown = pixels[(size_t(y) * 256 + x) * 4 + c];
                // Beyond the outer texel centres the lookup clamps to them.
                const int tolerance = source < 8 || source > 247 ? 4 : 1;
                if (std::abs(shown - source) > tolerance && ++mismatches <= 5)
                    ADD_FAILURE() << "(" << x << ", " << y << ") channel " << c << ": " << shown
                                  << " for " << source;
            }
    EXPECT_EQ(mismatches, 0);
    shaders.UseShaderProgram(0);
    LumakPSImageCache::Release(cache);
}

// One grey through the display lookup, as the compositor's programs apply it, drawn as layer `id`
// of `cache`, which the layer keeps using.
int ShownGrey(LumakRenderer& renderer, int id, LumakPSImageCache* cache, uint8_t grey,
              const std::string& imageProfile) {
    // Writes 16 rows of 16 three-byte pixels, so the cache must be at least that large and have
    // three planes.
    for (int y = 0; y < 16; ++y) std::memset(cache->GetData(y), grey, 16 * 3);
    GiveProfile(*cache, imageProfile);
    // Loading the profile again for each call makes the lookup match the display setting in force
    // now.
    EXPECT_EQ(renderer.SetColorProfile(cache), 0);
    EXPECT_TRUE(renderer.IsICCLoaded());
    EXPECT_EQ(renderer.AddLayerFromImageCache(id, cache, LumakRenderer::kLayerAtBack), 0);
    LumakGLShaderManager& shaders = renderer.GetShaderManager();
    const unsigned program = shaders.CreateShaderProgram(nullptr, kLookupParts);
    EXPECT_EQ(shaders.UseShaderProgram(program), 0);
    glDisable(GL_BLEND);
    LumakScene scene(0, 0, 16, 16);
    EXPECT_EQ(renderer.DrawLayer(scene, id, GL_NEAREST), 0);
    const std::vector<uint8_t> pixels = kvtest::ReadFramebuffer(16, 16);
    shaders.UseShaderProgram(0);
    // The green byte of the pixel at (8, 8), well inside the 16 x 16 image: (8 x 16 + 8) x 4 + 1 =
    // 545.
    return pixels[(8 * 16 + 8) * 4 + 1];
}

TEST_F(RendererTest, ProfilesThatAreNotSRGBMoveTheShownColours) {
    const std::vector<uint8_t> linearBytes = kvtest::LinearRgbProfile();
    const std::string linear(linearBytes.begin(), linearBytes.end());
    // The display setting holds a path, not profile bytes, so the linear profile has to exist as a
    // file.
    const std::string path = kvtest::MakeTempDir("display") + "/linear.icc";
    kvtest::WriteFileText(path, linear);

    // sRGB's mid grey is about 21.6 % light: a linear display shows it at about 55.
    ASSERT_TRUE(plat::prefs::SetAppValue(plat::kDisplayProfileKey, plat::Plist::string(path),
                                         plat::kDisplayProfileDomain));
    LumakPSImageCache* onLinearDisplay = NewCache(16, 16, 3, 0);
    EXPECT_NEAR(ShownGrey(renderer, 1, onLinearDisplay, 128, SRGBProfileBytes()), 55, 3);

    // A linear image on the sRGB display: the other way round.
    ASSERT_TRUE(plat::prefs::SetAppValue(plat::kDisplayProfileKey, plat::Plist(),
                                         plat::kDisplayProfileDomain));
    LumakPSImageCache* linearImage = NewCache(16, 16, 3, 0);
    // The reverse of the case above: 55 / 255 is about 21.6 % light, which sRGB encodes as about
    // 128.
    EXPECT_NEAR(ShownGrey(renderer, 2, linearImage, 55, linear), 128, 3);
    // Both caches are released only after the last drawing, because the layers made from them keep
    // using their rows.
    LumakPSImageCache::Release(onLinearDisplay);
    LumakPSImageCache::Release(linearImage);
}

TEST_F(RendererTest, TheHostsDisplayTableWinsOverTheProfile) {
    LumakPSImageCache* cache = NewCache(8, 8, 3, 0);
    // These bytes cannot be parsed as a profile, so a success below can only come from the table.
    GiveProfile(*cache, "not a profile at all");
    int levels = 0;
    uint8_t* table = cache->NewDisplayPixelsLUT(levels);
    ASSERT_NE(table, nullptr);
    // Three bytes for each of levels cubed entries. The content is one constant, since only the
    // choice of source is tested; size_t comes first so that the product is computed in that type.
    std::memset(table, 0x80, size_t(3) * levels * levels * levels);
    EXPECT_EQ(renderer.SetColorProfile(cache), 0);
    EXPECT_TRUE(renderer.IsICCLoaded());

    // Without a table the broken profile is reported and colour management stays off.
    cache->DeleteDisplayPixelsLUT();
    EXPECT_EQ(renderer.SetColorProfile(cache), kLumakErrColorProfile);
    // The lookup was loaded a moment ago, so a failed load also switches off what an earlier one
    // had switched on.
    EXPECT_FALSE(renderer.IsICCLoaded());
    EXPECT_NE(LogText().find("LumakRenderer::GenerateICCLookupTable> "), std::string::npos);
    LumakPSImageCache::Release(cache);

    // With neither, nothing changes.
    LumakPSImageCache* plain = NewCache(8, 8, 3, 0);
    // A cache with neither profile nor table is not an error, while a null cache is.
    EXPECT_EQ(renderer.SetColorProfile(plain), 0);
    EXPECT_FALSE(renderer.IsICCLoaded());
    LumakPSImageCache::Release(plain);
    EXPECT_EQ(renderer.SetColorProfile(nullptr), kLumakErrBadParameter);

    // A grey image's table is not an RGB lookup: it is not uploaded.
    LumakPSImageCache* grey = NewCache(8, 8, 1, 0);
    // The single-plane cache does provide a table, so the check that follows is about its being
    // passed over, not about its absence.
    ASSERT_NE(grey->NewDisplayPixelsLUT(levels), nullptr);
    EXPECT_EQ(renderer.SetColorProfile(grey), 0);
    EXPECT_FALSE(renderer.IsICCLoaded());
    LumakPSImageCache::Release(grey);
}

TEST_F(RendererTest, TheDisplayProfileComesFromTheSetting) {
    const std::string profile = SRGBProfileBytes();
    // No profile at all is accepted and leaves colour management off.
    EXPECT_EQ(renderer.SetICCProfile(nullptr, 0), 0);
    EXPECT_FALSE(renderer.IsICCLoaded());

    const std::string folder = kvtest::MakeTempDir("display");
    // ASSERT_TRUE returns from the lambda only; a failure marks the test as failed but the test
    // body goes on.
    auto setDisplay = [](const std::string& path) {
        ASSERT_TRUE(plat::prefs::SetAppValue(plat::kDisplayProfileKey, plat::Plist::string(path),
                                             plat::kDisplayProfileDomain));
    };
    kvtest::WriteFileText(folder + "/broken.icc", "garbage");
    setDisplay(folder + "/broken.icc");
    // The image's profile is valid here, so the error comes from the display's file, which the log
    // then names.
    EXPECT_EQ(renderer.SetICCProfile(profile.data(), profile.size()), kLumakErrColorProfile);
    EXPECT_FALSE(renderer.IsICCLoaded());
    EXPECT_NE(LogText().find("broken.icc"), std::string::npos);

    kvtest::WriteFileText(folder + "/display.icc", profile);
    setDisplay(folder + "/display.icc");
    // The setting is read again at each call: the same renderer succeeds once the path leads to a
    // good profile.
    EXPECT_EQ(renderer.SetICCProfile(profile.data(), profile.size()), 0);
    EXPECT_TRUE(renderer.IsICCLoaded());
    // glIsTexture is true only for a name that has been bound as a texture, so this shows more
    // than a reserved name.
    EXPECT_TRUE(glIsTexture(renderer.GetICCLookupTexture()));

    // Sixteen bytes are too few for the table, so the call has to fail on the size it is given
    // although the profile is good.
    std::vector<char> small(16);
    char* buffer = small.data();
    unsigned long size = small.size();
    EXPECT_EQ(renderer.GenerateICCLookupTable(profile.data(), profile.size(), buffer, size),
              kLumakErrColorProfile);
    EXPECT_EQ(renderer.SetICCLookUpTable(nullptr, GL_RGB, 64), kLumakErrBadParameter);
    // It was on before the two refused calls and is off after them.
    EXPECT_FALSE(renderer.IsICCLoaded());
}

// The lookup program declares the sampler, the table and the switch but no checkerboard uniform.
// Uniforms are set on the program in use, so it is bound first.
TEST_F(RendererTest, UniformsTheProgramLacksAreReported) {
    LumakGLShaderManager& shaders = renderer.GetShaderManager();
    const unsigned program = shaders.CreateShaderProgram(nullptr, kLookupParts);
    ASSERT_EQ(shaders.UseShaderProgram(program), 0);
    EXPECT_EQ(renderer.UVarSetInputSampler(0), 0);
    EXPECT_EQ(renderer.UVarSetICCLUTSampler(1), 0);
    EXPECT_EQ(renderer.UVarEnableICCSupport(true), 0);
    EXPECT_EQ(renderer.UVarEnableCheckerboard(true), kLumakErrGLUniform);
    shaders.UseShaderProgram(0);
}

// A program that paints every fragment: the default layer's quads cover its own scene only.
const char* const kWhiteParts[] = {"void main() { gl_FragColor = vec4(1.0); }\n", nullptr};

TEST_F(RendererTest, TheDefaultLayerCoversItsSceneWithPlainQuads) {
    LumakScene own(0, 0, 300, 100);
    ASSERT_EQ(renderer.AddDefaultLayer(1, own, LumakRenderer::kLayerAtBack), 0);
    LumakGLShaderManager& shaders = renderer.GetShaderManager();
    ASSERT_EQ(shaders.UseShaderProgram(shaders.CreateShaderProgram(nullptr, kWhiteParts)), 0);
    LumakScene view(0, 0, 512, 512, 0.5f, 0.5f); // level 1: 150 x 50 pixels
    ASSERT_EQ(renderer.DrawLayer(view, 1, GL_NEAREST), 0);
    shaders.UseShaderProgram(0);
    // (149, 49) is the last pixel inside the 150 x 50 area; the two checks after it take the first
    // column and the first row outside.
    EXPECT_EQ(GLTestContext::Pixel(149, 49), (RGBA{255, 255, 255, 255}));
    EXPECT_EQ(GLTestContext::Pixel(150, 20), (RGBA{0, 0, 0, 0}));
    EXPECT_EQ(GLTestContext::Pixel(20, 50), (RGBA{0, 0, 0, 0}));
}

TEST_F(RendererTest, TheTiledLayerRepeatsItsFirstTile) {
    KVTiledLayer empty;
    // A layer with no image fails in two ways: making tiles resident is a bad parameter, while
    // drawing finds no texture.
    EXPECT_EQ(empty.MakeSceneResident(LumakScene(0, 0, 64, 64)), kLumakErrBadParameter);
    EXPECT_EQ(empty.Draw(LumakScene(0, 0, 64, 64), GL_NEAREST), kLumakErrNotATexture);

    auto image = SolidImage(100, 40, {10, 200, 30, 255}); // smaller than one tile
    KVTiledLayer layer;
    ASSERT_EQ(layer.AttachImage(image.get(), image->scene), 0);
    ASSERT_EQ(layer.MakeSceneResident(image->scene), 0);
    // The second call must find the tile already resident; the count below stays at one.
    ASSERT_EQ(layer.MakeSceneResident(image->scene), 0);
    EXPECT_EQ(layer.GetResidentImageTiles().size(), 1u);
    glDisable(GL_BLEND);
    // Sets the current colour to white, so that a texture multiplied by it keeps its own values.
    glColor4f(1, 1, 1, 1);
    ASSERT_EQ(layer.Draw(LumakScene(0, 0, 64, 64), GL_NEAREST), 0);
    EXPECT_EQ(GLTestContext::Pixel(5, 5), (RGBA{10, 200, 30, 255}));
    EXPECT_EQ(layer.Release(), 0);
}

}  // namespace
