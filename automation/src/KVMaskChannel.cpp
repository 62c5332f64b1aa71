/*
 * Stores a mask in a new channel: the existing channel names are collected, the lowest free number
 * is picked against them, and the mask is written once the channel exists.
 */
#include "automation/KVMaskChannel.h"

#include <cstdio>
#include <set>

#include "hostbridge/LumakPSImageIO.h"
#include "hostbridge/PSActionsLayerCreation.h"
#include "hostbridge/PSActionsSelection.h"

namespace {

constexpr int kLastNumber = 999;

std::string MaskChannelName(int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "Kestrovane Mask %d", number);
    return name;
}

std::set<std::string> DocumentChannelNames()
{
    std::set<std::string> names;
    // Channel indexes start at 1, and the first one the host gives no name for ends the list.
    for (int index = 1;; ++index) {
        std::string name; // the host's name is appended to what the string holds
        if (GetChannelName(index, name) != 0)
            return names;
        names.insert(name);
    }
}

} // namespace

std::string FreeMaskChannelName()
{
    const std::set<std::string> taken = DocumentChannelNames();
    int number = 1;
    // With numbers 1 and 3 taken, this stops at 2.
    while (number < kLastNumber && taken.count(MaskChannelName(number)))
        ++number;
    return MaskChannelName(number);
}

void StoreMaskChannel(const LumakPSImageCache& mask)
{
    if (NewChannel(FreeMaskChannelName().c_str()) != 0)
        return;
    LumakPSImageIO::PutImageToPS(&mask, nullptr);
    SelectChannel("RGB");
}
