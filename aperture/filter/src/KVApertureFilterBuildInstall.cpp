// Compiled into the edit plug-in's filter bundle: its description installed when the module is
// loaded, before the host's first call.

#include "aperturefilter/KVApertureFilterBuild.h"

namespace {

const bool sInstalled = [] {
    KVFilterBuild::Install(KVApertureFilterBuild());
    return true;
}();

} // namespace
