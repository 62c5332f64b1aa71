#pragma once
// Request-building steps that several families of the host-scripting library share, in the
// throwing style of PSActionsShared.h: each throws the failure that its member answers.

#include <cstdint>
#include <string>

#include "hostbridge/PIUSuites.h"
#include "hostbridge/PSActionsShared.h"
#include "pluginapi/PIDescriptorCodes.h"

// Throws the non-zero result of another member (or of a shared operation) unchanged.
void PSCheckMember(int32_t result);

// Puts a reference of the elements that `putElements(reference)` appends under the key.
template <typename PutElements>
void PSPutReferenceKey(PIActionDescriptor descriptor, DescriptorKeyID key, PutElements&& putElements)
{
    Auto_Ref reference;
    putElements(reference.get());
    PSCheck(sPSActionDescriptor->PutReference(descriptor, key, reference));
}

// Plays `event` silently with 'null' = the reference that `putElements(reference)` builds.
template <typename PutElements>
void PSPlayOnReference(DescriptorEventID event, PutElements&& putElements)
{
    Auto_Ref reference;
    putElements(reference.get());
    Auto_Desc descriptor;
    PSCheck(sPSActionDescriptor->PutReference(descriptor, kKeyNull, reference));
    PSPlay(event, descriptor);
}

// The string under the key read into a 256-byte buffer: at most 255 characters.
std::string PSGetShortString(PIActionDescriptor descriptor, DescriptorKeyID key);

// An alias handle disposed of through the host's handle suite when the holder goes.
class Auto_Alias {
public:
    Auto_Alias() = default;
    ~Auto_Alias();
    Auto_Alias(const Auto_Alias&) = delete;
    Auto_Alias& operator=(const Auto_Alias&) = delete;

    Handle get() const { return alias_; }
    // Where an alias is written; the handle suite is held first, so that no alias is received that
    // could not be disposed of (throws when the host refuses it).
    Handle& receive()
    {
        sPSHandle.Table();
        return alias_;
    }

private:
    Handle alias_ = nullptr;
};

// An alias of `path` made through CreateAliasFromPath, which throws its failure.
void PSMakeAlias(Auto_Alias& alias, const char* path);
