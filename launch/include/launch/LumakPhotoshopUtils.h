#pragma once
// Host utilities of the filter: who the host is, hiding its windows behind the filter's dialog
// and bringing them back, and the preset path a recorded action may carry under 'Path'.

#include <cstdint>
#include <list>
#include <string>

#include "platform/HostApplication.h"
#include "pluginapi/PIActions.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "pluginapi/PIFilter.h"
#include "pluginapi/SPBasic.h"

// The host version below which the host's windows are left alone.
inline constexpr unsigned kLumakHideWindowsMinHostVersion = 0xC00;
inline constexpr uint32_t kLumakElementsSignature = PIFourCC("8ELE");
inline constexpr int kLumakHostElements = 3;
inline constexpr int kLumakHostStandard = 1;
// Longest 'Path' text and file path taken, terminator included.
inline constexpr size_t kLumakMaxPresetPath = 1024;

// What a descriptor's 'Path' gave.
enum class LumakRecordedPath {
    None,    // no descriptor, no 'Path', or a text that names no file
    Found,   // the path was appended
    Refused, // a 'Path' that cannot be read whole (too long): the run must not go on (logged)
};

class LumakPhotoshopUtils {
public:
    // Both NUL-terminated ASCII texts compared: 0 when equal, else negative or positive.
    static int16_t compareStrings(const unsigned char* a, const unsigned char* b);

    // The process's creator signature as a length-prefixed text (4, then the characters, most
    // significant first) and 4; an empty text and 0 when it cannot be read. `name`, when given,
    // only becomes an empty text.
    static int getProcessName(unsigned char* signature, unsigned char* name);

    // kLumakHostElements for the '8ELE' host, else kLumakHostStandard.
    static int getHostType();

    // Hides the host's visible windows (the main window last) or brings the hidden ones back in
    // their old stacking order. Nothing for the '8ELE' host or a host version below 0xC00.
    static void showHideHostWindows(bool show, unsigned hostVersion);

    // Appends the file path recorded under 'Path' to `out`. A text of kLumakMaxPresetPath bytes
    // or more is refused rather than cut: its prefix could name another preset.
    static LumakRecordedPath GetPresetPath(PIActionDescriptor descriptor, std::string& out);
    // GetPresetPath on the descriptor the record's descriptor parameters carry.
    static LumakRecordedPath GetPresetPathFilter(FilterRecord* record, std::string& out);
    // GetPresetPath on the descriptor of the message's action parameters.
    static LumakRecordedPath GetPresetPathActionsPluginMessage(PSActionsPlugInMessage* message,
                                                               std::string& out);

    // The file path a 'Path' text names: a file URL or a plain path, percent escapes decoded;
    // false for another scheme, a bad escape, an empty path or one of kLumakMaxPresetPath bytes
    // or more.
    static bool PresetPathFromURLText(const std::string& text, std::string& path);

    // Host windows hidden by showHideHostWindows, front first; 0 stands for no main window.
    static std::list<plat::HostWindowID> sClosedHostNSWindows;

private:
    static void hideHostWindows(plat::HostWindows& windows);
    static void showHostWindows(plat::HostWindows& windows);
};
