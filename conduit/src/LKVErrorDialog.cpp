/*
 * Shows an error in a modal dialog and hands back DoModal's result: a code goes in with the string
 * table for its message, a text as the description, null becoming an empty one.
 */
#include "conduit/LKVErrorDialog.h"

#include "dialog/LumakErrorDialogController.h"

namespace {

constexpr const char* kTitle = "Kestrovane 2";
constexpr const char* kStringTable = "KVLocalizable";

} // namespace

int LKVErrorDialog::DoAlert(long code)
{
    LumakErrorDialogController controller;
    controller.SetDialogTitle(kTitle);
    controller.SetErrorMsg(code, kStringTable);
    controller.SetErrorCode(code);
    return controller.DoModal();
}

int LKVErrorDialog::DoAlert(const char* text)
{
    LumakErrorDialogController controller;
    controller.SetDialogTitle(kTitle);
    controller.SetErrorDesc(text ? text : "");
    return controller.DoModal();
}
