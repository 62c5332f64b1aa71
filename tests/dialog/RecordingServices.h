/*
 * Stands in for the dialogs in launch tests by writing the progress window's calls as plain
 * strings, in call order, into a log owned by the test. Windows made one after another share that
 * log, so it must outlive the services and each window.
 */
#pragma once
// Dialog services whose launch progress window records what it is asked into a ProgressLog; the
// other services do nothing.

#include <memory>
#include <string>

#include "engine/CompositorFixture.h"
#include "launch/KVDialogServices.h"

namespace kvtest {

class RecordingProgressWindow : public KVLaunchProgressWindow {
public:
    explicit RecordingProgressWindow(ProgressLog& log) : log_(log) {}
    void Show() override { log_.calls.push_back("Show"); }
    // Leaves no entry, so a log cannot show whether the window was moved back.
    void MoveBack() override {}
    int SetMessage(const char* text) override
    {
        log_.calls.push_back(text);
        return 0;
    }
    // Logged under the name "Hide", which is the string to expect for a close.
    void Close() override { log_.calls.push_back("Hide"); }

private:
    ProgressLog& log_;
};

class RecordingServices : public KVDialogServices {
public:
    explicit RecordingServices(ProgressLog& log) : log_(log) {}
    std::unique_ptr<KVDialogControllerSeam> NewController() override { return nullptr; }
    std::unique_ptr<KVLaunchProgressWindow> NewLaunchProgressWindow() override
    {
        return std::make_unique<RecordingProgressWindow>(log_);
    }
    void ShowAbout() override {}
    void ShowUpdateCheck(bool) override {}
    // Hands the caller's choice back unchanged, as if the user had left it alone.
    bool ShowWelcomePage(const std::string&, bool showAgain, const std::string&) override { return showAgain; }

private:
    ProgressLog& log_;
};

} // namespace kvtest
