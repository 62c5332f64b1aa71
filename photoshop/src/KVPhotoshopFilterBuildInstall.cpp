// Compiled into the image editor's filter bundle: its description installed when the module is
// loaded, before the host's first call.

#include "photoshop/KVPhotoshopFilterBuild.h"

namespace {

const bool sInstalled = [] {
    KVFilterBuild::Install(KVPhotoshopFilterBuild());
    return true;
}();

} // namespace
