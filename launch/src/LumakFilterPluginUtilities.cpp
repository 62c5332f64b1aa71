/*
 * Reads host properties and turns the host's version into a single number. GetHostVersion asks the
 * record's property procedure and packs the answer by bits, while GetBundleHostVersion weighs the
 * parts of the application's version text in decimal. The two scales differ, so a limit meant for
 * one must not be compared with a number from the other.
 */
#include "launch/LumakFilterPluginUtilities.h"

#include <charconv>

#include "platform/Bundle.h"
#include "pluginapi/PIPropertySuite.h"
#include "platform/PropertyList.h"

int LumakFilterPluginUtilities::GetProperty(const FilterRecord* record, uint32_t signature,
                                            uint32_t key, int32_t index, intptr_t* simpleProperty,
                                            Handle* complexProperty)
{
    if (!record || !record->propertyProcs || !record->propertyProcs->getPropertyProc)
        return -1;
    return record->propertyProcs->getPropertyProc(signature, key, index, simpleProperty,
                                                  complexProperty);
}

int LumakFilterPluginUtilities::GetHostVersion(const FilterRecord* record, unsigned& version)
{
    version = 0;
    intptr_t property = 0;
    // Stays -1 when the record offers no way to ask for properties.
    int result = -1;
    if (record && record->propertyProcs && record->propertyProcs->getPropertyProc)
        result = static_cast<int16_t>(record->propertyProcs->getPropertyProc(kPhotoshopSignature, propVersion, 0,
                                                                             &property, nullptr));
    // Packed after a failure too: unless the host wrote to `property` it is still 0, and so is the
    // version.
    version = PackHostVersion(property);
    return result;
}

unsigned LumakFilterPluginUtilities::PackHostVersion(intptr_t property)
{
    // For example, 0x00190102 splits into 0x19, 1 and 2 and becomes 0x1912, which is 6418. The
    // parts stay apart only while the middle and the low byte are at most 15.
    const auto value = static_cast<uint32_t>(property);
    return ((value >> 16) << 8) | (((value >> 8) & 0xFF) << 4) | (value & 0xFF);
}

int LumakFilterPluginUtilities::GetBundleHostVersion(const FilterRecord*, unsigned& version)
{
    version = 0;
    std::shared_ptr<plat::Bundle> host = plat::Bundle::Main();
    plat::Plist text = host ? host->infoValue("CFBundleVersion") : plat::Plist();
    if (text.type() != plat::PlistType::String)
        return -1;
    version = ParseHostVersion(text.stringValue());
    return 0;
}

unsigned LumakFilterPluginUtilities::ParseHostVersion(std::string_view text)
{
    // "12.1.3" gives 1200 + 10 + 3 = 1213 and "25" gives 2500; a fourth part is ignored.
    static constexpr unsigned kWeights[] = {100, 10, 1};
    unsigned version = 0;
    for (unsigned weight : kWeights) {
        const size_t dot = text.find('.');
        const std::string_view component = text.substr(0, dot);
        unsigned value = 0;
        // The result is not tested: a part that does not start with a digit leaves `value` at 0,
        // and "4b" counts as 4.
        std::from_chars(component.data(), component.data() + component.size(), value);
        version += value * weight;
        if (dot == std::string_view::npos)
            break;
        text.remove_prefix(dot + 1);
    }
    return version;
}
