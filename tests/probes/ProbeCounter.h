#pragma once
// The module-global counter of a probe plug-in. Every loaded probe module has its own, as it
// has its own copy of the support library; the isolation tests read both through the exported
// functions of ProbeCounter.cpp.

void CountProbeCall();
