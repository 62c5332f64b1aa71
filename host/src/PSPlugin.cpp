/*
 * Opens a plug-in bundle and turns each of its PiPL resources into at most one entry in
 * PSEntryPoint's shared list. Load opens the bundle, ReadPiPLResources walks the resources, and
 * ParsePiPL checks bounds while StoreProperty fills a candidate entry, which is added only if
 * IsKept accepts it. Entries point back to their plug-in, which removes them on destruction, and
 * the lookups filter the shared list by that pointer.
 */
#include "host/PSPlugin.h"

#include <algorithm>
#include <cstring>

#include "host/PSEntryPoint.h"
#include "platform/BigEndian.h"
#include "platform/ResourceMap.h"

namespace {

constexpr plat::ResType kPiPLType = plat::MakeResType("PiPL");
constexpr uint32_t kKindKey = PIFourCC("kind");
constexpr uint32_t kNameKey = PIFourCC("name");
constexpr uint32_t kEntryNameKey = PIFourCC("mi64");
constexpr uint32_t kEventKey = PIFourCC("hstm");

constexpr size_t kListHeaderSize = 8;      // version, count of properties
constexpr size_t kPropertyHeaderSize = 16; // vendor, key, id, length
constexpr size_t kEventScopeOffset = 14;   // behind version, class, event and terminology

// The data pointer refers into the resource's bytes and holds only while they are being parsed, so
// StoreProperty copies what it keeps.
struct Property {
    uint32_t key;
    const uint8_t* data;
    size_t length;
};

// A length byte, then as many characters as it gives and the property holds.
std::string LengthPrefixedString(const Property& property)
{
    if (property.length == 0)
        return {};
    // The empty case is gone by now, so length - 1 cannot wrap. A length byte of 10 in a 6-byte
    // property yields 5 characters.
    const size_t length = std::min<size_t>(property.data[0], property.length - 1);
    return std::string(reinterpret_cast<const char*>(property.data + 1), length);
}

// The NUL-terminated scope behind the event's head; without a NUL, up to the property's end.
std::string EventScope(const Property& property)
{
    if (property.length < kEventScopeOffset)
        return {};
    const auto* scope = reinterpret_cast<const char*>(property.data + kEventScopeOffset);
    const size_t available = property.length - kEventScopeOffset;
    const void* end = std::memchr(scope, '\0', available);
    return std::string(scope, end ? static_cast<const char*>(end) - scope : available);
}

void StoreProperty(const Property& property, PSEntryPoint& entry)
{
    // When a key occurs twice, the later property overwrites the earlier one; unknown keys are
    // passed over.
    switch (property.key) {
    case kKindKey:
        entry.kind = property.length >= 4 ? plat::ReadBigEndian32(property.data) : 0;
        break;
    case kNameKey:
        entry.name = LengthPrefixedString(property);
        break;
    case kEntryNameKey:
        entry.entryName = LengthPrefixedString(property);
        break;
    case kEventKey:
        entry.scope = EventScope(property);
        break;
    default:
        break;
    }
}

bool IsKept(const PSEntryPoint& entry)
{
    return (entry.kind == kPSFilterKind || entry.kind == kPSAutomationKind ||
            entry.kind == kPSSelectionKind) &&
           !entry.entryName.empty();
}

} // namespace

PSPlugin::PSPlugin(const char* path)
{
    if (path)
        Load(path);
}

PSPlugin::~PSPlugin()
{
    // Entries left behind would hold a dangling plugin pointer, which GetEntryPointAddress
    // follows.
    PSEntryPoint::sEntryPointList.remove_if(
        [this](const PSEntryPoint& entry) { return entry.plugin == this; });
}

void PSPlugin::Load(const char* path)
{
    if (!path)
        return;
    bundle_ = plat::Bundle::Open(path);
    if (bundle_)
        ReadPiPLResources();
    // The file reference is made even when the bundle could not be opened.
    plat::FileRef::Make(path, fileSpec_);
}

void PSPlugin::ReadPiPLResources()
{
    plat::ScopedResourceMap resources(*bundle_);
    if (!resources.isOpen())
        return;
    const int16_t count = plat::Count1Resources(kPiPLType);
    // Resource indexes start at 1, so the count itself is the last valid index.
    for (int16_t index = 1; index <= count; ++index) {
        if (auto bytes = plat::Get1IndResource(kPiPLType, index))
            ParsePiPL(bytes->data(), bytes->size());
    }
}

void PSPlugin::ParsePiPL(const uint8_t* bytes, size_t size)
{
    const bool hasHeader = bytes && size >= kListHeaderSize;
    const uint32_t count = hasHeader ? plat::ReadBigEndian32(bytes + 4) : 0;
    size_t offset = hasHeader ? kListHeaderSize : 0;
    PSEntryPoint entry(this);
    // The offset never passes size, so the unsigned subtraction cannot wrap. Without a header the
    // count is 0 and the loop is skipped.
    for (uint32_t i = 0; i < count && size - offset >= kPropertyHeaderSize; ++i) {
        const uint8_t* header = bytes + offset;
        const size_t dataOffset = offset + kPropertyHeaderSize;
        const size_t length = plat::ReadBigEndian32(header + 12);
        // Comparing with the bytes that remain, rather than adding length to an offset, cannot
        // overflow on a huge length.
        if (length > size - dataOffset)
            break;
        StoreProperty({plat::ReadBigEndian32(header + 4), bytes + dataOffset, length}, entry);
        // Data is padded to a multiple of four: length 5 takes 8 bytes. The property is stored
        // before this test, so a last one that lacks its padding still counts.
        const size_t padded = (length + 3) & ~size_t{3};
        if (padded > size - dataOffset)
            break;
        offset = dataOffset + padded;
    }
    // A list cut short is still kept if the properties read so far suffice.
    if (IsKept(entry))
        PSEntryPoint::sEntryPointList.push_back(entry);
}

PSEntryPoint* PSPlugin::GetEntryPoint(int64_t kind) const
{
    // When several entries share a kind, the first match found is the answer.
    return PSEntryPoint::FindFirst([this, kind](const PSEntryPoint& entry) {
        return entry.plugin == this && entry.kind == kind;
    });
}

PSEntryPoint* PSPlugin::GetEntryPoint(const std::string& name) const
{
    return PSEntryPoint::FindFirst([this, &name](const PSEntryPoint& entry) {
        return entry.plugin == this && entry.name == name;
    });
}
