#pragma once
// Host-scripting members on the target document's history and the application's history options.
// Results as every member of the library (PSActionsShared.h).

#include <cstdint>
#include <string>

// A snapshot of the full document, named `name`.
int32_t CreateSnapshot(const char* name);
// A snapshot under a generated name "__pt_<n>__" (n counts per module from 0), handed over in
// `name` once it is put, before the event is played.
int32_t CreateSnapshot(std::string& name);
int32_t SelectSnapshot(const char* name);
int32_t DeleteSnapshot(const char* name);
int32_t ClearHistory();
// The history state `offset` states away from the current one.
int32_t SelectHistory(int offset);
// Deletes the current state, then makes `layer` the target layer again (shown); only the deletion
// is reported.
int32_t DeleteLastHistory(int layer);
int32_t SetMaxHistory(int count);
// `count` is set to 0 first.
int32_t GetMaxHistory(int& count);
int32_t SetNonLinearHistoryEnabled(unsigned char enabled);
int32_t GetNonLinearHistoryEnabled(unsigned char& enabled);
// Deletes the state before the current one, with non-linear history on for the time of it.
int32_t DeletePreviousHistory();
