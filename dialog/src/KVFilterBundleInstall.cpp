// Compiled into each filter bundle: installs the dialog services and the error alert into the
// module's own copies when the host loads it, before its first Start.

#include "dialog/KVFilterDialogServices.h"

namespace {

const bool sInstalled = [] {
    KVFilterDialogServices::InstallIntoModule();
    return true;
}();

} // namespace
