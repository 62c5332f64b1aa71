/*
 * Reads the play mode and the preset name from the conduit's session. Each call opens the session
 * preferences anew, logs a failure and turns an exception into an ordinary answer. They differ in
 * what a failure means: the play mode falls back to the dialog, while the preset path reports a
 * code.
 */
#include "photoshop/KVConduitLaunch.h"

#include "hostbridge/KVConduitUtils.h"
#include "shared/KVSessionPrefs.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

namespace {

int Logged(int code)
{
    LUMAK_LOG_ERROR(code);
    return code;
}

} // namespace

int GetConduitPlayMode()
{
    try {
        KVSessionPrefs session;
        bool show = true;
        if (const int result = session.getBool(KVSessionPrefs::kShowPluginUI, show)) {
            // Called for the log alone; the code is dropped, since the caller gets the dialog
            // instead.
            Logged(result);
            return kKVConduitShowDialog;
        }
        return show ? kKVConduitShowDialog : kKVConduitApplySilently;
    } catch (...) {
        LumakErrors::LogEntry("GetConduitPlayMode> Exception! Returning default play mode\n");
        return kKVConduitShowDialog;
    }
}

int GetPresetFromConduit(std::string& path)
{
    try {
        KVSessionPrefs session;
        plat::Plist value;
        if (const int result = session.getString(KVSessionPrefs::kPresetName, value))
            return Logged(result);
        const std::string& text = value.stringValue();
        // The added one counts the terminator: with a capacity of 5000, a text of 4999 bytes fits
        // and one of 5000 does not.
        if (text.size() + 1 > KVConduitUtils::kPathCapacity)
            return Logged(kLumakErrOutOfMemory);
        path = text;
        return 0;
    } catch (...) {
        return Logged(kLumakErrUnexpected);
    }
}
