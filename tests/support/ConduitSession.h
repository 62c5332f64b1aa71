#pragma once
// What tests of the image editor set up around a run: the filter's "Apply to" preference, and a
// conduit session waiting for the image as the conduit writes it.

#include <memory>
#include <string>

#include "platform/PropertyList.h"
#include "platform/RunningApplications.h"
#include "shared/KVPreferences.h"
#include "shared/KVSessionPrefs.h"

namespace kvtest {

inline void SetApplyTo(int mode)
{
    KVPreferences preferences;
    preferences.putInt("Apply to", mode);
    preferences.synchronize();
}

// -1 when none is stored.
inline int SessionState()
{
    KVSessionPrefs prefs;
    int state = -1;
    return prefs.getInt(KVSessionPrefs::kSessionState, state) == 0 ? state : -1;
}

// A conduit registered and processing the image with the preset, silently; at its end the
// conduit is gone and the session processed.
class ConduitSession {
public:
    explicit ConduitSession(const std::string& preset)
    {
        KVSessionPrefs prefs;
        prefs.putInt(KVSessionPrefs::kSessionState, KVSessionPrefs::kStateProcessing);
        prefs.putPropertyList(KVSessionPrefs::kShowPluginUI, plat::Plist::boolean(false));
        prefs.putPropertyList(KVSessionPrefs::kPresetName, plat::Plist::string(preset));
        prefs.synchronize();
        conduit_ = plat::RegisterRunningApplication({std::string(KVSessionPrefs::kDomain), "KVPalette", "", 0, ""});
    }
    ~ConduitSession()
    {
        conduit_.reset();
        KVSessionPrefs prefs;
        prefs.putInt(KVSessionPrefs::kSessionState, KVSessionPrefs::kStateProcessed);
        prefs.synchronize();
    }
    ConduitSession(const ConduitSession&) = delete;
    ConduitSession& operator=(const ConduitSession&) = delete;

private:
    std::unique_ptr<plat::ApplicationRegistration> conduit_;
};

} // namespace kvtest
