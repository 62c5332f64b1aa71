// The test host's reference suite: references of any number of elements of every form, kept in
// the order put. The Get procedures read the first element, the one the reference names.

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "SuiteCall.h"
#include "hosttest/TestHost.h"
#include "pluginapi/PIDescriptorCodes.h"

namespace kvtest {
namespace {

// Common path of the members that work on an existing reference, apart from GetContainer. The
// pointer is checked against the live set before it is dereferenced, and `body` runs only for a
// live one.
template <typename Body>
OSErr OnReference(const char* call, PIActionReference reference, Body body)
{
    return SuiteCall(call, [&](TestHost& host) {
        if (!IsLive(host, host.liveReferences, reference, "reference"))
            return kSuiteFailed;
        return body(*reference);
    });
}

// Adds at the back, so the element put first stays the one that the getters read.
OSErr Append(const char* call, PIActionReference reference, ActionReferenceElement element)
{
    return OnReference(call, reference, [&](PIActionReferenceRecord& record) {
        record.elements.push_back(std::move(element));
        return kSuiteOK;
    });
}

// Reads from the first element when it has the form (any form when `form` is 0).
template <typename Read>
OSErr ReadFirst(const char* call, PIActionReference reference, DescriptorFormID form, Read read)
{
    return OnReference(call, reference, [&](PIActionReferenceRecord& record) -> OSErr {
        // A reference fresh from Make has no elements, and every getter fails on it.
        if (record.elements.empty())
            return kSuiteFailed;
        const ActionReferenceElement& first = record.elements.front();
        // Later elements are not searched: with a name first and an index second, GetIndex fails
        // although an index is present.
        if (form != 0 && first.form != form)
            return kSuiteFailed;
        return read(first) ? kSuiteOK : kSuiteFailed;
    });
}

// Index, identifier, offset and property key share the one `value` field; the form check in
// ReadFirst is what keeps an index from being read as an identifier. T gives the number back in
// the caller's type.
template <typename T>
OSErr ReadValue(const char* call, PIActionReference reference, DescriptorFormID form, T* out)
{
    return ReadFirst(call, reference, form, [&](const ActionReferenceElement& element) {
        if (!out)
            return false;
        *out = static_cast<T>(element.value);
        return true;
    });
}

OSErr Make(PIActionReference* reference)
{
    return SuiteCall("Reference.Make", [&](TestHost& host) {
        // Logged as a misuse, while a null out-parameter of a getter only fails.
        if (!reference) {
            host.Misuse("Reference.Make without an out-parameter");
            return kSuiteFailed;
        }
        *reference = new PIActionReferenceRecord;
        host.Adopt(host.liveReferences, *reference);
        return kSuiteOK;
    });
}

// Like the list's Free, this does not pass through SuiteCall. The pointer leaves the live set
// before the delete, so freeing it again is logged as a misuse and fails.
OSErr Free(PIActionReference reference)
{
    TestHost& host = TestHost::Current();
    if (!host.Release(host.liveReferences, reference, "reference"))
        return kSuiteFailed;
    delete reference;
    return kSuiteOK;
}

// The braces in the Put members fill, in order: desired class, form, value, enum type and name.
// Fields that a form does not use are 0 or empty.
OSErr PutIndex(PIActionReference reference, DescriptorClassID desiredClass, uint32_t index)
{
    return Append("Reference.PutIndex", reference, {desiredClass, kFormIndex, index, 0, {}});
}

OSErr PutIdentifier(PIActionReference reference, DescriptorClassID desiredClass, uint32_t identifier)
{
    return Append("Reference.PutIdentifier", reference, {desiredClass, kFormIdentifier, identifier, 0, {}});
}

// Stored unsigned, so -1 is kept as 0xFFFFFFFF; GetOffset casts it back to int32_t and returns -1.
OSErr PutOffset(PIActionReference reference, DescriptorClassID desiredClass, int32_t offset)
{
    return Append("Reference.PutOffset", reference,
                  {desiredClass, kFormOffset, static_cast<uint32_t>(offset), 0, {}});
}

// To ask for a property with Get, put it before the elements that name its owner:
// TestHost::AnswerGet takes the key for its scripts from the first element only.
OSErr PutProperty(PIActionReference reference, DescriptorClassID desiredClass, DescriptorKeyID key)
{
    return Append("Reference.PutProperty", reference, {desiredClass, kFormProperty, key, 0, {}});
}

// The element holds the value ahead of the type, the reverse of the parameter order. Both are
// 32-bit style codes, so swapping them by mistake may well go unnoticed by the compiler.
OSErr PutEnumerated(PIActionReference reference, DescriptorClassID desiredClass, DescriptorEnumTypeID type,
                    DescriptorEnumID value)
{
    return Append("Reference.PutEnumerated", reference, {desiredClass, kFormEnumerated, value, type, {}});
}

// The desired class says everything here, so the value stays 0.
OSErr PutClass(PIActionReference reference, DescriptorClassID desiredClass)
{
    return Append("Reference.PutClass", reference, {desiredClass, kFormClass, 0, 0, {}});
}

OSErr PutName(PIActionReference reference, DescriptorClassID desiredClass, const char* name)
{
    // Tested before the element is built from the pointer. This also puts it ahead of SuiteCall
    // and of the check on the reference, so a null name is reported whatever the reference is.
    if (!name) {
        TestHost::Current().Misuse("Reference.PutName of a null name");
        return kSuiteFailed;
    }
    return Append("Reference.PutName", reference, {desiredClass, kFormName, 0, 0, name});
}

OSErr GetIndex(PIActionReference reference, uint32_t* index)
{
    return ReadValue("Reference.GetIndex", reference, kFormIndex, index);
}

OSErr GetIdentifier(PIActionReference reference, uint32_t* identifier)
{
    return ReadValue("Reference.GetIdentifier", reference, kFormIdentifier, identifier);
}

OSErr GetOffset(PIActionReference reference, int32_t* offset)
{
    return ReadValue("Reference.GetOffset", reference, kFormOffset, offset);
}

OSErr GetProperty(PIActionReference reference, DescriptorKeyID* key)
{
    return ReadValue("Reference.GetProperty", reference, kFormProperty, key);
}

OSErr GetEnumerated(PIActionReference reference, DescriptorEnumTypeID* type, DescriptorEnumID* value)
{
    return ReadFirst("Reference.GetEnumerated", reference, kFormEnumerated,
                     [&](const ActionReferenceElement& element) {
                         // Both out-parameters are required; if either is null, neither is
                         // written.
                         if (!type || !value)
                             return false;
                         *type = element.enumType;
                         *value = element.value;
                         return true;
                     });
}

// Form 0 accepts any first element, since each one carries a desired class.
OSErr GetDesiredClass(PIActionReference reference, DescriptorClassID* desiredClass)
{
    return ReadFirst("Reference.GetDesiredClass", reference, 0, [&](const ActionReferenceElement& element) {
        if (!desiredClass)
            return false;
        *desiredClass = element.desiredClass;
        return true;
    });
}

// Tells the caller which getter will work: after kFormName, for instance, GetName succeeds and
// GetIndex fails.
OSErr GetForm(PIActionReference reference, DescriptorFormID* form)
{
    return ReadFirst("Reference.GetForm", reference, 0, [&](const ActionReferenceElement& element) {
        if (!form)
            return false;
        *form = element.form;
        return true;
    });
}

// A new reference of the elements after the first; fails when there are none.
OSErr GetContainer(PIActionReference reference, PIActionReference* container)
{
    return SuiteCall("Reference.GetContainer", [&](TestHost& host) {
        // The live check has to stay first, because the size test dereferences the pointer.
        // Walking outwards from elements A, B, C gives B, C, then C, and then fails, which is how
        // a caller's loop ends.
        if (!IsLive(host, host.liveReferences, reference, "reference") || !container ||
            reference->elements.size() < 2)
            return kSuiteFailed;
        auto* made = new PIActionReferenceRecord;
        // Copies the elements, so the container and the original can be freed in either order.
        made->elements.assign(std::next(reference->elements.begin()), reference->elements.end());
        *container = made;
        // Each container is a separate live object that the caller must free, including those made
        // along a walk.
        host.Adopt(host.liveReferences, made);
        return kSuiteOK;
    });
}

OSErr GetName(PIActionReference reference, char* buffer, uint32_t size)
{
    return ReadFirst("Reference.GetName", reference, kFormName, [&](const ActionReferenceElement& element) {
        // Refusing size 0 keeps size - 1 below from wrapping round to a huge length.
        if (!buffer || size == 0)
            return false;
        // Leaves one byte for the terminator. "Background" with a size of 8 is cut to "Backgro",
        // and the call still succeeds.
        const size_t length = std::min<size_t>(element.name.size(), size - 1);
        std::memcpy(buffer, element.name.data(), length);
        buffer[length] = '\0';
        return true;
    });
}

// Counts bytes without the terminator: "Background" reports 10 and needs a buffer of 11.
OSErr GetNameLength(PIActionReference reference, uint32_t* length)
{
    return ReadFirst("Reference.GetNameLength", reference, kFormName,
                     [&](const ActionReferenceElement& element) {
                         if (!length)
                             return false;
                         *length = static_cast<uint32_t>(element.name.size());
                         return true;
                     });
}

} // namespace

// PutName stands last because designated initializers must follow the declaration order of
// PSActionReferenceProcs.
const PSActionReferenceProcs gTestReferenceSuite = {
    .Make = Make,
    .Free = Free,
    .PutIndex = PutIndex,
    .PutIdentifier = PutIdentifier,
    .PutOffset = PutOffset,
    .PutProperty = PutProperty,
    .PutEnumerated = PutEnumerated,
    .PutClass = PutClass,
    .GetIndex = GetIndex,
    .GetIdentifier = GetIdentifier,
    .GetOffset = GetOffset,
    .GetProperty = GetProperty,
    .GetEnumerated = GetEnumerated,
    .GetDesiredClass = GetDesiredClass,
    .GetForm = GetForm,
    .GetContainer = GetContainer,
    .GetName = GetName,
    .GetNameLength = GetNameLength,
    .PutName = PutName,
};

} // namespace kvtest
