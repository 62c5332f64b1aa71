/*
 * Turns descriptors, action references and type codes into one-line readable text. ItemsText and
 * ValueText call each other, so nested objects and lists are written to whatever depth they have,
 * while a reference is written element by element. Codes go through CodeText, which takes an
 * optional string map: with null, a code is shown only as characters or hex. Neither the input nor
 * the map is changed.
 */
#include "editor/DescriptorText.h"

#include <cstdio>
#include <string>

#include "pluginapi/PIDescriptorCodes.h"

namespace kveditor {
namespace {

// Ten significant digits hide binary rounding noise: 0.1 + 0.2 is written as 0.3, and 50.0 as 50
// without a decimal point. The longest results, such as -1.234567891e-308, fit the buffer.
std::string NumberText(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.10g", value);
    return text;
}

bool IsPrintableCode(uint32_t code)
{
    // One byte outside the printable ASCII range refuses the whole code, so a small number such as
    // 5, whose top bytes are zero, ends as hex in CodeText.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<unsigned char>(code >> shift);
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

std::string ElementText(const ActionReferenceElement& element, const StringIDMap* strings)
{
    std::string text = CodeText(element.desiredClass, strings);
    switch (element.form) {
    case kFormClass:
        return text;
    case kFormIndex:
        return text + " #" + std::to_string(element.value);
    case kFormIdentifier:
        return text + " id " + std::to_string(element.value);
    case kFormName:
        return text + " \"" + element.name + "\"";
    case kFormOffset:
        // The cast gives the offset its sign: 0xFFFFFFFF is written as -1.
        return text + " offset " + std::to_string(static_cast<int32_t>(element.value));
    case kFormEnumerated:
        return text + " " + CodeText(element.enumType, strings) + " " + CodeText(element.value, strings);
    case kFormProperty:
        return text + " prop " + CodeText(element.value, strings);
    default:
        return text + " form " + CodeText(element.form, strings);
    }
}

std::string ValueText(const _Descriptor& item, const StringIDMap* strings)
{
    switch (item.type) {
    case typeInteger:
        return std::to_string(static_cast<int32_t>(item.LowCode()));
    case typeInteger64:
        // The suffix tells a 64-bit integer from a 32-bit one of the same value.
        return std::to_string(static_cast<int64_t>(item.value)) + "L";
    case typeFloat:
        return NumberText(item.number);
    case typeUnitFloat:
        return CodeText(item.LowCode(), strings) + " " + NumberText(item.number);
    case typeBoolean:
        // Only the low byte decides, so a value of 0x100 is written as false.
        return static_cast<uint8_t>(item.value) ? "true" : "false";
    case typeChar:
        return "\"" + item.text + "\"";
    case typeEnumerated:
        return CodeText(item.LowCode(), strings) + " " + CodeText(item.HighCode(), strings);
    case typeType:
        return "class " + CodeText(item.LowCode(), strings);
    case typeGlobalClass:
        return "global class " + CodeText(item.LowCode(), strings);
    case typeObject:
        return CodeText(item.LowCode(), strings) + " " + ItemsText(item.object, strings);
    case typeGlobalObject:
        return "global " + CodeText(item.LowCode(), strings) + " " + ItemsText(item.object, strings);
    case typeActionReference:
        return ReferenceText(item.reference, strings);
    case typeRawData:
        return "data(" + std::to_string(item.data.size()) + ")";
    case typeAlias:
        return "alias(" + std::to_string(item.data.size()) + ")";
    case typeValueList: {
        std::string text = "list(";
        // Comparing addresses, not values, finds the first entry, so equal entries still get their
        // separators. An empty list never enters the loop and gives "list()".
        for (const _Descriptor& value : item.object)
            text += (&value == &item.object.front() ? "" : ", ") + ValueText(value, strings);
        return text + ")";
    }
    default:
        return "type " + CodeText(item.type, strings);
    }
}

} // namespace

std::string CodeText(uint32_t code, const StringIDMap* strings)
{
    // The map is asked first, so an ID it handed out is shown by its string; an ID it does not
    // know falls through to the two forms below.
    if (strings) {
        if (auto stringID = strings->StringID(code))
            return "\"" + *stringID + "\"";
    }
    // 0x4F706E20 becomes 'Opn ', its trailing space kept inside the quotes.
    if (IsPrintableCode(code)) {
        return {'\'', static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
                static_cast<char>(code), '\''};
    }
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", code);
    return text;
}

std::string ItemsText(const ActionItemList& items, const StringIDMap* strings)
{
    std::string text = "{";
    for (const _Descriptor& item : items) {
        if (&item != &items.front())
            text += ", ";
        text += CodeText(item.key, strings) + ": " + ValueText(item, strings);
    }
    return text + "}";
}

std::string ReferenceText(const PIActionReferenceRecord& reference, const StringIDMap* strings)
{
    std::string text = "[";
    for (const ActionReferenceElement& element : reference.elements) {
        if (&element != &reference.elements.front())
            text += " > ";
        text += ElementText(element, strings);
    }
    return text + "]";
}

} // namespace kveditor
