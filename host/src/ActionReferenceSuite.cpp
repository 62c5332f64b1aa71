/*
 * Lets plug-ins build a reference record and read it back through plain C procedures. Make
 * allocates the record, the Put procedures write its class, form and value, the Get procedures
 * read those fields, and Free must come last. Index, identifier, offset and property key share the
 * one value field, so a later Put replaces an earlier one and the record does not tell which of
 * the four was stored. Access to the fields goes through WithReference, which refuses a null
 * record and keeps exceptions from reaching the plug-in. Requests for forms, containers and names
 * are answered with failure.
 */
#include <utility>

#include "ActionGuard.h"
#include "host/ActionDescriptor.h"
#include "host/ActionSuites.h"

namespace _ActionReference {
namespace {

// Runs `body` on the record; 1 for a null reference.
template <typename Body>
OSErr WithReference(PIActionReference reference, Body body)
{
    // The result of `body` becomes the procedure's answer, so a body reports its own failures,
    // such as a null output pointer, by returning kActionFailed.
    return ActionGuard([&]() -> OSErr {
        if (!reference)
            return kActionFailed;
        return body(*reference);
    });
}

// Sets the class and the value and leaves the form.
OSErr PutClassAndValue(PIActionReference reference, DescriptorClassID desiredClass, uint32_t value)
{
    return WithReference(reference, [&](PIActionReferenceRecord& record) {
        // Because the form stays, PutEnumerated with type T followed by PutIndex with 3 leaves a
        // record for which GetEnumerated answers T and 3.
        record.desiredClass = desiredClass;
        record.value = value;
        return noErr;
    });
}

// Reads one field of the record into *out.
template <typename T>
OSErr GetField(PIActionReference reference, T* out, uint32_t PIActionReferenceRecord::*field)
{
    // The member pointer picks the field, and T is deduced from the output pointer. The cast turns
    // the unsigned field into the caller's type, which matters for signed offsets. Nothing is
    // written when either pointer is null.
    return WithReference(reference, [&](const PIActionReferenceRecord& record) -> OSErr {
        if (!out)
            return kActionFailed;
        *out = static_cast<T>(record.*field);
        return noErr;
    });
}

OSErr Make(PIActionReference* reference)
{
    // The record is owned by the plug-in and given back through Free. If the allocation throws,
    // the barrier answers and *reference is not changed.
    return ActionGuard([&]() -> OSErr {
        if (!reference)
            return kActionFailed;
        *reference = new PIActionReferenceRecord;
        return noErr;
    });
}

OSErr Free(PIActionReference reference)
{
    // A null reference is an error here, whereas the list suite's Free accepts a null list.
    if (!reference)
        return kActionFailed;
    delete reference;
    return noErr;
}

OSErr PutIndex(PIActionReference reference, DescriptorClassID desiredClass, uint32_t index)
{
    return PutClassAndValue(reference, desiredClass, index);
}

OSErr PutIdentifier(PIActionReference reference, DescriptorClassID desiredClass, uint32_t identifier)
{
    return PutClassAndValue(reference, desiredClass, identifier);
}

OSErr PutOffset(PIActionReference reference, DescriptorClassID desiredClass, int32_t offset)
{
    // A negative offset is stored as its unsigned pattern: -1 becomes 4294967295, and GetOffset
    // casts it back to -1.
    return PutClassAndValue(reference, desiredClass, static_cast<uint32_t>(offset));
}

OSErr PutProperty(PIActionReference reference, DescriptorClassID desiredClass, DescriptorKeyID key)
{
    return PutClassAndValue(reference, desiredClass, key);
}

OSErr PutEnumerated(PIActionReference reference, DescriptorClassID desiredClass, DescriptorEnumTypeID type,
                    DescriptorEnumID value)
{
    return WithReference(reference, [&](PIActionReferenceRecord& record) {
        // The whole record is assigned, unlike in the other Put procedures: class, form and value
        // are set and the remaining member is reset to its empty value.
        record = {desiredClass, type, value, {}};
        return noErr;
    });
}

OSErr PutClass(PIActionReference reference, DescriptorClassID desiredClass)
{
    // Form and value are kept, so a value stored earlier can still be read after the class
    // changes.
    return WithReference(reference, [&](PIActionReferenceRecord& record) {
        record.desiredClass = desiredClass;
        return noErr;
    });
}

OSErr GetIndex(PIActionReference reference, uint32_t* index)
{
    // There is no check of what kind of value was put: after PutIdentifier with 7, GetIndex
    // answers 7 as well.
    return GetField(reference, index, &PIActionReferenceRecord::value);
}

OSErr GetIdentifier(PIActionReference reference, uint32_t* identifier)
{
    return GetField(reference, identifier, &PIActionReferenceRecord::value);
}

OSErr GetOffset(PIActionReference reference, int32_t* offset)
{
    // T is int32_t here, which is what brings the sign back.
    return GetField(reference, offset, &PIActionReferenceRecord::value);
}

OSErr GetProperty(PIActionReference reference, DescriptorKeyID* key)
{
    return GetField(reference, key, &PIActionReferenceRecord::value);
}

OSErr GetEnumerated(PIActionReference reference, DescriptorEnumTypeID* type, DescriptorEnumID* value)
{
    return WithReference(reference, [&](const PIActionReferenceRecord& record) -> OSErr {
        // Both pointers are tested before either is written, so a failed call never leaves half an
        // answer.
        if (!type || !value)
            return kActionFailed;
        *type = record.form;
        *value = record.value;
        return noErr;
    });
}

OSErr GetDesiredClass(PIActionReference reference, DescriptorClassID* desiredClass)
{
    return GetField(reference, desiredClass, &PIActionReferenceRecord::desiredClass);
}

// ---- Not offered: forms, containers and names ----

OSErr GetForm(PIActionReference, DescriptorFormID*) { return kActionFailed; }
OSErr GetContainer(PIActionReference, PIActionReference*) { return kActionFailed; }
OSErr GetName(PIActionReference, char*, uint32_t) { return kActionFailed; }
OSErr GetNameLength(PIActionReference, uint32_t*) { return kActionFailed; }
OSErr PutName(PIActionReference, DescriptorClassID, const char*) { return kActionFailed; }

} // namespace
} // namespace _ActionReference

// As these are designated initializers, their order has to match the members of
// PSActionReferenceProcs.
const PSActionReferenceProcs gPSActionReferenceSuite = {
    .Make = _ActionReference::Make,
    .Free = _ActionReference::Free,
    .PutIndex = _ActionReference::PutIndex,
    .PutIdentifier = _ActionReference::PutIdentifier,
    .PutOffset = _ActionReference::PutOffset,
    .PutProperty = _ActionReference::PutProperty,
    .PutEnumerated = _ActionReference::PutEnumerated,
    .PutClass = _ActionReference::PutClass,
    .GetIndex = _ActionReference::GetIndex,
    .GetIdentifier = _ActionReference::GetIdentifier,
    .GetOffset = _ActionReference::GetOffset,
    .GetProperty = _ActionReference::GetProperty,
    .GetEnumerated = _ActionReference::GetEnumerated,
    .GetDesiredClass = _ActionReference::GetDesiredClass,
    .GetForm = _ActionReference::GetForm,
    .GetContainer = _ActionReference::GetContainer,
    .GetName = _ActionReference::GetName,
    .GetNameLength = _ActionReference::GetNameLength,
    .PutName = _ActionReference::PutName,
};
