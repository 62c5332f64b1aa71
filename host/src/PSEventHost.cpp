/*
 * Registers the newest event host as the current one and answers its name and the one event ID it
 * knows.
 */
#include "host/PSEventHost.h"

#include <cstring>

PSEventHost* PSEventHost::sCurrentHost = nullptr;

PSEventHost::PSEventHost()
{
    sCurrentHost = this;
}

PSEventHost::~PSEventHost()
{
    // A newer host may have taken over, and its registration must survive this one's end.
    if (sCurrentHost == this)
        sCurrentHost = nullptr;
}

PSEventHost* PSEventHost::Current()
{
    return sCurrentHost;
}

std::string PSEventHost::HostName() const
{
    return kEventHostName;
}

DescriptorTypeID PSEventHost::GetDescriptorTypeID(const char* stringID) const
{
    return stringID && std::strcmp(stringID, "rasterizeLayer") == 0 ? kRasterizeLayerEventID : 0;
}
