/*
 * Turns a logged call into one line: a Get shows only its reference, a Play its event, items and
 * dialog option. A missing descriptor reads "null", an empty one "{}".
 */
#include "hosttest/CallText.h"

namespace kvtest {

using kveditor::CodeText;
using kveditor::ItemsText;
using kveditor::ReferenceText;

std::string CallText(const HostCall& call, const kveditor::StringIDMap* strings)
{
    if (call.kind == HostCall::Kind::Get)
        return "Get " + (call.reference ? ReferenceText(*call.reference, strings) : std::string("null"));
    return "Play " + CodeText(call.event, strings) + " " +
           (call.descriptor ? ItemsText(*call.descriptor, strings) : std::string("null")) + " option " +
           std::to_string(call.dialogOption);
}

} // namespace kvtest
