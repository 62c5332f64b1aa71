#pragma once
// The resource description that kvrez compiles into a resource map: one statement a line.
//
//   # a comment runs to the end of the line
//   resource <type> <id> [name <text>] [hex <bytes>...]
//       starts a resource: a four-character type and an id from -32768 to 32767
//
// In a 'PiPL' resource (a plug-in property list; properties are written in the order given):
//   kind <code>                  'kind' property, e.g. kind 8BFM
//   name <text>                  'name' property: a length byte, then the characters (<= 255)
//   entry <text>                 'mi64' property: the entry function's name, same form
//   event class <code> id <code> scope <text> [terminology <n>] [version <n>]
//                                'hstm' property: the scripting event
//   property <key> [vendor <code>] [id <n>] [length <n>] hex <bytes>...
//                                any property, raw; `length` declares a length other than the
//                                bytes' (the data is still padded from the bytes given)
//   version <n>                  the list's version word (default 0)
//   count <n>                    the property count written, whatever the list holds
//
// In any resource:
//   hex <bytes>...               raw bytes, appended; a 'PiPL' resource is either raw bytes or
//                                properties
//   truncate <n>                 keeps only the first n bytes of the resource
//
// <code> is four characters, quoted when it holds blanks ("ab  "). <text> is a word or
// "quoted text" with the escapes \" \\ \xHH. <n> is decimal or 0x hexadecimal. <bytes> are
// pairs of hex digits, in one word or many ("00 1f", "001f").

#include <string>
#include <string_view>
#include <vector>

#include "platform/ResourceMap.h"

namespace kvrez {

// The resources in the order described. False, with "line <n>: <reason>" in `error`, for a
// description that does not follow the grammar.
bool ParseResourceDescription(std::string_view text, std::vector<plat::Resource>& resources,
                              std::string& error);

} // namespace kvrez
