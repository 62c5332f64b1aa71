#pragma once
// The temporary files kv2-edit is writing, and the end of the program by SIGINT, SIGTERM or
// SIGHUP: those files are removed (with the temporary the image library makes while saving into
// one), each unfinished input is named on the error output and in the log, and the program ends
// with 128 + the signal. Inputs and finished outputs stay as they are.
#include <mutex>
#include <ostream>
#include <string>

namespace FilesInProgress {

// While held, a signal does not end the program: take it around creating a temporary and
// registering it, and around moving it to its output, so that a file is never half in either state.
std::unique_lock<std::recursive_mutex> Hold();

// `temporary` holds the unfinished output of `input`.
void Add(const std::string& temporary, const std::string& input);
void Forget(const std::string& temporary);

// Installs the handlers; the program's words go to `err`. Call once, before any file is written.
void EndCleanlyOnSignals(std::ostream& err);

} // namespace FilesInProgress
