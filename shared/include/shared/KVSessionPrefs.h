#pragma once
// The conduit session domain, shared by the catalogue conduit program and the plug-ins of the
// image editor for one edit. Readers construct a fresh store for each group of reads; writers
// end each group with synchronize().

#include <string_view>

#include "shared/LumakPreferences.h"

class KVSessionPrefs : public LumakPreferences {
public:
    // The domain's name, which is also the conduit program's bundle identifier.
    static constexpr std::string_view kDomain = "com.lumakworks.conduit.Kestrovane2.lightroom";

    static constexpr const char* kShowPluginUI = "ShowPluginUI";
    static constexpr const char* kPresetName = "PresetName";
    static constexpr const char* kSmartObjectFilePath = "SmartObjectFilePath";
    static constexpr const char* kSessionState = "SessionState";
    static constexpr const char* kUsePreset = "UsePreset";
    static constexpr const char* kPaletteModelPrefix = "KVPaletteModel.";

    // Values of "SessionState".
    static constexpr int kStateSettings = 0;
    static constexpr int kStateProcessing = 1;
    static constexpr int kStateProcessed = 3;
    static constexpr int kStateCancelled = 4;

    KVSessionPrefs();
    ~KVSessionPrefs() override;
};
