// The editor's scripting in-process, with the scripts the catalogue conduit sends: the file URLs
// it builds for awkward paths, its three ways of opening an image, and its run script playing the
// automation plug-in and the image editor's build of the filter in a conduit session.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "conduit/KVLaunchProxy.h"
#include "editor/EditorHost.h"
#include "editor/EditorPlugins.h"
#include "editor/EditorScriptEngine.h"
#include "platform/ImageDestination.h"
#include "platform/ImageProperties.h"
#include "platform/ImageSource.h"
#include "platform/RasterImage.h"
#include "platform/RunningApplications.h"
#include "platform/ScriptRunner.h"
#include "shared/KVPreferences.h"
#include "shared/KVSessionPrefs.h"
#include "support/RasterFiles.h"
#include "support/ConduitSession.h"
#include "support/TestFiles.h"

namespace {

using kveditor::EditorDocument;
using kveditor::EditorHost;
using kveditor::EditorLayer;
using kveditor::EditorScriptEngine;

// Runs the conduit's own scripts in an in-process EditorScriptEngine and checks the documents,
// files and session state they leave. Helpers take each script from KVLaunchProxy and strip it to
// its JavaScript, and WriteImage supplies pictures that can be told apart by their first pixel.
// Open scripts set the host's target document; the run script then works on that document and,
// within a ConduitSession, saves and closes it. Host and engine are new for each test, while the
// plug-ins are loaded once for the suite.
constexpr int kWidth = 32;
constexpr int kHeight = 24;
const std::string kPreset = std::string(KV_SAMPLE_PRESETS) + "/Presets/Lens Blur/Iris Blades.kvp";

// A picture whose first pixel's red is `red`, so that a test sees which file was opened.
std::string WriteImage(const std::string& path, uint8_t red = 10)
{
    plat::RasterImage raster;
    raster.width = kWidth;
    raster.height = kHeight;
    raster.depth = 8;
    raster.colourMode = plat::kColourModeRGB;
    raster.channels = 4;
    std::string error;
    // An EXPECT, because gtest's fatal ASSERT forms cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(raster.Allocate(error)) << error;
    // Pixel 33, for example, is column 1 of the second row: red 1 * 7 = 7, green 33, blue 40. Red
    // reaches at most 31 * 7 = 217, so it fits a byte.
    for (size_t pixel = 0; pixel < raster.samples.size() / 4; ++pixel) {
        const int x = static_cast<int>(pixel % kWidth);
        raster.samples[pixel * 4] = pixel == 0 ? red : static_cast<uint8_t>(x * 7);
        raster.samples[pixel * 4 + 1] = static_cast<uint8_t>(pixel % 233);
        // A hard edge down the middle, which a blur visibly changes.
        raster.samples[pixel * 4 + 2] = x < kWidth / 2 ? 40 : 210;
        raster.samples[pixel * 4 + 3] = 255;
    }
    return kvtest::WriteRasterFile(raster, path);
}

// The JavaScript of the conduit's scripts, as it sends them.
std::string JavaScriptOf(const std::string& script)
{
    // A script that does not parse records a failure and yields an empty string, so the caller
    // goes on without touching an empty optional.
    const std::optional<plat::ParsedScript> parsed = plat::ScriptRunner::Parse(script);
    EXPECT_TRUE(parsed.has_value()) << script;
    return parsed ? parsed->javascript : std::string();
}

// The plain open form: the file becomes a document with a background layer.
std::string OpenScript(const std::string& url)
{
    return JavaScriptOf(KVLaunchProxy::OpenDocumentScript("Adobe Photoshop CS5", url, 0, false));
}

// Opens the file and then places it as a smart layer in its own document.
std::string OpenAndPlaceScript(const std::string& url)
{
    return JavaScriptOf(KVLaunchProxy::OpenDocumentScript("Adobe Photoshop CS5", url, 1, true));
}

// Makes a new document whose one layer is a smart object, with no file of its own.
std::string OpenAsSmartObjectScript(const std::string& url)
{
    return JavaScriptOf(KVLaunchProxy::OpenDocumentScript("Adobe Photoshop CS5", url, 2, false));
}

std::string RunPluginScript()
{
    return JavaScriptOf(KVLaunchProxy::RunPluginScript("Adobe Photoshop CS5"));
}

class EditorScriptEngineTest : public ::testing::Test {
protected:
    // Gathers the three bundles in one folder through symbolic links, each under its bundle's own
    // name, and loads the plug-ins from there. The application object comes first, with static
    // arguments because Qt keeps references to them.
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_editor_serve";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        const std::string folder = kvtest::MakeTempDir("plugins");
        for (const char* bundle : {KV_AUTOMATION_BUNDLE, KV_HIDDEN_BUNDLE, KV_FILTER_BUNDLE})
            std::filesystem::create_directory_symlink(bundle, folder + "/" + std::filesystem::path(bundle).filename().string());
        plugins_ = new kveditor::EditorPlugins(folder);
    }
    static void TearDownTestSuite()
    {
        delete plugins_;
        plugins_ = nullptr;
    }

    EditorScriptEngine::Result Run(const std::string& script) { return engine_.Evaluate(script); }

    EditorDocument* Target() { return host_.App().TargetDocument(); }

    // Red is the first byte of the first pixel, where WriteImage put the value that identifies the
    // file. at() throws on an empty layer instead of reading past it.
    uint8_t FirstRed(const EditorDocument& document)
    {
        return host_.LayerPixels(document, document.layers.front()).at(0);
    }

    // Static so that one load serves the suite and outlasts the host of each test; no test refers
    // to it directly.
    static kveditor::EditorPlugins* plugins_;
    EditorHost host_{TestHost{.moreSuites = true}};
    EditorScriptEngine engine_{host_};
};

kveditor::EditorPlugins* EditorScriptEngineTest::plugins_ = nullptr;

TEST_F(EditorScriptEngineTest, TheConduitsURLsOpenTheOriginalFile)
{
    const std::string home = std::getenv("HOME");
    const std::string underHome = kvtest::MakeTempDir("names");
    // Begins with the home folder's text without lying inside it: beside /home/me it is
    // /home/me-sibling. A bare prefix comparison would wrongly shorten its URL to "~".
    const std::string sibling = home + "-sibling";
    std::filesystem::create_directories(sibling);
    struct Case {
        std::string folder;
        std::string name;
    };
    const std::vector<Case> cases = {
        {underHome, "with blanks.png"},
        {underHome, "it's.png"},
        {underHome, "say \"so\".png"},
        {underHome, "back\\slash.png"},
        {underHome, "new\nline.png"},
        {underHome, "literal %41.png"},
        {underHome, "A.png"}, // what %41 would wrongly become
        {underHome, "caf\xC3\xA9.png"},   // composed
        {underHome, "cafe\xCC\x81.png"},  // decomposed
        {sibling, "beside home.png"},
    };
    // Reds count up in case order, so "with blanks.png" gets 1 and "it's.png" 2; the second loop
    // starts again at 1 and expects the same sequence. All the files exist before the first is
    // opened, so a wrongly decoded name that hits a neighbour shows up as the wrong red.
    uint8_t red = 1;
    for (const Case& item : cases)
        WriteImage(item.folder + "/" + item.name, red++);
    red = 1;
    for (const Case& item : cases) {
        const std::string path = item.folder + "/" + item.name;
        const std::string url = KVLaunchProxy::ImageURL(path);
        SCOPED_TRACE(url);
        // Only paths inside the home folder are written with "~"; the sibling's URL must keep its
        // full path.
        EXPECT_EQ(url.starts_with("file://~/"), item.folder == underHome);
        const EditorScriptEngine::Result opened = Run(OpenScript(url));
        ASSERT_TRUE(opened.succeeded) << opened.text;
        ASSERT_NE(Target(), nullptr);
        EXPECT_EQ(Target()->path, path);
        EXPECT_EQ(FirstRed(*Target()), red++);
    }
    // Each path gave a document of its own, so no two names were taken for the same file, not even
    // the composed and decomposed ones.
    EXPECT_EQ(Run("app.documents.length").text, std::to_string(cases.size()));
    // Removed by hand, as it lies beside the home folder and not in the temporary one.
    std::filesystem::remove_all(sibling);
}

TEST_F(EditorScriptEngineTest, URLsThatNameNoLocalFileAreScriptErrors)
{
    const std::string image = WriteImage(kvtest::MakeTempDir("refused") + "/photo.png");
    // In order: another scheme, a host name, another user's home, an escape cut short, an escaped
    // NUL, a byte that is not valid UTF-8, an escape that is not hexadecimal, and a bare path
    // without a scheme. The image itself exists, so the refusals of its variants are due to the
    // URL's form.
    for (const std::string& url : std::vector<std::string>{std::string("http://example.org") + image, "file://localhost" + image,
                                  "file://~other/photo.png", std::string("file://") + image + "%2",
                                  std::string("file://") + image + "%00", std::string("file://") + image + "%FF",
                                  std::string("file://") + image + "%zz", image}) {
        SCOPED_TRACE(url);
        const EditorScriptEngine::Result opened = Run(OpenScript(url));
        EXPECT_FALSE(opened.succeeded);
        EXPECT_NE(opened.text.find("URL"), std::string::npos) << opened.text;
    }
    // A refused URL must not leave a half-made document behind.
    EXPECT_TRUE(host_.App().documents.empty());
    // An escaped tilde is a name, not the home folder.
    EXPECT_FALSE(Run(OpenScript("file://%7E/photo.png")).succeeded);
    // Without a home folder "~" names nothing.
    const std::string fromHome = KVLaunchProxy::ImageURL(image);
    // The URL is built while HOME is still set and must use "~", or emptying HOME would test
    // nothing.
    ASSERT_TRUE(fromHome.starts_with("file://~/"));
    const kvtest::ScopedEnv noHome("HOME", "");
    const EditorScriptEngine::Result homeless = Run(OpenScript(fromHome));
    EXPECT_FALSE(homeless.succeeded);
    EXPECT_NE(homeless.text.find("home folder"), std::string::npos) << homeless.text;
}

TEST_F(EditorScriptEngineTest, TheThreeOpenFormsMakeTheDocumentsTheEditTargetsAsk)
{
    const std::string image = WriteImage(kvtest::MakeTempDir("forms") + "/photo.tif");
    const std::string url = KVLaunchProxy::ImageURL(image);

    ASSERT_TRUE(Run(OpenScript(url)).succeeded);
    EXPECT_EQ(Target()->path, image);
    EXPECT_EQ(Target()->layers.front().kind, EditorLayer::Kind::Pixel);
    EXPECT_TRUE(Target()->layers.front().background);
    // The open file is made the target again; a second open makes no second document.
    ASSERT_TRUE(Run(OpenScript(url)).succeeded);
    // Counted before the other forms run, as they build on this single open document.
    EXPECT_EQ(host_.App().documents.size(), 1u);

    const EditorScriptEngine::Result placed = Run(OpenAndPlaceScript(url));
    ASSERT_TRUE(placed.succeeded) << placed.text;
    EXPECT_EQ(Target()->path, image);
    // Placing adds a smart layer to the document already open and makes it the target layer. No
    // document is added: the smart-object form below brings the count only to 2.
    EXPECT_EQ(Target()->TargetLayer()->kind, EditorLayer::Kind::Smart);
    EXPECT_FALSE(Target()->TargetLayer()->background);

    const EditorScriptEngine::Result smart = Run(OpenAsSmartObjectScript(url));
    ASSERT_TRUE(smart.succeeded) << smart.text;
    ASSERT_EQ(host_.App().documents.size(), 2u);
    // Its own file is none: a conduit session saves it under the smart-object path it left.
    EXPECT_EQ(Target()->path, "");
    EXPECT_EQ(Target()->title, "photo.tif");
    EXPECT_EQ(Target()->layers.size(), 1u);
    EXPECT_EQ(Target()->layers.front().kind, EditorLayer::Kind::Smart);
    // The first document's front layer is still the opened background, so the smart object must
    // show the same pixels as the plain file.
    EXPECT_EQ(host_.LayerPixels(*Target(), Target()->layers.front()), host_.LayerPixels(host_.App().documents[0], host_.App().documents[0].layers.front()));
}

TEST_F(EditorScriptEngineTest, OnlyWhatTheScriptsUseIsOffered)
{
    struct Case {
        const char* script;
        const char* error;
    };
    // Each script is paired with a piece of the message it must fail with. The rows cover an event
    // the editor does not play, a wrong dialog mode, a missing path, a short ID, plain strings
    // where a File is required, placing with no document open, an absent console and a missing
    // file. They share one engine, and the placing row relies on the rows before it having opened
    // nothing.
    for (const Case& item : std::vector<Case>{
             {"executeAction(charIDToTypeID('Cls '), undefined, DialogModes.NO)", "not offered"},
             {"executeAction(charIDToTypeID('Opn '), new ActionDescriptor(), 'sometimes')", "DialogModes"},
             {"executeAction(charIDToTypeID('Opn '), new ActionDescriptor(), DialogModes.NO)", "path"},
             {"charIDToTypeID('Opn')", "four characters"},
             {"open('/etc/passwd')", "File"},
             {"new ActionDescriptor().putPath(1, '/etc/passwd')", "File"},
             {"executeAction(stringIDToTypeID('newPlacedLayer'), undefined, DialogModes.NO)", "document"},
             {"console.log(1)", "console"},
             {"open(File('file:///nowhere/missing.png'))", "missing.png"},
         }) {
        SCOPED_TRACE(item.script);
        const EditorScriptEngine::Result result = Run(item.script);
        EXPECT_FALSE(result.succeeded);
        EXPECT_NE(result.text.find(item.error), std::string::npos) << result.text;
    }
    // typeof does not throw on unknown names, so two joined "undefined" strings show that neither
    // name is visible to scripts.
    EXPECT_EQ(Run("typeof __editor + typeof native").text, "undefinedundefined");
    // The four characters are packed with the first in the highest byte: O is 4F, p is 70, n is 6E
    // and the blank is 20.
    EXPECT_EQ(Run("charIDToTypeID('Opn ')").text, std::to_string(0x4F706E20));
}

TEST_F(EditorScriptEngineTest, TheRunScriptWithoutADocumentDoesNothingAndSucceeds)
{
    const EditorScriptEngine::Result run = Run(RunPluginScript());
    EXPECT_TRUE(run.succeeded) << run.text;
    // The text of a script that ends without a value; with no document there is nothing to report
    // and no error either.
    EXPECT_EQ(run.text, "undefined");
}

TEST_F(EditorScriptEngineTest, TheRunScriptInAConduitSessionAppliesThePresetAndHandsTheFileBack)
{
    kvtest::SetApplyTo(2);
    const std::string image = WriteImage(kvtest::MakeTempDir("session") + "/photo.tif");
    // Read before the run, because the run saves over this same file.
    const plat::RasterImage before = kvtest::ReadRasterFile(image);
    // Begun before the script opens the image and kept to the end of the test, so that the
    // session's state can still be read after the run.
    const kvtest::ConduitSession session(kPreset);
    ASSERT_TRUE(Run(OpenScript(KVLaunchProxy::ImageURL(image))).succeeded);
    {
        // The block limits the switch to the run itself; the variable is restored before the state
        // is checked.
        const kvtest::ScopedEnv state("KVEDITOR_TEST_SESSION_STATE", "4");
        const EditorScriptEngine::Result run = Run(RunPluginScript());
        ASSERT_TRUE(run.succeeded) << run.text;
    }
    EXPECT_EQ(kvtest::SessionState(), KVSessionPrefs::kStateCancelled);
    // Handing the file back also closes its document.
    EXPECT_EQ(Run("app.documents.length").text, "0");
    // Saved flattened over its file, at its size, with the effect.
    const plat::RasterImage after = kvtest::ReadRasterFile(image);
    EXPECT_EQ(after.width, uint32_t(kWidth));
    EXPECT_EQ(after.height, uint32_t(kHeight));
    // The picture was written with four channels; flattening leaves red, green and blue.
    ASSERT_EQ(after.channels, 3);
    std::vector<uint8_t> colours;
    // Drops every fourth sample, the alpha, so that both sides have three channels. Comparing with
    // the RGBA samples would find a difference in length alone and prove nothing about the effect.
    for (size_t at = 0; at < before.samples.size(); ++at)
        if (at % 4 != 3)
            colours.push_back(before.samples[at]);
    EXPECT_NE(after.samples, colours);
}

// After each open form the run script hands the document back: an opened file over itself, the
// smart-object document (which has no file) under the path the conduit left for it.
TEST_F(EditorScriptEngineTest, TheRunScriptHandsBackTheDocumentOfEachOpenForm)
{
    kvtest::SetApplyTo(2);
    const std::string folder = kvtest::MakeTempDir("forms-run");
    const std::string image = WriteImage(folder + "/photo.tif");
    const auto original = kvtest::ReadFileBytes(image);
    const std::string copy = folder + "/photo-edit.tif";
    struct Case {
        const char* name;
        std::string script;
        // The file the run must write: the opened photo itself, or the copy whose path is left in
        // the session preferences.
        std::string handedBack;
    };
    const std::string url = KVLaunchProxy::ImageURL(image);
    for (const Case& item : std::vector<Case>{{"open", OpenScript(url), image},
                                              {"open and place", OpenAndPlaceScript(url), image},
                                              {"smart object", OpenAsSmartObjectScript(url), copy}}) {
        SCOPED_TRACE(item.name);
        // Earlier rows save over the photo, so each row starts from its original bytes. The copy
        // is removed too, so that finding it later means this row wrote it.
        kvtest::WriteFileText(image, std::string(original.begin(), original.end()));
        std::filesystem::remove(copy);
        const kvtest::ConduitSession session(kPreset);
        {
            // Set for all three forms, not just the smart object, so the opened documents also
            // show that they ignore it. The block writes the preferences out and lets the object
            // go before the run script needs the path.
            KVSessionPrefs prefs;
            prefs.putPropertyList(KVSessionPrefs::kSmartObjectFilePath, plat::Plist::string(copy));
            prefs.synchronize();
        }
        ASSERT_TRUE(Run(item.script).succeeded);
        const EditorScriptEngine::Result run = Run(RunPluginScript());
        ASSERT_TRUE(run.succeeded) << run.text;
        EXPECT_EQ(Run("app.documents.length").text, "0");
        ASSERT_TRUE(std::filesystem::exists(item.handedBack));
        EXPECT_EQ(kvtest::ReadRasterFile(item.handedBack).width, uint32_t(kWidth));
        // The smart object goes to the copy and must leave the photo's bytes alone; the other two
        // save over the photo and must not create the copy.
        if (item.handedBack == copy)
            EXPECT_EQ(kvtest::ReadFileBytes(image), original) << "the smart object's file is not written";
        else
            EXPECT_FALSE(std::filesystem::exists(copy));
    }
}

TEST_F(EditorScriptEngineTest, AnUnreadablePresetFailsTheRunScriptAndLeavesTheFile)
{
    kvtest::SetApplyTo(2);
    const std::string folder = kvtest::MakeTempDir("broken");
    const std::string image = WriteImage(folder + "/photo.tif");
    const auto bytes = kvtest::ReadFileBytes(image);
    // The preset is never created, so the session starts and the image opens normally; the failure
    // comes only when the run script needs the preset.
    const kvtest::ConduitSession session(folder + "/missing.kvp");
    ASSERT_TRUE(Run(OpenScript(KVLaunchProxy::ImageURL(image))).succeeded);
    const EditorScriptEngine::Result run = Run(RunPluginScript());
    EXPECT_FALSE(run.succeeded);
    EXPECT_NE(run.text.find("automation plug-in"), std::string::npos) << run.text;
    // A failed run does not mark the session as finished or cancelled; its state stays at
    // processing.
    EXPECT_EQ(kvtest::SessionState(), KVSessionPrefs::kStateProcessing);
    // Bytes are compared, not pixels, so even saving the same picture again could show.
    EXPECT_EQ(kvtest::ReadFileBytes(image), bytes);
}

} // namespace
