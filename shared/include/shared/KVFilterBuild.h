#pragma once
// What the filter does differently in each of its builds (the image editor's filter and the edit
// plug-in's). Each bundle's own sources install their description when the module is loaded,
// before the host's first call; the shared libraries read it instead of asking the running host.
// Without an installation the edit plug-in's variants are described, but there is no run step.

#include "pluginapi/PIFilter.h"

struct KVFilterBuild {
    // When the dialog's timers run.
    enum class TimerRule {
        // In modal sessions only; the cursor timer is added a second time for them.
        ModalSessionsOnly,
        // Every loop when the host's application class is "NSApplication" itself, else modal
        // sessions only; the cursor timer is registered once.
        EveryLoopForPlainApplication,
    };

    const char* name;
    // The launch's run step (the build's RunMainDialog); null only without an installation.
    int (*runMainDialog)(void* runContext);
    // Sets `version` from the host (0 when nothing was read): 0, or the reader's failure code.
    int (*readHostVersion)(const FilterRecord* record, unsigned& version);
    // Above this host version the dialog installs its own menu bar and updates its menu items.
    unsigned lastHostVersionWithoutOwnMenuBar;
    // Whether the host's Preferences command ('pref') opens the filter's preferences.
    bool answersPreferencesCommand;
    TimerRule timers;
    // Whether the compositors add the merged layers above and below the target.
    bool addsSurroundingLayers;
    // Whether large buffers come from the host's buffer memory first.
    bool hostBufferMemoryFirst;

    // The description in force: the installed one, else the edit plug-in's.
    static const KVFilterBuild& Current();
    // `build` must outlive the module; installing again replaces it.
    static void Install(const KVFilterBuild& build);
};
