#pragma once
// The fixture of the end-to-end tests: the real programs started as separate processes on the
// test run's X server, in this binary's temporary HOME, XDG and shared-data folders; skipped when
// no X display answers.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "PictureMeasures.h"
#include "PresetListOnScreen.h"
#include "XDisplayConnection.h"
#include "XdotoolInput.h"
#include "platform/RasterImage.h"

namespace kvtest {

class EndToEndTest : public ::testing::Test {
protected:
    // Generous: a guard against a hang, never a measure of speed.
    static constexpr std::chrono::milliseconds kPatience = std::chrono::seconds(90);

    void SetUp() override;

    // Starts words[0] with the rest as its arguments, with `environment` added to this binary's.
    std::unique_ptr<ChildProcess> Start(std::vector<std::string> words,
                                        std::map<std::string, std::string> environment = {});
    // The program's first visible window whose title matches; 0 (and a failure) when none shows.
    XWindowId WaitForWindow(const ChildProcess& program, const std::string& titlePattern);
    XWindowId WaitForWindow(pid_t program, const std::string& titlePattern);
    // The process id of the program registered as `name` in the running-application registry (one
    // that a started program launched itself); 0 (and a failure) when it does not register.
    static pid_t WaitForRunningApplication(const std::string& name);
    // Ends the program registered as `name` (SIGTERM) and waits until it is gone; nothing when it
    // does not run. The registry lies in this binary's folders: only programs its tests started
    // are in it.
    static void StopRunningApplication(const std::string& name);
    // The exit status; a failure when the program has not ended within kPatience.
    int ExitStatus(ChildProcess& program);
    // What the screen shows of `window` (or of `part` of it, in window coordinates), saved as
    // <build>/screenshots/<name>.png.
    plat::RasterImage Screenshot(XWindowId window, const std::string& name);
    plat::RasterImage Screenshot(XWindowId window, const ScreenRect& part, const std::string& name);
    // A screenshot of `window` (or of `part` of it) once `shown` holds of it (a failure when it
    // never does within kPatience), saved as <build>/screenshots/<name>.png.
    plat::RasterImage WaitForScreen(XWindowId window, const std::string& name,
                                    const std::function<bool(const plat::RasterImage&)>& shown,
                                    const std::optional<ScreenRect>& part = std::nullopt);
    // The preset list `window` (or `part` of it) shows once `shown` holds of it, in the
    // coordinates of the screenshot.
    PresetListOnScreen WaitForPresetList(XWindowId window, const std::string& name,
                                         const std::function<bool(const PresetListOnScreen&)>& shown,
                                         const std::optional<ScreenRect>& part = std::nullopt);
    // Opens the menu at `at` of `window` (a menu bar's title, or a context menu with the secondary
    // button) and waits until it shows, so that the keys that follow reach it; saved as
    // <build>/screenshots/<name>.png.
    bool OpenMenu(XWindowId window, WindowPoint at, const std::string& name, bool secondary = false);
    // The shared log of the programs run in this binary's folders.
    static std::string LogText();
    // A failure for every entry of that log that tells of a failed OpenGL step.
    static void ExpectNoGLError();
    // The shipped presets, copied where an installed product keeps them ($KESTROVANE_SHARE_DIR).
    static void ShipPresets();
    // The shipped preset `name` ("Category/Preset") with a preview of one colour, `width` by
    // `height` pixels, and the description given.
    static void DressShippedPreset(const std::string& name, const MeanColour& colour, int width, int height,
                                   const std::string& description);
    // The filter's welcome page, which it shows on its first run, turned off as its check box does.
    static void SkipWelcomePage();
    static std::string SamplePhoto() { return std::string(KV_SAMPLES_DIR) + "/astronaut.jpg"; }

    XDisplayConnection display_;
};

} // namespace kvtest
