/*
 * Keeps one process-wide count of entered modal sessions, which leaving never takes below zero.
 */
#include "platform/ModalSessionDepth.h"

namespace plat {
namespace {
int gDepth = 0;
}

int ModalSessionDepth() { return gDepth; }

void EnterModalSession() { ++gDepth; }

void LeaveModalSession()
{
    if (gDepth > 0)
        --gDepth;
}

} // namespace plat
