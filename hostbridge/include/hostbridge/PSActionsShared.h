#pragma once
// The host-scripting library: free functions that build action descriptors and references, play
// the host's events silently or read its properties. Every member answers 0, the host's 16-bit
// result sign-extended to 32 bits, or -1 for any other failure (a suite the host will not give,
// memory, a bad argument); none logs, none lets an exception out. Main thread only.
//
// Layer numbers: below 0 the target layer, 0 and 1 the background layer, any other number a
// layer identifier.
//
// Members are written in a throwing style inside PSActionsRun: each suite call goes through
// PSCheck, which throws the host's result; PSActionsRun turns that into the member's answer.

#include <cstdint>
#include <string>

#include "hostbridge/PIUSuites.h"
#include "pluginapi/PIActions.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "pluginapi/PITypes.h"

// ---- The shared operations. ----

// Appends one layer element (class 'Lyr ') by the layer-number rule.
int32_t PutLayerID(PIActionReference reference, int32_t layer);

// Puts NUL-terminated UTF-8 text under the key as a Unicode string.
int32_t PutUTF8String(PIActionDescriptor descriptor, DescriptorKeyID key, const char* text);

// Appends the UTF-8 form of the Unicode string under the key to `text`; on failure `text` is left
// as it was. A string of no characters appends nothing.
int32_t GetUTF8String(PIActionDescriptor descriptor, DescriptorKeyID key, std::string& text);

// Makes an alias of a file whose folder exists; the file itself may be missing. The caller
// disposes of the handle through the host's handle suite. -1 for a path without '/', -148 for a
// name that is not UTF-8, the folder's lookup failure unchanged.
int32_t CreateAliasFromPath(const char* path, Handle& alias);

// The absolute path the alias resolves to.
int32_t GetPathFromAlias(Handle alias, std::string& path);

// Appends the host application's name to `name`.
int32_t GetHostName(std::string& name);

// True when the host's name contains "Elements" (case-sensitive); false when it cannot be read.
bool isHostPhotoshopElements();

// The host's version as (major << 8) + (minor << 4) + fix, added so that a large minor or fix
// carries; 0 on failure.
int32_t GetHostVersion(uint32_t& version);

// Plays the host's script event on the script file at `path`.
int32_t RunJavaScript(const char* path);

// ---- Conventions the members share. ----

// The failure of one call: the value the member answers.
struct PSActionsFailure {
    int32_t result;
};

// Throws the host's non-zero result, sign-extended from 16 bits.
void PSCheck(OSErr result);
// Throws a non-zero result of the string suite, a 32-bit code, unchanged.
void PSCheckAS(ASErr result);
// Throws -1 when `ok` is false: a failure that is not the host's.
void PSRequire(bool ok);

namespace psactions_detail {
int32_t ResultOfCurrentException() noexcept;
}

// Runs a member's body: 0 when it returns, the failure's result when it throws PSActionsFailure,
// -1 for anything else (a suite that cannot be acquired, memory).
template <typename Body>
int32_t PSActionsRun(Body&& body) noexcept
{
    try {
        body();
        return 0;
    } catch (...) {
        return psactions_detail::ResultOfCurrentException();
    }
}

// Scoped descriptor, reference or list: made at once (make = true) or empty to receive one from
// the host; freed through its suite on every path out of the member.
template <typename Object, typename Suite, PIUSuite<Suite>& kSuite>
class PSAutoHolder {
public:
    explicit PSAutoHolder(bool make = true)
    {
        if (make)
            PSCheck(kSuite->Make(&object_));
    }
    ~PSAutoHolder() { reset(); }
    PSAutoHolder(const PSAutoHolder&) = delete;
    PSAutoHolder& operator=(const PSAutoHolder&) = delete;

    Object get() const { return object_; }
    operator Object() const { return object_; }
    // Where the host writes an object it hands over; what was held is freed first. The suite
    // that frees the object is acquired now, so that nothing the host hands over is left alive
    // by a suite the host refuses afterwards.
    Object* receive()
    {
        reset();
        kSuite.Table();
        return &object_;
    }

private:
    void reset() noexcept
    {
        if (object_ && kSuite.IsAcquired())
            kSuite->Free(object_);
        object_ = nullptr;
    }
    Object object_ = nullptr;
};

using Auto_Desc = PSAutoHolder<PIActionDescriptor, PSActionDescriptorProcs, sPSActionDescriptor>;
using Auto_Ref = PSAutoHolder<PIActionReference, PSActionReferenceProcs, sPSActionReference>;
using Auto_List = PSAutoHolder<PIActionList, PSActionListProcs, sPSActionList>;

// A Unicode string the host handed over, released on every path.
class PSAutoZString {
public:
    PSAutoZString() = default;
    ~PSAutoZString();
    PSAutoZString(const PSAutoZString&) = delete;
    PSAutoZString& operator=(const PSAutoZString&) = delete;

    ASZString get() const { return string_; }
    // As PSAutoHolder::receive: acquires the string suite first.
    ASZString* receive();

private:
    void reset() noexcept;
    ASZString string_ = nullptr;
};

// Reference elements, each one suite call that throws its failure.
// The target object of a class ('Ordn', 'Trgt').
void PSPutTarget(PIActionReference reference, DescriptorClassID classID);
// A property element: class 'Prpr' holding the key.
void PSPutPropertyElement(PIActionReference reference, DescriptorKeyID key);
// PutLayerID that throws its failure.
void PSPutLayer(PIActionReference reference, int32_t layer);
// The target layer ('Lyr ', 'Ordn', 'Trgt').
void PSPutTargetLayer(PIActionReference reference);


// Descriptor items, each one suite call that throws its failure.
void PSPutInteger(PIActionDescriptor descriptor, DescriptorKeyID key, int32_t value);
void PSPutUnitFloat(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorUnitID unit, double value);
void PSPutBoolean(PIActionDescriptor descriptor, DescriptorKeyID key, bool value);
void PSPutString(PIActionDescriptor descriptor, DescriptorKeyID key, const char* text);
void PSPutEnumerated(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorEnumTypeID type,
                     DescriptorEnumID value);
void PSPutObject(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorClassID classID,
                 PIActionDescriptor object);

// The type identifier of a string identifier ("hostVersion").
DescriptorTypeID PSStringID(const char* stringID);

// Plays the event silently (option 2); `descriptor` may be null for events without keys. The
// host's result descriptor is freed.
void PSPlay(DescriptorEventID event, PIActionDescriptor descriptor);

// Gets the referenced object's descriptor into `result`.
void PSGet(Auto_Desc& result, PIActionReference reference);

// Gets the property `key` of the object that `putContainer(reference)` appends, into `result`.
template <typename PutContainer>
void PSGetProperty(Auto_Desc& result, DescriptorKeyID key, PutContainer&& putContainer)
{
    Auto_Ref reference;
    PSPutPropertyElement(reference, key);
    putContainer(reference.get());
    PSGet(result, reference);
}

// Readers of a descriptor's key, throwing the host's failure.
int32_t PSGetInteger(PIActionDescriptor descriptor, DescriptorKeyID key);
// The host's boolean byte unchanged.
PIBoolean PSGetBoolean(PIActionDescriptor descriptor, DescriptorKeyID key);
bool PSHasKey(PIActionDescriptor descriptor, DescriptorKeyID key);
// GetUTF8String that throws its failure.
void PSGetUTF8String(PIActionDescriptor descriptor, DescriptorKeyID key, std::string& text);
