/*
 * Turns result codes into exceptions, host strings into std::string and file paths into alias
 * handles that are released with their owner.
 */
#include "hostbridge/PSActionsRequests.h"

#include <array>

#include "platform/Handle.h"

void PSCheckMember(int32_t result)
{
    if (result != 0)
        throw PSActionsFailure{result};
}

std::string PSGetShortString(PIActionDescriptor descriptor, DescriptorKeyID key)
{
    std::array<char, 256> buffer{};
    PSCheck(sPSActionDescriptor->GetString(descriptor, key, buffer.data(), buffer.size()));
    // The last byte is forced to zero, so the text ends inside the buffer, at 255 bytes or fewer.
    buffer.back() = '\0';
    return buffer.data();
}

Auto_Alias::~Auto_Alias()
{
    if (!alias_)
        return;
    try {
        sPSHandle->Dispose(alias_);
    } catch (...) {
        // Handles are one type per process: without the host's suite it goes back directly.
        plat::DisposeHandle(alias_);
    }
}

void PSMakeAlias(Auto_Alias& alias, const char* path)
{
    PSCheckMember(CreateAliasFromPath(path, alias.receive()));
}
