/*
 * Fills the shared argument list for one verb and runs the launch proxy on it, with a clock that
 * moves only when the proxy pauses. UseConduitBundle has to be called before the first request,
 * since it sets the main bundle and that clock. SetUp then clears the state that outlasts a test,
 * such as session values, palette settings, pauses and the log, and TearDown destroys the shared
 * objects a request created.
 */
#include "LaunchProxyFixture.h"

#include "ConduitFakes.h"
#include "conduit/KVArgList.h"
#include "conduit/KVLaunchProxy.h"
#include "conduit/KVPaletteController.h"
#include "conduit/KVPaletteModel.h"
#include "platform/Bundle.h"
#include "shared/LumakErrors.h"
#include "support/TestFiles.h"

namespace kvtest {

void LaunchProxyTest::UseConduitBundle(const char* bundlePath)
{
    plat::Bundle::SetMain(plat::Bundle::Open(bundlePath));
    // Time passes only by the pauses, so that a bounded wait still ends.
    static double now = 0.0;
    // A pause of 2 seconds is recorded and moves the clock by 2 at once. The time is never set
    // back between tests, so only differences between readings mean anything.
    KVLaunchProxy::SetClock({[] { return now; },
                             [](double seconds) {
                                 Pauses().push_back(seconds);
                                 now += seconds;
                             }});
}

std::vector<double>& LaunchProxyTest::Pauses()
{
    static std::vector<double> pauses;
    return pauses;
}

void LaunchProxyTest::SetUp()
{
    InstallEditorFlavour();
    ClearSessionValues();
    ClearPaletteSettings();
    Pauses().clear();
    image = MakeTempDir("images") + "/photo.tif";
    WriteFileText(image, "an image the fake editor never reads");
    LumakErrors::ClearErrorLog();
}

void LaunchProxyTest::TearDown()
{
    KVArgList::Destroy();
    KVPaletteModel::Destroy();
    KVPaletteController::Destroy();
}

int LaunchProxyTest::Request(const char* verb, std::vector<std::string> arguments, bool showUI)
{
    // A test may send several requests, and each must start without the arguments and palette
    // state of the one before.
    KVArgList::Destroy();
    KVPaletteModel::Destroy();
    KVArgList& list = *KVArgList::SharedInstance();
    list.SetSessionID("session-1");
    list.SetMessage(verb);
    if (std::string(verb) == "PROCESS_IMAGE") {
        list.showUI = showUI;
        list.SetImagePath(arguments.at(0).c_str());
        list.SetPresetPath(arguments.at(1).c_str());
        list.SetSmartObjectImagePath(arguments.at(2).c_str());
    } else if (std::string(verb) == "TOUCH_IMAGE") {
        list.SetImagePath(arguments.at(0).c_str());
    } else {
        // Any other verb, such as GET_SETTINGS, is taken to have the path of its answer file as
        // first argument.
        list.SetXMLOutputPath(arguments.at(0).c_str());
    }
    return KVLaunchProxy::SharedInstance()->Run();
}

int LaunchProxyTest::ProcessImage(const std::string& path, bool showUI)
{
    // Tests look for these two fixed paths among the session values.
    return Request("PROCESS_IMAGE", {path, "/presets/P.kvp", "/images/copy.psd"}, showUI);
}

} // namespace kvtest
