/*
 * Turns property lists into bytes in two stages: small builders make the data of one property, and
 * EncodePipl frames each property's data with its header and padding.
 */
#include "PiplEncoding.h"

#include "platform/BigEndian.h"

namespace kvrez {

std::vector<uint8_t> EncodePipl(const PiplList& list)
{
    std::vector<uint8_t> out;
    plat::AppendBigEndian32(out, list.version);
    // A declared count wins over the real one, even when they disagree.
    plat::AppendBigEndian32(out, list.declaredCount.value_or(
                                     static_cast<uint32_t>(list.properties.size())));
    for (const PiplProperty& property : list.properties) {
        plat::AppendBigEndian32(out, property.vendor);
        plat::AppendBigEndian32(out, property.key);
        plat::AppendBigEndian32(out, property.id);
        plat::AppendBigEndian32(out, property.declaredLength.value_or(
                                         static_cast<uint32_t>(property.data.size())));
        out.insert(out.end(), property.data.begin(), property.data.end());
        // Five bytes of data get (4 - 1) % 4 = 3 zeros; eight get (4 - 0) % 4 = 0, where the outer
        // remainder prevents four needless ones. The length written above leaves the padding out.
        out.resize(out.size() + (4 - property.data.size() % 4) % 4, 0);
    }
    return out;
}

std::vector<uint8_t> ShortStringData(std::string_view text)
{
    // The braces make a vector of one element, the length byte, not a vector of that many bytes. A
    // text of 256 bytes would wrap to 0.
    std::vector<uint8_t> data{static_cast<uint8_t>(text.size())};
    data.insert(data.end(), text.begin(), text.end());
    return data;
}

std::vector<uint8_t> CodeData(plat::ResType code)
{
    std::vector<uint8_t> data;
    plat::AppendBigEndian32(data, code);
    return data;
}

std::vector<uint8_t> EventData(const PiplEvent& event)
{
    std::vector<uint8_t> data;
    plat::AppendBigEndian32(data, event.version);
    plat::AppendBigEndian32(data, event.classID);
    plat::AppendBigEndian32(data, event.eventID);
    plat::AppendBigEndian16(data, static_cast<uint16_t>(event.terminologyID));
    data.insert(data.end(), event.scope.begin(), event.scope.end());
    data.push_back(0);
    return data;
}

} // namespace kvrez
