#pragma once
// A logged call as one readable line, so that tests compare a member's whole request with one
// expected line: Play 'setd' {...} option 2 / Play 'Dlt ' null option 2 / Get ['Prpr' prop 'Nm  ' > ...]

#include <string>

#include "editor/DescriptorText.h"
#include "hosttest/HostCallLog.h"

namespace kvtest {

std::string CallText(const HostCall& call, const kveditor::StringIDMap* strings = nullptr);

} // namespace kvtest
