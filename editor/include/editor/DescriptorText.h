#pragma once
// Readable texts of descriptors and references, for the editor's notes of what it could not
// follow and for tests that compare a whole request with one expected line. Codes print as
// 'Lyr ', string IDs handed out by the map as "name" (in double quotes), other numbers as hex.
//
//   item values: 7 (integer), 7L (64-bit), 1.5 (float), '#Pxl' 10 (unit float), true, "text",
//     'Ordn' 'Trgt' (enumerated), class 'Lyr ', global class 'Lyr ', 'Lyr ' {...} (object),
//     global 'Lyr ' {...}, [reference], data(3), alias(12), list(v1, v2)
//   descriptor: {'Nm  ': "a", 'Opct': '#Prc' 50}
//   reference elements, joined by " > ": 'Lyr ' (class), 'Lyr ' #3 (index), 'Lyr ' id 5,
//     'Lyr ' "name", 'HstS' offset -1, 'Lyr ' 'Ordn' 'Trgt', 'Prpr' prop 'Nm  '

#include <string>

#include "editor/StringIDMap.h"
#include "host/ActionDescriptor.h"

namespace kveditor {

std::string CodeText(uint32_t code, const StringIDMap* strings = nullptr);
std::string ItemsText(const ActionItemList& items, const StringIDMap* strings = nullptr);
std::string ReferenceText(const PIActionReferenceRecord& reference, const StringIDMap* strings = nullptr);

} // namespace kveditor
