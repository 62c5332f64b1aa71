#pragma once
// How many modal sessions the process is inside. Every module of the process shares one event
// loop, so the count lives here once: the dialogs' sessions and the host panel's serviced
// sessions all count, and the dialogs' timers of the modal-panel kind tick only while it is
// above 0. Main thread only.

namespace plat {

int ModalSessionDepth();
void EnterModalSession();
// Never goes below 0.
void LeaveModalSession();

} // namespace plat
