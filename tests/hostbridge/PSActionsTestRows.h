#pragma once
// Shorthands shared by the tables of the layer and image members: the layered document they run
// on, expected Play lines, and rows of the request table and of the sweep.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "PSActionsRequestTable.h"
#include "hosttest/MemberSweep.h"

namespace kvtest {

// A background (identifier 2) and the layers "a" (3) and "b" (4), "b" the target.
inline void LayeredDocument(TestHost& host)
{
    host.App().AddLayer(host.Document(), "a");
    host.App().AddLayer(host.Document(), "b");
}

// The line of a silent Play of `event` with these items ("null" for no descriptor).
inline std::string PlayLine(const std::string& event, const std::string& items)
{
    return "Play " + event + " " + items + " option 2";
}

// A request row on the layered document.
inline RequestRow LayeredRow(std::string name, std::function<int32_t()> invoke, std::vector<std::string> requests,
                             int32_t result = 0)
{
    return {std::move(name), LayeredDocument, std::move(invoke), std::move(requests), result};
}

// A sweep row on the layered document whose member answers the failed call's code.
inline SweepRow LayeredSweep(std::string name, std::function<int32_t()> invoke)
{
    return {std::move(name), LayeredDocument, std::move(invoke), {}, true};
}

} // namespace kvtest
