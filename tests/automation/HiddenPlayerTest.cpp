// Plug-in code without a filter record (the probe module, as the automation plug-in runs) moving
// pixels through the hidden plug-ins' events, and its document model reading the target layer,
// its selection and the merged layers around it, on the emulated host joined to the layered fake
// document.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

#include "InjectingEditorHost.h"
#include "HiddenTransferFixture.h"
#include "pluginapi/PIResultCodes.h"
#include "shared/LumakResultCodes.h"

namespace kvtest {
namespace {

// The probe module's functions.
struct TransferProbe {
    // A load that fails leaves the function pointers at their null defaults, so Loaded() answers
    // false, which the fixture's SetUp asserts.
    TransferProbe()
    {
        const std::string path = std::string(KV_TRANSFER_PROBE) + "/Contents/Linux/TransferProbe.so";
        // RTLD_NOW makes a module with unresolved symbols fail here instead of at a later call,
        // RTLD_LOCAL keeps its symbols out of the lookup for libraries loaded afterwards, and
        // RTLD_NODELETE keeps its code mapped even after the dlclose in the destructor.
        module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!module)
            return;
        getImage = Symbol<decltype(getImage)>("TransferProbeGetImage");
        putImage = Symbol<decltype(putImage)>("TransferProbePutImage");
        putSelection = Symbol<decltype(putSelection)>("TransferProbePutSelection");
        newModel = Symbol<decltype(newModel)>("TransferProbeNewModel");
        deleteModel = Symbol<decltype(deleteModel)>("TransferProbeDeleteModel");
        surroundingLayers = Symbol<decltype(surroundingLayers)>("TransferProbeSurroundingLayers");
        originalImage = Symbol<decltype(originalImage)>("TransferProbeOriginalImage");
        selectionMask = Symbol<decltype(selectionMask)>("TransferProbeSelectionMask");
    }
    ~TransferProbe()
    {
        if (module)
            dlclose(module);
    }
    // The type comes from the member that receives the result, while dlsym matches the name alone.
    // A signature changed in the probe must therefore be changed in the member too, or the call
    // passes the wrong arguments.
    template <typename Function>
    Function Symbol(const char* name)
    {
        return reinterpret_cast<Function>(dlsym(module, name));
    }
    // An export that is not found leaves its pointer null, so a function added to the probe
    // belongs in this list as well.
    bool Loaded() const
    {
        return getImage && putImage && putSelection && newModel && deleteModel && surroundingLayers &&
               originalImage && selectionMask;
    }

    void* module = nullptr;
    // The uint64_t is the address of a LumakPSImageCache. The result is the code the transfer
    // returned, or -1 when it threw, since the probe lets no exception out of these calls.
    int32_t (*getImage)(const SPBasicSuite*, uint64_t) = nullptr;
    int32_t (*putImage)(const SPBasicSuite*, uint64_t) = nullptr;
    int32_t (*putSelection)(const SPBasicSuite*, uint64_t) = nullptr;
    void* (*newModel)() = nullptr;
    void (*deleteModel)(void*) = nullptr;
    // The two addresses come out as above first, then below, and 0 stands for no image.
    int32_t (*surroundingLayers)(const SPBasicSuite*, void*, uint64_t*, uint64_t*) = nullptr;
    int32_t (*originalImage)(const SPBasicSuite*, void*, uint64_t*) = nullptr;
    int32_t (*selectionMask)(const SPBasicSuite*, void*, uint64_t*) = nullptr;
};

// The module is loaded at the first use and shared by the tests of a run, so its globals outlive a
// single test. The host's basic suite is therefore handed over with each transfer or image query.
TransferProbe& Probe()
{
    static TransferProbe probe;
    return probe;
}

constexpr int kWidth = 4;
constexpr int kHeight = 3;
// Twelve pixels let the tests give every pixel its own byte value without overflow: the steepest
// mask below ends at 11 * 21 = 231.
constexpr size_t kPixels = kWidth * kHeight;

// Opaque pixels of one colour on the given columns, transparent elsewhere.
std::vector<uint8_t> Stripe(uint8_t colour, int firstColumn, int lastColumn)
{
    // Starting from zeros leaves the pixels off the stripe with both colour and transparency 0.
    // The loop steps by a literal 4, so kPlanes has to be 4: three colours and the transparency.
    std::vector<uint8_t> pixels(kPixels * EditorHost::kPlanes, 0);
    for (size_t i = 0; i < kPixels; ++i) {
        // Pixels run row by row, so pixel 6 of a document 4 wide is in column 2. Stripe(20, 1, 1)
        // fills pixels 1, 5 and 9 with 20, 21, 22, 255.
        const int column = static_cast<int>(i % kWidth);
        if (column < firstColumn || column > lastColumn)
            continue;
        // The three planes get different values, so a transfer that swapped colour planes would
        // not compare equal.
        for (int p = 0; p < 3; ++p)
            pixels[i * 4 + p] = static_cast<uint8_t>(colour + p);
        pixels[i * 4 + 3] = 255;
    }
    return pixels;
}

// Joins the rows into one interleaved buffer like those Stripe makes. Whole rows of rowBytes are
// taken, so the comparisons also require rows without padding: 16 bytes for four pixels of four
// planes.
std::vector<uint8_t> PixelsOf(const LumakPSImageCache* cache)
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < cache->height; ++y)
        pixels.insert(pixels.end(), cache->GetData(y), cache->GetData(y) + cache->rowBytes);
    return pixels;
}

// The expected result of merging two layers. An upper pixel replaces the lower one entirely, with
// no blending, which is right for Stripe's pixels because their transparency is either 0 or 255.
// Stripe(50, 1, 2) over Stripe(40, 0, 1) gives rows of 40, 50, 50 and a transparent pixel.
std::vector<uint8_t> Over(std::vector<uint8_t> lower, const std::vector<uint8_t>& upper)
{
    for (size_t i = 0; i < lower.size(); i += 4)
        if (upper[i + 3] != 0)
            std::copy(upper.begin() + static_cast<long>(i), upper.begin() + static_cast<long>(i) + 4,
                      lower.begin() + static_cast<long>(i));
    return lower;
}

// Gives each test a fresh emulated host, while the probe module and the hidden plug-ins stay
// loaded between tests. A test builds its document with MakeDocument, calls the probe with the
// host's basic suite, then looks at the cache and at the host's counters.
class HiddenPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Probe().Loaded());
        ASSERT_NE(HiddenEntry(kHiddenFilterName), nullptr);
    }

    // A document whose layers, bottom first, get the given pixels; the last is the target.
    EditorDocument& MakeDocument(const std::vector<std::vector<uint8_t>>& layers, bool withBackground = true)
    {
        EditorDocument& document = host.AddDocument(kWidth, kHeight, withBackground);
        for (size_t i = 0; i < layers.size(); ++i) {
            // With a background, the first pixels go to the layer the document was created with
            // and the rest to added layers. Without one, every entry gets an added layer.
            const int32_t id = (i == 0 && withBackground)
                                   ? document.layers.front().id
                                   : host.App().AddLayer(document, "Layer " + std::to_string(i)).id;
            host.SetLayerPixels(id, layers[i]);
        }
        return document;
    }

    // Looks the document up anew at each call, so it does not rely on a reference taken before the
    // host's document list changed. The list must not be empty.
    EditorDocument& UserDocument() { return host.App().documents.front(); }

    EditorHost host{TestHost{.layerMask = true}};
};

TEST_F(HiddenPlayerTest, ReadsAndWritesTheTargetLayerThroughTheHiddenFilter)
{
    const auto target = Stripe(100, 1, 2);
    // The background is opaque in columns 0 and 3 where the target is transparent, so reading the
    // wrong layer or a merged image would show in the comparison.
    MakeDocument({Stripe(10, 0, 3), target});
    OwnedCache cache;
    ASSERT_EQ(Probe().getImage(host.BasicSuite(), cache.address()), 0);
    EXPECT_EQ(cache->status, 0);
    EXPECT_EQ(cache->imageMode, plugInModeRGBColor);
    EXPECT_EQ(cache->extraChannels, 1);
    EXPECT_EQ(PixelsOf(cache.get()), target);
    EXPECT_EQ(cache->useLayerMask, 0); // the layer has no mask
    EXPECT_TRUE(host.App().unhandled.empty());

    // Every byte changes, transparency included, so the write has to carry all four planes to give
    // the expected layer.
    for (int y = 0; y < kHeight; ++y)
        std::fill_n(cache->GetData(y), cache->rowBytes, uint8_t{77});
    ASSERT_EQ(Probe().putImage(host.BasicSuite(), cache.address()), 0);
    EditorDocument& document = UserDocument();
    EXPECT_EQ(host.LayerPixels(document, *document.TargetLayer()),
              std::vector<uint8_t>(kPixels * EditorHost::kPlanes, 77));
    // One play for the read and one for the write.
    EXPECT_EQ(host.entryPlays, 2);
}

TEST_F(HiddenPlayerTest, AnEnabledLayerMaskOfTheTargetIsReadWithIt)
{
    EditorDocument& document = MakeDocument({Stripe(10, 0, 3)});
    document.TargetLayer()->hasMask = true;
    std::vector<uint8_t> mask(kPixels);
    // The values 0, 20, up to 220 differ for every pixel, so a shifted or swapped row cannot pass.
    for (size_t i = 0; i < kPixels; ++i)
        mask[i] = static_cast<uint8_t>(i * 20);
    host.SetMaskPlane(mask);
    OwnedCache cache;
    ASSERT_EQ(Probe().getImage(host.BasicSuite(), cache.address()), 0);
    EXPECT_EQ(cache->useLayerMask, 1);
    ASSERT_NE(cache->GetLayerMaskData(0), nullptr);
    std::vector<uint8_t> read;
    // The mask has one byte per pixel, so kWidth bytes are taken from each row, not rowBytes,
    // which counts all the planes.
    for (int y = 0; y < kHeight; ++y)
        read.insert(read.end(), cache->GetLayerMaskData(y), cache->GetLayerMaskData(y) + kWidth);
    EXPECT_EQ(read, mask);
}

TEST_F(HiddenPlayerTest, AFailedReadOrAnEventNobodyCarriedOutIsAFailure)
{
    MakeDocument({Stripe(10, 0, 3)});
    {
        // The colour of a CMYK document cannot be read from the planes beside its transparency.
        host.documentMode = plugInModeCMYKColor;
        OwnedCache cache;
        EXPECT_EQ(Probe().getImage(host.BasicSuite(), cache.address()), kLumakErrFailed);
        // Both blocks use the same host, so the mode goes back to RGB before the next one;
        // otherwise a failure there could come from the mode.
        host.documentMode = plugInModeRGBColor;
    }
    {
        // The host now answers the event without running the plug-in entry. A read takes
        // errTransferEventAnswered for success, so it is the cache left unfilled that makes it
        // fail. A write hands that code back as it is, and reports kLumakErrNotTransferred when
        // the answer is noErr but nothing was moved.
        host.runEntries = false;
        host.entryAnswer = errTransferEventAnswered;
        OwnedCache cache;
        EXPECT_EQ(Probe().getImage(host.BasicSuite(), cache.address()), kLumakErrNotTransferred);
        EXPECT_EQ(Probe().putImage(host.BasicSuite(), cache.address()), errTransferEventAnswered);
        host.entryAnswer = noErr;
        EXPECT_EQ(Probe().putImage(host.BasicSuite(), cache.address()), kLumakErrNotTransferred);
    }
}

TEST_F(HiddenPlayerTest, AReadTheHostAnswersWithTheTransferAnswerCodeIsASuccess)
{
    const auto target = Stripe(50, 0, 1);
    MakeDocument({target});
    host.entryAnswer = errTransferEventAnswered;
    OwnedCache cache;
    EXPECT_EQ(Probe().getImage(host.BasicSuite(), cache.address()), 0);
    EXPECT_EQ(PixelsOf(cache.get()), target);
    // Another code is an error even though the cache still holds the pixels of the first read, and
    // it comes back unchanged.
    host.entryAnswer = -43;
    EXPECT_EQ(Probe().getImage(host.BasicSuite(), cache.address()), -43);
}

TEST_F(HiddenPlayerTest, TheSelectionIsMadeThroughTheHiddenSelectionPlugin)
{
    // This test needs a host with the selection modules, so it makes its own and leaves the
    // fixture's host unused.
    EditorHost selecting{TestHost{.selectionModules = true}};
    selecting.AddDocument(kWidth, kHeight);
    ASSERT_NE(HiddenEntry(kHiddenSelectionName), nullptr);

    OwnedCache without;
    // The two Create calls differ in one argument, 0 here and 1 below, which decides whether the
    // cache has a selection. Without one the call succeeds and plays no event.
    ASSERT_EQ(without->Create(plugInModeRGBColor, kWidth, kHeight, 1, 3, 0, 0, 0), 0);
    EXPECT_EQ(Probe().putSelection(selecting.BasicSuite(), without.address()), 0);
    EXPECT_EQ(selecting.entryPlays, 0);

    OwnedCache cache;
    ASSERT_EQ(cache->Create(plugInModeRGBColor, kWidth, kHeight, 1, 3, 0, 1, 0), 0);
    std::vector<uint8_t> mask;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The values are unique because y stays below 60: column 3 of row 2 gets 3 * 60 + 2 =
            // 182, the largest.
            cache->GetMask(y)[x] = static_cast<uint8_t>(x * 60 + y);
            mask.push_back(static_cast<uint8_t>(x * 60 + y));
        }
    EXPECT_EQ(Probe().putSelection(selecting.BasicSuite(), cache.address()), 0);
    EXPECT_EQ(selecting.Emulator().SelectionPlane(), mask);
}

// ---- The document model ----

class ModelTest : public HiddenPlayerTest {
protected:
    // The base SetUp comes first because newModel is a pointer taken from the module it checks.
    void SetUp() override
    {
        HiddenPlayerTest::SetUp();
        model = Probe().newModel();
        ASSERT_NE(model, nullptr);
    }
    // Runs before the fixture's host is destroyed, but outside a player call, so the model is
    // deleted while the probe has no basic suite set.
    void TearDown() override { Probe().deleteModel(model); }

    int32_t Surrounding(const LumakPSImageCache*& above, const LumakPSImageCache*& below)
    {
        // Starting from 0 makes both pointers null if the probe's call throws before it writes
        // them. The tests read the caches but do not release them.
        uint64_t a = 0, b = 0;
        const int32_t result = Probe().surroundingLayers(host.BasicSuite(), model, &a, &b);
        above = reinterpret_cast<const LumakPSImageCache*>(a);
        below = reinterpret_cast<const LumakPSImageCache*>(b);
        return result;
    }

    // The user's document as the user sees it: layer names and target, and that it is the only one.
    std::vector<std::string> UserLayers()
    {
        // The target's id and the number of documents are added as text, so one vector comparison
        // also catches a changed target or a duplicate left open.
        std::vector<std::string> names = UserDocument().LayerNames();
        names.push_back(std::to_string(UserDocument().targetLayers.front()));
        names.push_back(std::to_string(host.App().documents.size()));
        return names;
    }

    void* model = nullptr;
};

TEST_F(ModelTest, MergesTheVisibleLayersBelowAndAboveTheTargetInADuplicate)
{
    // The hidden stripe spans all columns, so merging it by mistake would cover everything under
    // it. The rows expected below the target are 10, 20, 10, 10, and those above are 40, 50, 50
    // and transparent.
    const auto background = Stripe(10, 0, 3), lower = Stripe(20, 1, 1), hidden = Stripe(30, 0, 3);
    const auto upper1 = Stripe(40, 0, 1), upper2 = Stripe(50, 1, 2);
    EditorDocument& document = MakeDocument({background, lower, hidden});
    EditorApplication& app = host.App();
    document.layers.back().visible = false;
    // The group's start and end markers enclose the target, so the search for layers on either
    // side meets entries that hold no pixels of their own.
    app.AddLayer(document, "Group", EditorLayer::Kind::GroupStart);
    const int32_t target = app.AddLayer(document, "Target").id;
    app.AddLayer(document, "Group end", EditorLayer::Kind::GroupEnd);
    host.SetLayerPixels(app.AddLayer(document, "Upper 1").id, upper1);
    host.SetLayerPixels(app.AddLayer(document, "Upper 2").id, upper2);
    // The layers added after the target would otherwise be the target, so it is set back by its
    // id.
    document.targetLayers = {target};
    const auto before = UserLayers();

    const LumakPSImageCache* above = nullptr;
    const LumakPSImageCache* below = nullptr;
    ASSERT_EQ(Surrounding(above, below), 0);
    ASSERT_NE(above, nullptr);
    ASSERT_NE(below, nullptr);
    EXPECT_EQ(PixelsOf(below), Over(background, lower));
    EXPECT_EQ(PixelsOf(above), Over(upper1, upper2));
    EXPECT_EQ(UserLayers(), before);
    EXPECT_TRUE(app.unhandled.empty());

    // A second request must return the same two caches without another play, which shows that the
    // model keeps the merged images.
    const int plays = host.entryPlays;
    const LumakPSImageCache* again = nullptr;
    const LumakPSImageCache* againBelow = nullptr;
    ASSERT_EQ(Surrounding(again, againBelow), 0);
    EXPECT_EQ(again, above);
    EXPECT_EQ(againBelow, below);
    EXPECT_EQ(host.entryPlays, plays);
}

TEST_F(ModelTest, LayerCasesAroundTheTarget)
{
    const auto a = Stripe(10, 0, 1), b = Stripe(20, 2, 3);
    const auto none = std::vector<uint8_t>{};
    const struct {
        const char* name;
        std::vector<std::vector<uint8_t>> layers; // bottom first; the last is the target
        bool withBackground;
        bool targetHidden;
        std::vector<uint8_t> below;
        std::vector<uint8_t> above;
        int duplicates;
    } cases[] = {
        {"only the target", {a}, true, false, none, none, 0},
        {"one layer below, none above", {a, b}, true, false, a, none, 1},
        {"no background layer", {a, b}, false, false, a, none, 1},
        {"a hidden target: everything below", {a, b, Stripe(60, 0, 3)}, true, true, Over(a, b), none, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the list makes this case's document the front one, which is what UserDocument
        // looks at.
        host.App().documents.clear();
        host.App().unhandled.clear();
        EditorDocument& document = MakeDocument(c.layers, c.withBackground);
        if (c.targetHidden) {
            // The target sits in the middle: the layer above it counts below as well.
            std::swap(document.layers[1], document.layers[2]);
            document.targetLayers = {document.layers[1].id};
            document.layers[1].visible = false;
        }
        const auto before = UserLayers();
        const int plays = host.entryPlays;
        // The fixture's model would keep the images of an earlier case, so each case gets a new
        // one.
        void* fresh = Probe().newModel();
        uint64_t above = 0, below = 0;
        ASSERT_EQ(Probe().surroundingLayers(host.BasicSuite(), fresh, &above, &below), 0);
        const auto* belowCache = reinterpret_cast<const LumakPSImageCache*>(below);
        const auto* aboveCache = reinterpret_cast<const LumakPSImageCache*>(above);
        // A null cache is compared as an empty vector, so a missing image and the table's none are
        // the same thing.
        EXPECT_EQ(belowCache ? PixelsOf(belowCache) : none, c.below);
        EXPECT_EQ(aboveCache ? PixelsOf(aboveCache) : none, c.above);
        // One play is expected for each image that exists, so a lone target costs none.
        EXPECT_EQ(host.entryPlays - plays, (c.below.empty() ? 0 : 1) + (c.above.empty() ? 0 : 1));
        EXPECT_EQ(UserLayers(), before);
        // Without a background layer the query of index 0 finds nothing, and that is all.
        EXPECT_EQ(host.App().unhandled.size(), c.withBackground ? 0u : 1u);
        for (const std::string& text : host.App().unhandled)
            EXPECT_EQ(text, "Get of an unknown object");
        Probe().deleteModel(fresh);
    }
}

TEST_F(ModelTest, ASingleLayerAboveIsMergedWithATemporaryLayerInTheDuplicate)
{
    const auto upper = Stripe(90, 1, 3);
    EditorDocument& document = MakeDocument({Stripe(10, 0, 3)});
    // The id is taken before another layer is added, so no pointer into the layer list is used
    // after the list has grown.
    const int32_t target = document.TargetLayer()->id;
    host.SetLayerPixels(host.App().AddLayer(document, "Upper").id, upper);
    document.targetLayers = {target};
    const auto before = UserLayers();
    const LumakPSImageCache* above = nullptr;
    const LumakPSImageCache* below = nullptr;
    ASSERT_EQ(Surrounding(above, below), 0);
    EXPECT_EQ(below, nullptr);
    ASSERT_NE(above, nullptr);
    // Column 0 of the layer is transparent, so equality also shows that the temporary layer added
    // no pixels of its own.
    EXPECT_EQ(PixelsOf(above), upper);
    EXPECT_EQ(UserLayers(), before);
    for (const std::string& name : UserDocument().LayerNames())
        EXPECT_NE(name, "lumak-temp-layer");
}

TEST_F(ModelTest, AFailedPassClosesTheDuplicateAndIsTriedAgain)
{
    EditorDocument& document = MakeDocument({Stripe(10, 0, 3), Stripe(20, 0, 3)});
    (void)document;
    const auto before = UserLayers();
    host.documentMode = plugInModeCMYKColor;
    const LumakPSImageCache* above = nullptr;
    const LumakPSImageCache* below = nullptr;
    EXPECT_EQ(Surrounding(above, below), kLumakErrFailed);
    // UserLayers counts the documents, so a duplicate left open by the failed pass would show
    // here.
    EXPECT_EQ(UserLayers(), before);
    host.documentMode = plugInModeRGBColor;
    // The failure must not be remembered: with the mode back to RGB, the same model does the merge
    // and returns an image.
    ASSERT_EQ(Surrounding(above, below), 0);
    EXPECT_NE(below, nullptr);
}

TEST_F(ModelTest, AFailedReadOfTheOriginalImageIsReadAgainNextTime)
{
    const auto target = Stripe(70, 0, 2);
    MakeDocument({target});
    host.documentMode = plugInModeCMYKColor;
    uint64_t image = 0;
    EXPECT_EQ(Probe().originalImage(host.BasicSuite(), model, &image), kLumakErrFailed);
    // A failed read gives no image, not a partly filled one, and the next call on the same model
    // starts over.
    EXPECT_EQ(image, 0u);
    host.documentMode = plugInModeRGBColor;
    ASSERT_EQ(Probe().originalImage(host.BasicSuite(), model, &image), 0);
    ASSERT_NE(image, 0u);
    EXPECT_EQ(PixelsOf(reinterpret_cast<const LumakPSImageCache*>(image)), target);
}

TEST_F(ModelTest, TheSelectionMaskIsTheOriginalImagesSelectionAsAGreyImage)
{
    // The model was made without a host, so it can be used with this one, which has a selection
    // where the fixture's host has none.
    EditorHost selected{TestHost{.selectionMask = true}};
    selected.AddDocument(kWidth, kHeight);
    std::vector<uint8_t> mask(kPixels);
    for (size_t i = 0; i < kPixels; ++i)
        mask[i] = static_cast<uint8_t>(i * 21);
    selected.SetMaskPlane(mask);
    uint64_t selection = 0;
    ASSERT_EQ(Probe().selectionMask(selected.BasicSuite(), model, &selection), 0);
    const auto* cache = reinterpret_cast<const LumakPSImageCache*>(selection);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->imageMode, plugInModeGrayScale);
    EXPECT_EQ(cache->planes, 1);
    // The selection has become the image's single plane, so the grey image carries no mask beside
    // it. Its rows are then kWidth bytes long and compare directly with the mask.
    EXPECT_EQ(cache->GetMask(0), nullptr);
    EXPECT_EQ(PixelsOf(cache), mask);
}

TEST_F(ModelTest, AnImageWithoutSelectionHasNoMaskAndIsNotReadAgain)
{
    MakeDocument({Stripe(10, 0, 3)});
    // Starts from a value other than 0, so the check shows that the call wrote the 0.
    uint64_t selection = 1;
    ASSERT_EQ(Probe().selectionMask(host.BasicSuite(), model, &selection), 0);
    EXPECT_EQ(selection, 0u);
    ASSERT_EQ(Probe().selectionMask(host.BasicSuite(), model, &selection), 0);
    EXPECT_EQ(selection, 0u);
    // Two requests make one play: the model remembers that the image was read even though there
    // was no selection to return.
    EXPECT_EQ(host.entryPlays, 1);
}

} // namespace
} // namespace kvtest
