#include "hostbridge/SuspendHistory.h"

#include "hostbridge/PIUSuites.h"
#include "hostbridge/PSActionsShared.h"
#include "pluginapi/PIDescriptorCodes.h"

namespace {

// Keeps the name and the reference only as long as the call needs them.
struct HistoryCall {
    ASZString name = nullptr;
    PIActionReference document = nullptr;

    ~HistoryCall()
    {
        try {
            if (document)
                sPSActionReference->Free(document);
            if (name)
                sASZString->Release(name);
        } catch (...) {
            // A string suite the host will not give leaves the name to the host.
        }
    }

    OSErr Run(int32_t (*callback)(void*), SuspendHistoryData* data)
    {
        if (OSErr error = sPSUIHooks->GetPluginName(gPluginRef, &name))
            return error;
        if (OSErr error = sPSActionReference->Make(&document))
            return error;
        if (OSErr error = sPSActionReference->PutEnumerated(document, kClassDocument, kEnumTypeOrdinal,
                                                            kEnumTarget))
            return error;
        return sPSActionControl->SuspendHistory(document, callback, data, name);
    }
};

} // namespace

int SuspendHistory(int32_t (*callback)(void*), SuspendHistoryData* data)
{
    try {
        HistoryCall call;
        if (OSErr error = call.Run(callback, data))
            data->result = error;
    } catch (unsigned hostError) {
        data->result = static_cast<int32_t>(hostError);
    } catch (...) {
        data->result = -1;
    }
    return data->result;
}
