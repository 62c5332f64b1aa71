#pragma once
// The exception barrier of the action suites' procedures: memFullErr when memory runs short,
// the suites' failure answer for anything else.

#include <utility>

#include "host/ActionSuites.h"
#include "pluginapi/PIBarrier.h"

template <typename Body>
OSErr ActionGuard(Body&& body)
{
    return PIGuard(std::forward<Body>(body), kActionFailed);
}
