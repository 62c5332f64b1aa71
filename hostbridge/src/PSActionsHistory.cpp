/*
 * Manages snapshots, history states and the application's history options. Snapshot and state
 * calls build a reference by name, offset or position and play select, delete or clear on it.
 * Option calls go through SetHistoryOption and GetHistoryOptions, which address the same options
 * object of the application. DeletePreviousHistory combines both kinds, changing an option for the
 * length of one deletion.
 */
#include "hostbridge/PSActionsHistory.h"

#include "hostbridge/PSActionsLayerProperties.h"
#include "hostbridge/PSActionsRequests.h"
#include "pluginapi/PIDescriptorCodes.h"

namespace {

// Counts the generated snapshot names of this module; never reset.
int32_t sSnapshotCounter = 0;

void PutCurrentState(PIActionReference reference)
{
    PSCheck(sPSActionReference->PutProperty(reference, kClassHistoryState, kKeyCurrentHistoryState));
}

void PutSnapshotByName(PIActionReference reference, const char* name)
{
    // Checked while the reference is being built, so a null name ends the call before any event is
    // played.
    PSRequire(name != nullptr);
    PSCheck(sPSActionReference->PutName(reference, kClassSnapshot, name));
}

void PutHistoryOptions(PIActionReference reference)
{
    // The property goes in before the object that owns it, as host references run from the most
    // specific element to its container.
    PSPutPropertyElement(reference, kKeyHistoryPreferences);
    PSPutTarget(reference, kClassApplication);
}

// The keys of a full-document snapshot before its name.
void PutSnapshotSource(PIActionDescriptor descriptor)
{
    // The make event reads these keys as: make a snapshot, from the current history state, using
    // the full document.
    Auto_Ref snapshot;
    PSCheck(sPSActionReference->PutClass(snapshot, kClassSnapshot));
    PSCheck(sPSActionDescriptor->PutReference(descriptor, kKeyNull, snapshot));
    Auto_Ref from;
    PutCurrentState(from);
    PSCheck(sPSActionDescriptor->PutReference(descriptor, kKeyFrom, from));
    PSCheck(sPSActionDescriptor->PutEnumerated(descriptor, kKeyUsing, kEnumTypeHistoryState,
                                               kEnumFullDocument));
}

void PutSnapshotName(PIActionDescriptor descriptor, const char* name)
{
    PSCheck(sPSActionDescriptor->PutString(descriptor, kKeyName, name));
}

// Sets the one option that `putOption` puts into the application's history options.
template <typename PutOption>
void SetHistoryOption(PutOption&& putOption)
{
    Auto_Desc descriptor;
    {
        Auto_Ref reference;
        PutHistoryOptions(reference);
        PSCheck(sPSActionDescriptor->PutReference(descriptor, kKeyNull, reference));
    }
    // The options object carries just the caller's one option, so no other setting has to be read
    // first and written back.
    Auto_Desc options;
    putOption(options.get());
    PSCheck(sPSActionDescriptor->PutObject(descriptor, kKeyTo, kClassHistoryPreferences, options));
    PSPlay(kEventSet, descriptor);
}

// The application's history options object, read into `options`.
void GetHistoryOptions(Auto_Desc& options)
{
    Auto_Desc result(false);
    Auto_Ref reference;
    PutHistoryOptions(reference);
    PSGet(result, reference);
    DescriptorClassID classID = 0;
    // The answer wraps the options in an object under the preferences key, so the single settings
    // are read from options and not from result.
    PSCheck(sPSActionDescriptor->GetObject(result, kKeyHistoryPreferences, &classID, options.receive()));
}

} // namespace

int32_t CreateSnapshot(const char* name)
{
    return PSActionsRun([&] {
        PSRequire(name != nullptr);
        Auto_Desc descriptor;
        PutSnapshotSource(descriptor);
        PutSnapshotName(descriptor, name);
        PSPlay(kEventMake, descriptor);
    });
}

int32_t CreateSnapshot(std::string& name)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PutSnapshotSource(descriptor);
        // The first call yields "__pt_0__" and the next "__pt_1__". The number is advanced before
        // the play, so a name is not reused after a failed attempt.
        const std::string generated = "__pt_" + std::to_string(sSnapshotCounter) + "__";
        // Wraps like the 32-bit counter it is, never overflows.
        sSnapshotCounter = static_cast<int32_t>(static_cast<uint32_t>(sSnapshotCounter) + 1u);
        PutSnapshotName(descriptor, generated.c_str());
        // The caller's string is overwritten whatever it held, and this happens before the play. A
        // nonzero result can therefore come with a name for which no snapshot exists.
        name = generated;
        PSPlay(kEventMake, descriptor);
    });
}

int32_t SelectSnapshot(const char* name)
{
    return PSActionsRun([&] {
        PSPlayOnReference(kEventSelect, [&](PIActionReference reference) { PutSnapshotByName(reference, name); });
    });
}

int32_t DeleteSnapshot(const char* name)
{
    return PSActionsRun([&] {
        PSPlayOnReference(kEventDelete, [&](PIActionReference reference) { PutSnapshotByName(reference, name); });
    });
}

int32_t ClearHistory()
{
    return PSActionsRun([] {
        PSPlayOnReference(kEventClear, [](PIActionReference reference) {
            PSPutPropertyElement(reference, kKeyHistoryStates);
            PSPutTarget(reference, kClassDocument);
        });
    });
}

int32_t SelectHistory(int offset)
{
    return PSActionsRun([&] {
        PSPlayOnReference(kEventSelect, [&](PIActionReference reference) {
            // The offset counts from the current state: -1 selects the state before it and 1 the
            // one after.
            PSCheck(sPSActionReference->PutOffset(reference, kClassHistoryState, offset));
        });
    });
}

int32_t DeleteLastHistory(int layer)
{
    return PSActionsRun([&] {
        // Deleting the current state can change which layer is targeted, so the given layer is
        // selected again afterwards.
        PSPlayOnReference(kEventDelete, PutCurrentState);
        SetTargetLayerID(layer, true); // the deletion is what is reported
    });
}

int32_t SetMaxHistory(int count)
{
    return PSActionsRun([&] {
        SetHistoryOption([&](PIActionDescriptor options) {
            PSCheck(sPSActionDescriptor->PutInteger(options, kKeyMaximumStates, count));
        });
    });
}

int32_t GetMaxHistory(int& count)
{
    count = 0;
    return PSActionsRun([&] {
        Auto_Desc options(false);
        GetHistoryOptions(options);
        count = PSGetInteger(options, kKeyMaximumStates);
    });
}

int32_t SetNonLinearHistoryEnabled(unsigned char enabled)
{
    return PSActionsRun([&] {
        SetHistoryOption([&](PIActionDescriptor options) {
            // Any nonzero byte counts as enabled.
            PSCheck(sPSActionDescriptor->PutBoolean(options, kKeyNonLinear, enabled != 0));
        });
    });
}

int32_t GetNonLinearHistoryEnabled(unsigned char& enabled)
{
    return PSActionsRun([&] {
        Auto_Desc options(false);
        GetHistoryOptions(options);
        enabled = PSGetBoolean(options, kKeyNonLinear);
    });
}

int32_t DeletePreviousHistory()
{
    unsigned char wasEnabled = 1;
    // If the setting cannot be read, the call ends before anything is changed, since there would
    // be no known value to restore.
    if (const int32_t result = GetNonLinearHistoryEnabled(wasEnabled); result != 0)
        return result;
    const int32_t result = PSActionsRun([&] {
        // With linear history, deleting an earlier state also removes the states after it.
        // Non-linear history is switched on first so that just the previous state goes.
        if (!wasEnabled)
            PSCheckMember(SetNonLinearHistoryEnabled(1));
        PSPlayOnReference(kEventDelete, [](PIActionReference reference) {
            PSCheck(sPSActionReference->PutEnumerated(reference, kClassHistoryState, kEnumTypeOrdinal,
                                                      kEnumPrevious));
        });
    });
    // Runs even when the deletion failed, so the user's setting is put back. Its own result is
    // ignored and the deletion's result is the one returned.
    if (!wasEnabled)
        SetNonLinearHistoryEnabled(0);
    return result;
}
