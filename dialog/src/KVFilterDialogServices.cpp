/*
 * Supplies the dialogs that the engine side asks for through an interface: the main controller,
 * the launch progress window and the about, update and welcome windows. InstallIntoModule
 * registers this object and the error alert.
 */
#include "dialog/KVFilterDialogServices.h"

#include "dialog/KV2LaunchProgressMac.h"
#include "dialog/KVErrorDialog.h"
#include "dialog/KVMainDialogController.h"
#include "dialog/LumakToolbox.h"
#include "engine/KVErrorAlert.h"
#include "shared/KVStringUtils.h"

std::unique_ptr<KVDialogControllerSeam> KVFilterDialogServices::NewController()
{
    return std::make_unique<KVMainDialogController>();
}

std::unique_ptr<KVLaunchProgressWindow> KVFilterDialogServices::NewLaunchProgressWindow()
{
    return KV2LaunchProgressMac::Create();
}

void KVFilterDialogServices::ShowAbout() { LumakAboutProduct(KVStringUtils::kBundleIdentifier, KVStringUtils::kTable); }

void KVFilterDialogServices::ShowUpdateCheck(bool userAsked)
{
    LumakCheckUpdate(KVStringUtils::kBundleIdentifier, KVStringUtils::kTable, userAsked);
}

bool KVFilterDialogServices::ShowWelcomePage(const std::string& title, bool showAgain, const std::string& url)
{
    return doWelcomeDialog(title, showAgain, url) != 0;
}

void KVFilterDialogServices::InstallIntoModule()
{
    // Install is given addresses, so both objects are static and outlive this call. A second call
    // installs the same two again.
    static KVFilterDialogServices services;
    static KVErrorDialogAlert alert;
    KVDialogServices::Install(&services);
    KVErrorAlert::Install(&alert);
}
