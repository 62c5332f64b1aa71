// The filter's entry and launch run by the emulated host: a test build of the filter bundle gets
// doubles of the dialog's controller and launch progress window installed through the dialog
// services, and a modal-session runner that answers the welcome page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "host/ActionSuites.h"
#include "host/ExLibICCRegistry.h"
#include "host/HostErrors.h"
#include "host/PSEmulator.h"
#include "host/PSEntryPoint.h"
#include "host/PSPlugin.h"
#include "dialog/LumakToolbox.h"
#include "launch/KVDialogServices.h"
#include "platform/Bundle.h"
#include "platform/GLContext.h"
#include "platform/Handle.h"
#include "platform/HostApplication.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "pluginapi/PIResultCodes.h"
#include "shared/KVPreferences.h"
#include "shared/LumakErrors.h"
#include "support/TestFiles.h"
#include "ui/ModalSession.h"
#include "ui/TestScript.h"

namespace {

constexpr TestHost kHost{.inMemoryDocuments = true};
// Key under which the tests put a slot for a preset path into gICCDataList, where the launch looks
// for a handed-over preset.
constexpr uint32_t kPresetHandOffKey = PIFourCC("KV_2");
constexpr int32_t kDialog = plugInDialogDisplay;
constexpr int32_t kSilent = plugInDialogSilent;

// What the doubles saw and how they answer.
struct DialogScript {
    // The defaults describe a run that succeeds: 0 from the message, Init and playback, but 1 from
    // Run. For Run, both 0 (the user cancels) and 2 (the first render fails) end as a cancel.
    int messageResult = 0;
    int initResult = 0;
    int runResult = 1;
    int autoPilotResult = 0;
    bool keepShowingWelcome = true;
    // The services can make no controller.
    bool noController = false;

    // Names of the doubles' calls in the order they came in. Run and Start of the fixture empty it
    // first, while the counters below keep adding up for the whole test.
    std::vector<std::string> calls;
    // Raised by the double's constructor and lowered by its destructor, so anything but 0 after a
    // run means the launch still holds a controller.
    int controllersAlive = 0;
    int progressWindowsAlive = 0;
    // Never lowered, unlike the count of living windows, so it also betrays a window that was made
    // and already destroyed.
    int progressWindowsMade = 0;
    int welcomePagesShown = 0;
    bool loadsPersistentValuesAtRun = false;
    // Sampled while the dialog or playback runs, since the launch has put the host's windows back
    // by the time the test can look.
    bool hostWindowsVisibleAtRun = false;
    bool progressShownAtInit = false;
};

// Window 4 of FillHostWindows is hidden from the start, so a false answer means that 1, 2 and 3
// were hidden as well.
bool AnyHostWindowVisible()
{
    for (const auto& window : plat::HostWindows::Shared().OrderedWindows())
        if (window.visible)
            return true;
    return false;
}

// Plays the dialog: each call is noted in the script and answered with the result set there. It
// keeps only a reference, so the script has to outlive the controller.
class DoubleController : public KVDialogControllerSeam {
public:
    explicit DoubleController(DialogScript& script) : script_(script) { ++script_.controllersAlive; }
    ~DoubleController() override { --script_.controllersAlive; }

    void SetModel(KVMainDialogModel* model) override
    {
        // A null model gets its own entry, so a launch that passed one would not match the
        // expected call lists.
        script_.calls.push_back(model ? "SetModel" : "SetModel(null)");
    }
    // Leaves no GL context current. In runs that get this far, the context check in ExpectTornDown
    // can therefore pass only if the launch made the entry's context current again.
    int Init() override
    {
        script_.calls.push_back("Init");
        // The dialog's views make their own contexts current.
        plat::MakeGLContextCurrent({});
        return script_.initResult;
    }
    int Run() override
    {
        script_.calls.push_back("Run");
        // Copied out now because the controller is destroyed before the run returns to the test.
        script_.loadsPersistentValuesAtRun = LoadsPersistentValues();
        script_.hostWindowsVisibleAtRun = AnyHostWindowVisible();
        return script_.runResult;
    }
    // The playback counterpart of Run. It does not touch loadsPersistentValuesAtRun, which keeps
    // its value from an earlier interactive run.
    int RunAutoPilot() override
    {
        script_.calls.push_back("RunAutoPilot");
        script_.hostWindowsVisibleAtRun = AnyHostWindowVisible();
        return script_.autoPilotResult;
    }
    void BringToFront() override { script_.calls.push_back("BringToFront"); }

private:
    DialogScript& script_;
};

// Notes only the texts; showing, moving back and closing leave no entry, so the expected call
// lists do not mention them.
class DoubleProgressWindow : public KVLaunchProgressWindow {
public:
    explicit DoubleProgressWindow(DialogScript& script) : script_(script)
    {
        ++script_.progressWindowsAlive;
        ++script_.progressWindowsMade;
    }
    ~DoubleProgressWindow() override { --script_.progressWindowsAlive; }

    void Show() override {}
    void MoveBack() override {}
    int SetMessage(const char* text) override
    {
        // Goes into the same list as the controller's calls, which lets a test check that the
        // message came before SetModel and Init.
        script_.calls.push_back(std::string("Message ") + text);
        return script_.messageResult;
    }
    void Close() override {}

private:
    DialogScript& script_;
};

// The dialog's doubles; the about box, welcome page and update check are the real ones.
class DoubleServices : public KVDialogServices {
public:
    explicit DoubleServices(DialogScript& script) : script_(script) {}
    std::unique_ptr<KVDialogControllerSeam> NewController() override
    {
        // A null answer plays services that cannot make a controller, the case that ends with
        // error 1002 in the log.
        return script_.noController ? nullptr : std::make_unique<DoubleController>(script_);
    }
    std::unique_ptr<KVLaunchProgressWindow> NewLaunchProgressWindow() override
    {
        return std::make_unique<DoubleProgressWindow>(script_);
    }
    void ShowAbout() override {}
    void ShowUpdateCheck(bool) override {}
    bool ShowWelcomePage(const std::string& title, bool showAgain, const std::string& url) override
    {
        return doWelcomeDialog(title, showAgain, url) != 0;
    }

private:
    DialogScript& script_;
};

// Stands in for the user: every welcome page is closed with the choice the script says.
class AnsweringScript {
public:
    // Registers one lasting answer for the welcome page: count it, set the choice, press OK. The
    // gesture captures this object, so it must stay where it is until the test script is
    // uninstalled.
    explicit AnsweringScript(DialogScript& script) : script_(script)
    {
        gestures_.Always(kLumakWelcomePageName, [this](ui::Window& window) {
            ++script_.welcomePagesShown;
            ui::Control& choice = *window.Outlet(kLumakShowAgainName);
            // A click toggles the choice, so it is made only when the page shows the other state.
            // With the box on and keepShowingWelcome false it is clicked once; with both true it
            // is left alone.
            if ((choice.Value() != 0.0) != script_.keepShowingWelcome)
                choice.UserClick();
            // Pressed last, because the page takes the choice as it stands when it is closed.
            window.Outlet("_ok")->UserClick();
        });
    }
    ui::TestScript& Gestures() { return gestures_; }

private:
    DialogScript& script_;
    ui::TestScript gestures_;
};

// One loaded filter bundle and its entry.
class FilterBundle {
public:
    // plugin_ is declared before entry_ and so is loaded first; the entry is looked up in it and
    // is only usable while the plugin lives.
    explicit FilterBundle(const char* path) : plugin_(path), entry_(plugin_.GetEntryPoint(kPSFilterKind)) {}

    const PSEntryPoint* Entry() const { return entry_; }

    // Function must be spelled exactly as the exported hook is declared. The lookup goes by name
    // alone and the cast checks nothing, so a wrong signature would compile and misbehave when
    // called.
    template <typename Function>
    Function* Hook(const char* name)
    {
        return reinterpret_cast<Function*>(plugin_.GetBundle()->functionPointer(name));
    }

private:
    PSPlugin plugin_;
    PSEntryPoint* entry_;
};

// The host program's one application object; windows show on the offscreen platform.
void EnsureHostApplication()
{
    // The last argument 0 keeps a platform already set in the environment, such as xcb for a run
    // on an X server. It has to come before the application is made, which is when Qt picks its
    // platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Static because QApplication holds on to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "test_launch_sequence";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: destroyed among the statics at exit, its clean-up would run
    // after parts of Qt it needs are gone.
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
}

FilterBundle& LaunchProbe()
{
    // Loaded at first use and kept for the whole process, so the bundle's own statics carry over
    // from one run to the next and from test to test.
    static FilterBundle bundle(KV_LAUNCH_PROBE);
    return bundle;
}

// Error entries the launch itself wrote; the steps it calls log their own failures as well.
int LaunchErrorEntries(const std::string& log)
{
    // Takes each "Event (" up to the end of its line and counts it only if that stretch names a
    // file under launch/src/. An entry logged from another folder is found but not counted.
    int count = 0;
    for (size_t at = log.find("Event ("); at != std::string::npos; at = log.find("Event (", at + 1)) {
        // On a last line without a newline, find gives npos; the length is then huge and substr
        // stops at the end of the text.
        const std::string line = log.substr(at, log.find('\n', at) - at);
        if (line.find("launch/src/") != std::string::npos)
            ++count;
    }
    return count;
}

// The search resumes one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Reads the file anew at each call, so a copy taken before a run does not show what that run
// logged.
std::string LogText()
{
    return kvtest::ReadFileText(LumakErrors::LogPath());
}

// The host's main bundle with the given "CFBundleVersion".
void SetHostVersion(const std::string& version)
{
    // Builds a minimal bundle on disk. The launch decides by this version whether to hide the
    // host's windows: it does for 31.0.0 and does not for 30.7.1.
    const std::string bundle = kvtest::MakeTempDir("host") + "/Host.app";
    std::filesystem::create_directories(bundle + "/Contents");
    kvtest::WriteFileText(bundle + "/Contents/Info.plist",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                          "<key>CFBundleIdentifier</key><string>com.lumakworks.test.host</string>"
                          "<key>CFBundleVersion</key><string>" + version +
                              "</string></dict></plist>");
    // Opened only after Info.plist is written, so that the version is there to be read.
    plat::Bundle::SetMain(plat::Bundle::Open(bundle));
}

// Ids from OrderedWindows, hidden ones included, so a run that reorders the windows shows up even
// if their visibility is right.
std::vector<plat::HostWindowID> WindowOrder()
{
    std::vector<plat::HostWindowID> order;
    for (const auto& window : plat::HostWindows::Shared().OrderedWindows())
        order.push_back(window.id);
    return order;
}

class LaunchTest : public ::testing::Test {
protected:
    // Prepares everything a launch reads: the installed doubles, an empty log, a host version,
    // host windows, a current GL context and a document. A failed assertion here keeps the test
    // body from running.
    void SetUp() override
    {
        ASSERT_NE(LaunchProbe().Entry(), nullptr);
        EnsureHostApplication();
        LumakErrors::ClearErrorLog();
        // The bundle has its own copy of the dialog services, so the doubles must be installed
        // through its hook. No session runner is given, as the welcome page is answered by the
        // test script.
        LaunchProbe().Hook<void(KVDialogServices*, ui::ModalSessionRunner*)>("LaunchProbeInstall")(
            &services_, nullptr);
        // The welcome page the services show is this program's own code.
        ui::SetTestScript(&runner_.Gestures());
        SetHostVersion("31.0.0");
        FillHostWindows();
        std::string error;
        // A tiny context is enough: it is there so that ExpectTornDown can tell whether the launch
        // left the caller's context current.
        glContext_ = plat::HeadlessGLContext::Create(4, 4, error);
        ASSERT_NE(glContext_, nullptr) << error;
        ASSERT_TRUE(glContext_->makeCurrent());
        // An even grey image of 4 by 4 pixels with 3 bytes each, 48 bytes in all; this is why
        // rowBytes is 4 * 3 = 12.
        const auto pixels = std::vector<uint8_t>(4 * 4 * 3, 128);
        ImageInfo info;
        info.mode = plugInModeRGBColor;
        info.planes = 3;
        info.bytesPerPixel = 3;
        info.rowBytes = 12;
        info.bounds = Rect16{0, 0, 4, 4};
        ASSERT_EQ(emulator_.LoadPixels(info, pixels.data(), static_cast<int64_t>(pixels.size())), 0);
    }

    // The bundle, the test script slot, the window list and the ICC list outlive the fixture but
    // hold pointers to its members or to a test's locals. They are all reset here, before those
    // members are destroyed.
    void TearDown() override
    {
        LaunchProbe().Hook<void(KVDialogServices*, ui::ModalSessionRunner*)>("LaunchProbeInstall")(
            nullptr, nullptr);
        ui::SetTestScript(nullptr);
        plat::HostWindows::Shared().Clear();
        // Must come before glContext_ is destroyed, or a dead context would remain current.
        plat::MakeGLContextCurrent({});
        // The entries point at a slot variable of the test body, which no longer exists at this
        // point.
        gICCDataList.clear();
    }

    // Main window 1, a palette 2 and a document window 3 visible, window 4 hidden.
    static void FillHostWindows()
    {
        // Starts from an empty shared list and gives the state that ExpectTornDown compares with:
        // order 1, 2, 3, 4, with the first three visible.
        plat::HostWindows& windows = plat::HostWindows::Shared();
        windows.Clear();
        windows.Add({1, true, plat::kNormalWindowLevel});
        windows.Add({2, true, plat::kFloatingWindowLevel});
        windows.Add({3, true, plat::kNormalWindowLevel});
        windows.Add({4, false, plat::kNormalWindowLevel});
        windows.SetMainWindow(1);
        // Makes window 1 the key window, so a test can check that it is key again after the dialog
        // has gone.
        windows.MakeKeyAndOrderFront(1);
    }

    // A whole filter run of the host; it reports any failure of the filter as its own code.
    int16_t Run(int32_t playMode)
    {
        // Leaves only this run's calls in the list when a test runs the filter several times.
        script_.calls.clear();
        return emulator_.CallFilterPlugin(LaunchProbe().Entry(), nullptr, nullptr, playMode);
    }

    // The Start selector alone on the host's record, answering what the entry answered.
    int16_t Start(int32_t playMode, PIActionDescriptor descriptor = nullptr)
    {
        // Used where the exact answer matters, such as userCanceledErr, which a full host run
        // would replace by its own code. The descriptor stays the caller's; only the handle made
        // from it is disposed here.
        script_.calls.clear();
        PIDescriptorParameters& parameters = emulator_.descriptorParameters;
        parameters.playInfo = playMode;
        parameters.descriptor = nullptr;
        if (descriptor)
            gPSActionDescriptorSuite.AsHandle(descriptor, &parameters.descriptor);
        emulator_.filterRecord.descriptorParameters = &parameters;
        intptr_t data = 0;
        // Starts as a value other than noErr, so an entry that never writes its answer cannot pass
        // for a success.
        int16_t result = 1;
        LaunchProbe().Entry()->CallFilterPlugin(filterSelectorStart, &emulator_.filterRecord, &data,
                                                &result);
        // Frees the handle the record holds after the call, then clears the field so that a later
        // run finds no stale descriptor.
        plat::DisposeHandle(reinterpret_cast<Handle>(parameters.descriptor));
        parameters.descriptor = nullptr;
        return result;
    }

    // Writes a preset with a single value. The space in its file name makes the tests cover paths
    // with spaces, also in the file URL case, where it is not escaped.
    std::string WritePreset()
    {
        const std::string path = kvtest::MakeTempDir("presets") + "/Handed Over.kvp";
        kvtest::WriteFileText(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">"
                                    "<dict><key>KVMainDialogModel.VignetteAmount</key>"
                                    "<integer>10</integer></dict></plist>");
        return path;
    }

    // Whatever way a run ended: nothing of the dialog is left and the host is as it was.
    void ExpectTornDown()
    {
        // Called after successful and failed runs alike. It looks at the doubles, the bundle's
        // progress flag, the host's windows and the GL context.
        EXPECT_EQ(script_.controllersAlive, 0);
        EXPECT_EQ(script_.progressWindowsAlive, 0);
        EXPECT_FALSE(LaunchProbe().Hook<bool()>("LaunchProbeProgressShown")());
        // Order and visibility are checked apart, because the list also names hidden windows.
        EXPECT_EQ(WindowOrder(), (std::vector<plat::HostWindowID>{1, 2, 3, 4}));
        for (plat::HostWindowID id : {1u, 2u, 3u})
            EXPECT_TRUE(plat::HostWindows::Shared().Find(id)->visible) << id;
        EXPECT_EQ(plat::CurrentGLContext(), glContext_->handle()) << "the entry's context is current";
    }

    // Declared first, hence destroyed last: services_, runner_ and the doubles they make refer to
    // it.
    DialogScript script_;
    DoubleServices services_{script_};
    AnsweringScript runner_{script_};
    std::unique_ptr<plat::HeadlessGLContext> glContext_;
    PSEmulator emulator_{nullptr, kHost};
};

TEST_F(LaunchTest, EverySelectorIsAnsweredAndOnlyAboutKeepsItsBlock)
{
    struct Case {
        int16_t selector;
        const char* banner;
        bool cleared;
    };
    // Start is left out as it would run the whole launch. The selectors 6 and -1 belong to no
    // step, yet must be answered with noErr and have their rectangles cleared.
    const Case cases[] = {{filterSelectorAbout, "[About]", false},
                          {filterSelectorParameters, "[Parameters]", true},
                          {filterSelectorPrepare, "[Prepare]", true},
                          {filterSelectorContinue, "[Continue]", true},
                          {filterSelectorFinish, "[Finish]", true},
                          {6, "[UNKNOWN SELECTOR]", true},
                          {-1, "[UNKNOWN SELECTOR]", true}};
    // Four different values other than zero, so that a cleared rectangle, an untouched one and one
    // with mixed-up sides can all be told apart.
    const PIRect16 tile{1, 2, 3, 4};
    for (const Case& c : cases) {
        LumakErrors::ClearErrorLog();
        FilterRecord record = emulator_.GetFilterRecord();
        record.inRect = record.outRect = record.maskRect = tile;
        intptr_t data = 0;
        // Preset to something other than noErr, so the check below proves that the entry wrote its
        // answer.
        int16_t result = -1;
        LaunchProbe().Entry()->CallFilterPlugin(c.selector, &record, &data, &result);
        EXPECT_EQ(result, noErr) << c.banner;
        EXPECT_EQ(CountOf(LogText(), std::string("Kestrovane2Filter ") + c.banner), 1) << c.banner;
        const PIRect16 expected = c.cleared ? PIRect16{} : tile;
        for (const PIRect16& rect : {record.inRect, record.outRect, record.maskRect})
            EXPECT_TRUE(rect.top == expected.top && rect.left == expected.left &&
                        rect.bottom == expected.bottom && rect.right == expected.right)
                << c.banner;
    }
}

TEST_F(LaunchTest, TheHostRunsEverySelectorOfAFilterRun)
{
    ASSERT_EQ(Run(kDialog), noErr);
    // Read once after the whole run: each banner must be there exactly once, so a selector sent
    // twice fails as surely as one that was left out.
    const std::string log = LogText();
    for (const char* banner : {"[Prepare]", "[Start]", "[Finish]"})
        EXPECT_EQ(CountOf(log, std::string("Kestrovane2Filter ") + banner), 1) << banner;
    // Hiding the launch progress at the end brings the dialog to the front.
    EXPECT_EQ(script_.calls, (std::vector<std::string>{"Message Starting Kestrovane 2…", "SetModel",
                                                         "Init", "Run", "BringToFront"}));
    EXPECT_TRUE(script_.loadsPersistentValuesAtRun) << "no preset: the dialog loads the persistent values";
    EXPECT_FALSE(script_.hostWindowsVisibleAtRun) << "the host's windows are hidden behind the dialog";
    // The bundle version "31.0.0" reaches the filter as 3100.
    EXPECT_EQ(LaunchProbe().Hook<unsigned()>("LaunchProbeHostVersion")(), 3100u);
    ExpectTornDown();
    EXPECT_EQ(plat::HostWindows::Shared().KeyWindow(), 1u) << "the main window is key again";
}

TEST_F(LaunchTest, AHandedOverPresetIsTakenOnceAndItsSlotEmptied)
{
    const std::string path = WritePreset();
    // The list gets the address of this pointer, not the text, which is how the launch can empty
    // the slot. The string behind it must live until the run has read it.
    const char* slot = path.c_str();
    gICCDataList.push_front({kPresetHandOffKey, &slot});

    ASSERT_EQ(Run(kDialog), noErr);
    EXPECT_EQ(slot, nullptr);
    EXPECT_FALSE(script_.loadsPersistentValuesAtRun) << "the preset is not overwritten";

    // The entry is still in the list but its slot is now null, so this run must fall back to the
    // persistent values.
    ASSERT_EQ(Run(kDialog), noErr);
    EXPECT_TRUE(script_.loadsPersistentValuesAtRun) << "a second run sees no preset";
    EXPECT_EQ(slot, nullptr);
}

TEST_F(LaunchTest, ASlotHoldingNoPathIsLikeNoHandOver)
{
    // The key is there but leads to a null path. The launch must neither treat that as a preset
    // nor fail.
    const char* slot = nullptr;
    gICCDataList.push_front({kPresetHandOffKey, &slot});
    ASSERT_EQ(Run(kDialog), noErr);
    EXPECT_TRUE(script_.loadsPersistentValuesAtRun);
    EXPECT_EQ(slot, nullptr);
}

TEST_F(LaunchTest, PlaybackPlaysTheRecordedPathOrThePersistentValues)
{
    const std::string preset = WritePreset();
    struct Case {
        const char* name;
        std::string recordedPath;  // empty: no 'Path' key
        int16_t expected;
    };
    // The URL case names the same file as the plain path, so both forms must be understood. The
    // last case names a file that does not exist and has to end as a cancel.
    const Case cases[] = {{"persistent values", "", noErr},
                          {"recorded preset", preset, noErr},
                          {"recorded file URL", "file://" + preset, noErr},
                          {"recorded preset that is missing", preset + ".gone", userCanceledErr}};
    for (const Case& c : cases) {
        LumakErrors::ClearErrorLog();
        PIActionDescriptor descriptor = nullptr;
        gPSActionDescriptorSuite.Make(&descriptor);
        // An empty path leaves the key out altogether, which is not the same as recording an empty
        // text.
        if (!c.recordedPath.empty())
            gPSActionDescriptorSuite.PutString(descriptor, kKeyPath, c.recordedPath.c_str());
        EXPECT_EQ(Start(kSilent, descriptor), c.expected) << c.name;
        gPSActionDescriptorSuite.Free(descriptor);

        const bool played = c.expected == noErr;
        const std::vector<std::string> playback = {"SetModel", "Init", "RunAutoPilot"};
        // A missing preset stops the launch before the controller is given a model, so not even
        // SetModel is noted.
        EXPECT_EQ(script_.calls, played ? playback : std::vector<std::string>()) << c.name;
        // The count runs through the whole loop, so a window made in any earlier case would still
        // show here.
        EXPECT_EQ(script_.progressWindowsMade, 0) << "silent playback shows no progress window";
        if (played) {
            EXPECT_TRUE(script_.hostWindowsVisibleAtRun) << "playback leaves the host's windows";
        }
        EXPECT_EQ(LaunchErrorEntries(LogText()), played ? 0 : 1) << c.name << "\n" << LogText();
        ExpectTornDown();
    }
}

TEST_F(LaunchTest, ARecordedPathTooLongToReadWholeIsRefusedNotCut)
{
    // A preset whose path is exactly 1023 bytes: the longest 'Path' text taken, and the prefix a
    // reader that cuts the recorded text would play instead.
    std::string folder = kvtest::MakeTempDir("deep");
    const std::string name = "/p.kvp";
    // Adds folders until folder and name make 1023 bytes, with "/p.kvp" taking 6 of them, so the
    // folder must reach 1017. From 50 bytes it grows by 201 to 251, 452, 653 and 854; the last
    // part is then 1023 - 6 - 854 - 1 = 162 letters, and 854 + 163 = 1017. The cap of 200 keeps
    // each part within the usual file name limit of 255 bytes.
    while (folder.size() + name.size() < 1023) {
        folder += "/" + std::string(std::min<size_t>(200, 1023 - name.size() - folder.size() - 1), 'd');
        std::filesystem::create_directory(folder);
    }
    const std::string preset = folder + name;
    // Also catches a temporary folder that is already too long, in which case the loop adds
    // nothing and the size is wrong.
    ASSERT_EQ(preset.size(), 1023u);
    std::filesystem::copy_file(WritePreset(), preset);

    // The second text is 1083 bytes long and its first 1023 name a preset that exists. A reader
    // that cut it would play that file and answer noErr, so only a true refusal passes.
    for (const auto& [text, expected] : {std::pair{preset, noErr},
                                         std::pair{preset + std::string(60, 'x'), userCanceledErr}}) {
        SCOPED_TRACE(text.size());
        LumakErrors::ClearErrorLog();
        PIActionDescriptor descriptor = nullptr;
        gPSActionDescriptorSuite.Make(&descriptor);
        gPSActionDescriptorSuite.PutString(descriptor, kKeyPath, text.c_str());
        EXPECT_EQ(Start(kSilent, descriptor), expected);
        gPSActionDescriptorSuite.Free(descriptor);
        const bool refused = expected != noErr;
        EXPECT_EQ(script_.calls.empty(), refused);
        // Checked both ways: the long text must log this reason, and the text of exactly 1023
        // bytes must not.
        EXPECT_EQ(LogText().find("longer than 1023 bytes") != std::string::npos, refused) << LogText();
        ExpectTornDown();
    }
}

// Breaks the launch at one step per case. Whatever the step answered, the host must get
// userCanceledErr and ExpectTornDown must hold.
TEST_F(LaunchTest, EveryFailureReachesTheHostAsCancelLoggedOnceAndTornDown)
{
    struct Case {
        const char* name;
        int32_t playMode;
        DialogScript answers;
        bool logged;
    };
    DialogScript messageFails;
    messageFails.messageResult = 1005;
    DialogScript initFails;
    initFails.initResult = 1016;
    DialogScript userCancels;
    userCancels.runResult = 0;
    DialogScript firstRenderFails;
    firstRenderFails.runResult = 2;
    DialogScript playbackFails;
    playbackFails.autoPilotResult = -128;
    // The last column tells failures from choices: a bad message, Init or playback result gives
    // one launch entry in the log, while the Run results 0 and 2 give none.
    const Case cases[] = {{"progress message", kDialog, messageFails, true},
                          {"controller init", kDialog, initFails, true},
                          {"controller init in playback", kSilent, initFails, true},
                          {"user cancels", kDialog, userCancels, false},
                          {"first render", kDialog, firstRenderFails, false},
                          {"playback", kSilent, playbackFails, true}};
    for (const Case& c : cases) {
        LumakErrors::ClearErrorLog();
        // Only the answers are copied. Assigning the whole script would also overwrite the
        // counters of living controllers and windows.
        script_.messageResult = c.answers.messageResult;
        script_.initResult = c.answers.initResult;
        script_.runResult = c.answers.runResult;
        script_.autoPilotResult = c.answers.autoPilotResult;
        EXPECT_EQ(Start(c.playMode), userCanceledErr) << c.name;
        EXPECT_EQ(LaunchErrorEntries(LogText()), c.logged ? 1 : 0) << c.name << "\n" << LogText();
        ExpectTornDown();
    }
}

TEST_F(LaunchTest, AMissingHandedOverPresetFailsTheDialogRun)
{
    const std::string missing = kvtest::TestRoot() + "/no such preset.kvp";
    const char* slot = missing.c_str();
    gICCDataList.push_front({kPresetHandOffKey, &slot});
    EXPECT_EQ(Start(kDialog), userCanceledErr);
    // The message was shown and a controller existed to be brought to the front, but it got no
    // model: the preset is read before SetModel, and its failure ends the run there.
    EXPECT_EQ(script_.calls, (std::vector<std::string>{"Message Starting Kestrovane 2…", "BringToFront"}));
    ExpectTornDown();
}

TEST_F(LaunchTest, AnOlderHostKeepsItsWindows)
{
    // Replaces the 31.0.0 set by SetUp. The run succeeds as before, but the host's windows stay
    // visible behind the dialog.
    SetHostVersion("30.7.1");
    ASSERT_EQ(Run(kDialog), noErr);
    EXPECT_TRUE(script_.hostWindowsVisibleAtRun);
}

// Five runs in one process, after which the page has been shown 1, 1, 1, 2 and 2 times. They build
// on each other through the bundle's statics and the stored preference, so their order matters.
TEST_F(LaunchTest, TheWelcomePageFollowsThePreferenceAndStaysAwayAfterAPlayback)
{
    kvtest::ScopedEnv staged("KESTROVANE_SHARE_DIR", KV_STAGE_SHARE_DIR);
    // Written first so that the test does not depend on a choice left in the preferences by an
    // earlier one.
    KVPreferences().putBool("Show Welcome Dialog", true);
    script_.keepShowingWelcome = true;
    ASSERT_EQ(Run(kDialog), noErr);
    EXPECT_EQ(script_.welcomePagesShown, 1);

    ASSERT_EQ(Run(kSilent), noErr);
    EXPECT_EQ(script_.welcomePagesShown, 1) << "playback offers no welcome page";
    ASSERT_EQ(Run(kDialog), noErr);
    EXPECT_EQ(script_.welcomePagesShown, 1) << "nor does the next interactive run";

    // The page is still offered in the next run, since the stored preference is on; its answer is
    // what turns it off.
    script_.keepShowingWelcome = false;
    ASSERT_EQ(Run(kDialog), noErr);
    EXPECT_EQ(script_.welcomePagesShown, 2) << "the one after it does";
    bool show = true;
    ASSERT_EQ(KVPreferences().getBool("Show Welcome Dialog", show), 0);
    EXPECT_FALSE(show) << "the user's choice is stored";

    ASSERT_EQ(Run(kDialog), noErr);
    EXPECT_EQ(script_.welcomePagesShown, 2);
}

TEST_F(LaunchTest, WithoutAControllerStartFailsCleanlyWith1002)
{
    script_.noController = true;
    // Run gives the host's own code for a failed filter; the 1002 itself can only be seen in the
    // log.
    EXPECT_EQ(Run(kDialog), kHostErrFilterFailed);
    script_.noController = false;
    const std::string log = LogText();
    EXPECT_EQ(CountOf(log, "Kestrovane2Filter [Start]"), 1);
    EXPECT_EQ(CountOf(log, "Event (1002)"), 1) << log;
    EXPECT_EQ(script_.progressWindowsAlive, 0);
}

// What the real launch progress window showed when its text had just been drawn.
struct ShownText {
    std::string text;
    bool visible = false;
    bool onScreen = false;
};
// Global because the hook takes a plain function pointer, which has no room for a pointer to the
// test.
std::vector<ShownText> gShownTexts;

// On the X server the picture is taken from the screen itself; elsewhere from the window.
void NoteShownText(void* widgetAddress, const char* text)
{
    // Runs inside SetMessage, right after the text was set and before the launch goes on. What it
    // sees was therefore drawn without waiting for an event loop.
    auto* widget = static_cast<QWidget*>(widgetAddress);
    ShownText shown{text, widget && widget->isVisible()};
    if (widget) {
        const QRect frame = widget->geometry();
        const bool onX = QGuiApplication::platformName() == "xcb";
        // Window 0 stands for the whole screen, so on X the picture holds what really reached the
        // display. A widget's own grab renders it afresh and proves less, but works without a real
        // screen.
        const QImage picture = (onX ? QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(),
                                                                                   frame.width(), frame.height())
                                    : widget->grab())
                                   .toImage();
        std::set<QRgb> colours;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                colours.insert(picture.pixel(x, y));
        // An unpainted window has one flat colour; text with smoothed edges brings in many more.
        // The threshold of 3 leaves room for a plain background and border.
        shown.onScreen = colours.size() > 3;
        std::filesystem::create_directories(KV_SCREENSHOT_DIR);
        picture.save(QString::fromStdString(std::string(KV_SCREENSHOT_DIR) + "/launch-through-host-" +
                                            QGuiApplication::platformName().toStdString() + ".png"));
    }
    gShownTexts.push_back(shown);
}

// Looks at every top-level widget of the application, so it also finds a window the bundle left
// open, not only those of this program.
bool AnyWindowVisible()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            return true;
    return false;
}

TEST_F(LaunchTest, TheRealLaunchProgressShowsItsTextBeforeTheEventLoopAndLeavesNoWindow)
{
    // One run that succeeds and one that fails at Init, since the window must go away in both.
    for (int initResult : {0, 5}) {
        gShownTexts.clear();
        script_.initResult = initResult;
        // Installed anew in each pass, in place of the doubles from SetUp; services_ still
        // supplies the controller, and only the progress window is real.
        LaunchProbe().Hook<void(KVDialogServices*, ui::ModalSessionRunner*, void (*)(void*, const char*))>(
            "LaunchProbeInstallWithRealProgress")(&services_, nullptr, NoteShownText);
        Start(kDialog);
        // Must stop the test on failure, as the checks below read the first element.
        ASSERT_EQ(gShownTexts.size(), 1u);
        EXPECT_EQ(gShownTexts[0].text, "Starting Kestrovane 2…");
        EXPECT_TRUE(gShownTexts[0].visible);
        EXPECT_TRUE(gShownTexts[0].onScreen);
        EXPECT_FALSE(AnyWindowVisible()) << "however the run ended";
        EXPECT_FALSE(LaunchProbe().Hook<bool()>("LaunchProbeProgressShown")());
    }
}

} // namespace
