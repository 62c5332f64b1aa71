/*
 * Drives the real programs from outside and turns what they show and leave behind into values a
 * test can check. Start gives a process, its pid leads to a window id, and that id leads to
 * screenshots, menus and preset lists. WaitForWindow, ExitStatus and WaitForScreen give up after
 * kPatience: they record a failure but still return 0, -1 or the last picture, so callers must
 * check what they get. Tests and programs meet in folders named by environment variables, where
 * settings and presets are written before the program that reads them starts.
 */
#include "EndToEndTest.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "GLErrorEntries.h"
#include "PictureMeasures.h"
#include "Screenshots.h"
#include "platform/ImageDestination.h"
#include "platform/ImageProperties.h"
#include "platform/PropertyList.h"
#include "platform/Workspace.h"
#include "support/TestFiles.h"
#include "support/WaitUntil.h"

namespace kvtest {

void EndToEndTest::SetUp()
{
    // Where no display answers, the display guard has skipped or failed the program already.
    ASSERT_TRUE(display_.Answers()) << "the X display that the test program found does not answer the test";
    // The log's folder, as the project's set-up makes it: appending never creates it.
    std::filesystem::create_directories(std::string(std::getenv("XDG_STATE_HOME")) + "/LumakWorks");
    // SkipWelcomePage writes its file into this folder. Both variables must be set by now, as a
    // null from getenv can become neither a string nor a path.
    std::filesystem::create_directories(std::getenv("XDG_CONFIG_HOME"));
}

std::unique_ptr<ChildProcess> EndToEndTest::Start(std::vector<std::string> words,
                                                  std::map<std::string, std::string> environment)
{
    // Set last, so it wins over a value the caller passed. Without it Qt could pick another
    // platform, whose windows the X tools here cannot find.
    environment["QT_QPA_PLATFORM"] = "xcb";
    auto program = std::make_unique<ChildProcess>(std::move(words), environment, MakeTempDir("program"));
    // EXPECT, because ASSERT cannot be used in a function that returns a value. The caller gets
    // the object even when the start failed.
    EXPECT_TRUE(program->Started());
    return program;
}

XWindowId EndToEndTest::WaitForWindow(const ChildProcess& program, const std::string& titlePattern)
{
    return WaitForWindow(program.Pid(), titlePattern);
}

XWindowId EndToEndTest::WaitForWindow(pid_t program, const std::string& titlePattern)
{
    const std::vector<XWindowId> windows = XdotoolInput::WaitForWindows(program, titlePattern, kPatience);
    EXPECT_FALSE(windows.empty()) << "no window titled like \"" << titlePattern << "\" showed";
    // 0 is never a valid X window id, so callers can test for it.
    return windows.empty() ? 0 : windows.front();
}

pid_t EndToEndTest::WaitForRunningApplication(const std::string& name)
{
    std::optional<plat::RunningApplication> running;
    // The lambda stores each lookup outside itself, so the entry that ended the wait is the one
    // used below, with no second lookup that might miss it.
    WaitUntil([&] { return (running = plat::RunningApplicationNamed(name)).has_value(); }, kPatience);
    EXPECT_TRUE(running) << name << " did not start";
    return running ? running->processID : 0;
}

void EndToEndTest::StopRunningApplication(const std::string& name)
{
    const std::optional<plat::RunningApplication> running = plat::RunningApplicationNamed(name);
    if (!running)
        return;
    kill(running->processID, SIGTERM);
    // The wait ends when the registry no longer gives the name, not when the process is reaped.
    EXPECT_TRUE(WaitUntil([&] { return !plat::RunningApplicationNamed(name); }, kPatience)) << name << " did not end";
}

int EndToEndTest::ExitStatus(ChildProcess& program)
{
    const std::optional<int> status = program.WaitForExit(kPatience);
    EXPECT_TRUE(status.has_value()) << "the program did not end (signal " << program.Signalled() << ")\n"
                                    << program.Errors();
    // -1 lies outside the 0 to 255 of a real exit status, so it cannot pass for one.
    return status.value_or(-1);
}

plat::RasterImage EndToEndTest::Screenshot(XWindowId window, const std::string& name)
{
    const std::optional<ScreenRect> frame = display_.Frame(window);
    EXPECT_TRUE(frame.has_value());
    // The part starts at 0,0 because the overload adds the window's position itself.
    return Screenshot(window, ScreenRect{0, 0, frame ? frame->width : 0, frame ? frame->height : 0}, name);
}

plat::RasterImage EndToEndTest::Screenshot(XWindowId window, const ScreenRect& part, const std::string& name)
{
    const std::optional<ScreenRect> frame = display_.Frame(window);
    // A window without a frame gives an empty picture, with no file saved and no failure recorded
    // here. Predicates given to WaitForScreen must therefore accept an empty picture.
    if (!frame)
        return {};
    // From window to screen coordinates: a part at 20,30 of a window at 100,50 is grabbed at
    // 120,80.
    plat::RasterImage picture = display_.Grab({frame->x + part.x, frame->y + part.y, part.width, part.height});
    SaveScreenshot(picture, name);
    return picture;
}

plat::RasterImage EndToEndTest::WaitForScreen(XWindowId window, const std::string& name,
                                             const std::function<bool(const plat::RasterImage&)>& shown,
                                             const std::optional<ScreenRect>& part)
{
    const auto limit = std::chrono::steady_clock::now() + kPatience;
    plat::RasterImage picture;
    do {
        // Each look is saved under the same name, so the picture kept is the last one, also after
        // a timeout.
        picture = part ? Screenshot(window, *part, name) : Screenshot(window, name);
        if (shown(picture))
            return picture;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < limit);
    ADD_FAILURE() << "the screen never showed what " << name << " waits for";
    return picture;
}

bool EndToEndTest::OpenMenu(XWindowId window, WindowPoint at, const std::string& name, bool secondary)
{
    // Where the menu drops down, below and right of the point.
    constexpr int kMenuExtent = 120;
    constexpr double kMenuShown = 2.0;
    // A click at 40,10 watches the square from 40,18 to 160,138.
    const ScreenRect below{at.x, at.y + 8, kMenuExtent, kMenuExtent};
    // Taken before the click, as the menu is recognised only by how much this area changes.
    const plat::RasterImage before = Screenshot(window, below, name);
    if (!(secondary ? XdotoolInput::RightClick(window, at) : XdotoolInput::Click(window, at)))
        return false;
    const plat::RasterImage shown = WaitForScreen(
        window, name, [&](const plat::RasterImage& picture) { return MeanDifference(picture, before) > kMenuShown; },
        below);
    // Measured again because WaitForScreen also returns a picture when it timed out.
    return MeanDifference(shown, before) > kMenuShown;
}

PresetListOnScreen EndToEndTest::WaitForPresetList(XWindowId window, const std::string& name,
                                                  const std::function<bool(const PresetListOnScreen&)>& shown,
                                                  const std::optional<ScreenRect>& part)
{
    // The returned list is read from the very picture that satisfied the predicate, not from a
    // later look.
    return PresetListOnScreen::Read(WaitForScreen(
        window, name, [&](const plat::RasterImage& picture) { return shown(PresetListOnScreen::Read(picture)); }, part));
}

std::string EndToEndTest::LogText()
{
    return ReadFileText(std::string(std::getenv("XDG_STATE_HOME")) + "/LumakWorks/LumakLog.txt");
}

void EndToEndTest::ExpectNoGLError()
{
    // Read once, so that all failures quote the same text.
    const std::string log = LogText();
    for (const std::string& entry : GLErrorEntries(log))
        ADD_FAILURE() << "the log holds a GL error: " << entry << "\nThe log:\n" << log;
}

} // namespace kvtest

namespace kvtest {

void EndToEndTest::SkipWelcomePage()
{
    WriteFileText(std::string(std::getenv("XDG_CONFIG_HOME")) + "/com.lumakworks.Kestrovane2.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                  "\t<key>Show Welcome Dialog</key>\n\t<false/>\n</dict>\n</plist>\n");
}

void EndToEndTest::ShipPresets()
{
    const std::filesystem::path product = std::filesystem::path(std::getenv("KESTROVANE_SHARE_DIR")) / "Lumak Works" / "Kestrovane 2";
    std::filesystem::create_directories(product);
    // Overwriting lets several tests ship into the same folder, and puts back the presets that
    // DressShippedPreset changed.
    for (const char* folder : {"Presets", "Lens Presets"})
        std::filesystem::copy(std::filesystem::path(KV_SAMPLES_DIR) / "presets" / folder, product / folder,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

} // namespace kvtest

namespace kvtest {

// Rewrites a preset file in place, so ShipPresets must have run first. Colour values must fit a
// byte, 0 to 255.
void EndToEndTest::DressShippedPreset(const std::string& name, const MeanColour& colour, int width, int height,
                                      const std::string& description)
{
    plat::RasterImage preview;
    preview.width = uint32_t(width);
    preview.height = uint32_t(height);
    preview.depth = 8;
    preview.colourMode = plat::kColourModeRGB;
    preview.channels = 3;
    // Three bytes a pixel, row after row: 2 by 1 pixels give 6 samples.
    for (int pixel = 0; pixel < width * height; ++pixel)
        preview.samples.insert(preview.samples.end(),
                               {uint8_t(colour.red), uint8_t(colour.green), uint8_t(colour.blue)});
    const auto source = plat::ImageSource::CreateWithRaster(std::move(preview), plat::kImageTypePNG);
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(source && plat::EncodeImage(*source, plat::kImageTypePNG, plat::Plist(), png, &error)) << error;
    const std::string path = std::string(std::getenv("KESTROVANE_SHARE_DIR")) + "/Lumak Works/Kestrovane 2/Presets/" +
                             name + ".kvp";
    plat::Plist preset = plat::ReadPlistXml(ReadFileText(path), &error);
    // Stops before anything is written, so a file that cannot be read as a dictionary stays as it
    // was.
    ASSERT_EQ(preset.type(), plat::PlistType::Dictionary) << path << ": " << error;
    // Only these two keys are replaced; the preset's other settings are written back as read.
    preset.set("KVMainDialogModel.PreviewImage", plat::Plist::data(std::move(png)));
    preset.set("KVMainDialogModel.Description", plat::Plist::string(description));
    WriteFileText(path, plat::WritePlistXml(preset));
}

} // namespace kvtest
