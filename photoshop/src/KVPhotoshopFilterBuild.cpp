/*
 * Describes the image editor's build in one constant that lasts as long as the program, so
 * references to it stay valid. Its function pointers lead DoMainDialog to this build's
 * RunMainDialog and to the version reading that asks the host through the record.
 */
#include "photoshop/KVPhotoshopFilterBuild.h"

#include "launch/LumakFilterPluginUtilities.h"
#include "launch/RunMainDialog.h"

const KVFilterBuild& KVPhotoshopFilterBuild()
{
    static constexpr KVFilterBuild kBuild{
        .name = "image editor",
        .runMainDialog = RunMainDialog,
        .readHostVersion = LumakFilterPluginUtilities::GetHostVersion,
        .lastHostVersionWithoutOwnMenuBar = 3071,
        .answersPreferencesCommand = true,
        .timers = KVFilterBuild::TimerRule::EveryLoopForPlainApplication,
        .addsSurroundingLayers = true,
        .hostBufferMemoryFirst = true,
    };
    return kBuild;
}
