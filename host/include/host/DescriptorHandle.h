#pragma once
// Descriptors turned into handles. A descriptor handle is a real handle of the process holding the
// item list in a serial form of ours, so a plug-in may dispose of it through the handle procedures
// like any other handle. The bytes come back from plug-ins, so reading them trusts nothing.
//
// Form (big-endian): the magic 'KVAD', then a list. A list is its item count (4 bytes) and the
// items. An item is key (4), type (4) and the payload of its type: 'long', 'type', 'GlbC' 4 bytes;
// 'comp' 8; 'sing' the double's 8; 'UntF' unit 4 and double 8; 'bool' 1; 'enum' type 4 and value
// 4; '#Act' class, form and value, 4 each; 'TEXT' length 4 and the bytes, no NUL among them;
// 'tdta' length 4 (at least 1) and the bytes; 'Objc', 'GlbO' class 4 and a nested list; 'VlLs'
// a nested list of its values.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "host/ActionDescriptor.h"

inline constexpr uint32_t kDescriptorHandleMagic = PI_FOURCC('K', 'V', 'A', 'D');

// How deep lists may nest (the outer list is level 1); deeper ones are neither written nor read.
inline constexpr int kMaxDescriptorDepth = 64;

// The serial form; nullopt when objects nest too deep or a length does not fit its field.
std::optional<std::vector<uint8_t>> EncodeDescriptorItems(const ActionItemList& items);

// The items of a serial form; nullopt for anything malformed: a wrong magic, a count, length or
// nesting beyond the bytes or the limits, an unknown type, a string holding a NUL, an empty data
// item, or bytes left over.
std::optional<ActionItemList> DecodeDescriptorItems(std::span<const uint8_t> bytes);

// A new handle holding the items; null when they cannot be encoded. Throws std::bad_alloc when no
// handle of that size can be made.
PIDescriptorHandle MakeDescriptorHandle(const ActionItemList& items);

// The items of a descriptor handle; nullopt for null, a value that is no live handle, or malformed
// contents. The handle's lock state is left as it was.
std::optional<ActionItemList> ReadDescriptorHandle(PIDescriptorHandle handle);
