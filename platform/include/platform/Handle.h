#pragma once
// Relocatable memory: the one handle type of the process. A handle keeps its value for its whole
// life while the bytes behind it may move when it is resized, so plug-ins and the host exchange
// handles, never addresses. Handles live in this library, so any module may resize or free a
// handle another module made.

#include <cstddef>
#include <cstdint>

// The record behind a handle. Deliberately global and opaque: the plug-in interface names its
// handle type after this same record.
struct PIHandleRecord;

namespace plat {

// Handle sizes are 32-bit in the plug-in interface; anything larger is refused.
inline constexpr int64_t kMaxHandleSize = INT32_MAX;

// A new handle of `size` zeroed bytes; null for a negative or too large size or when memory runs
// short.
PIHandleRecord* NewHandle(int64_t size);

// Frees the handle; null and values that are no live handle are ignored.
void DisposeHandle(PIHandleRecord* handle);

// The size in bytes; 0 for null or what is no live handle.
int64_t HandleSize(const PIHandleRecord* handle);

// Resizes the handle, keeping the contents up to the smaller size and zeroing what is added. The
// bytes may move: an address from LockHandle is void afterwards. False, with the handle unchanged,
// for a bad size, a value that is no live handle, or when memory runs short.
bool SetHandleSize(PIHandleRecord* handle, int64_t size);

// The address of the bytes, stable until the handle is unlocked or resized; null for null or what
// is no live handle. Locks do not nest: one unlock ends any number of locks.
void* LockHandle(PIHandleRecord* handle);
void UnlockHandle(PIHandleRecord* handle);
bool IsHandleLocked(const PIHandleRecord* handle);

// True when the value is a handle made by NewHandle and not yet disposed.
bool IsLiveHandle(const PIHandleRecord* handle);

// The number of live handles in the process and their sizes added up (for diagnostics and leak
// checks).
size_t LiveHandleCount();
int64_t LiveHandleBytes();

} // namespace plat
