/*
 * Describes the edit plug-in's filter in one constant record, which its bundle installs at load.
 */
#include "aperturefilter/KVApertureFilterBuild.h"

#include "launch/LumakFilterPluginUtilities.h"
#include "launch/RunMainDialog.h"

const KVFilterBuild& KVApertureFilterBuild()
{
    // Being constexpr, the record is complete before any dynamic initialisation, so the installer
    // can use it during loading.
    static constexpr KVFilterBuild kBuild{
        .name = "edit plug-in",
        .runMainDialog = RunMainDialog,
        .readHostVersion = LumakFilterPluginUtilities::GetBundleHostVersion,
        .lastHostVersionWithoutOwnMenuBar = 299,
        .answersPreferencesCommand = false,
        .timers = KVFilterBuild::TimerRule::ModalSessionsOnly,
        .addsSurroundingLayers = false,
        .hostBufferMemoryFirst = false,
    };
    return kBuild;
}
