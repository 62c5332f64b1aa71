#pragma once
// The process-wide set of live objects that plug-in modules hand each other by address (inside
// scripting events). An address that arrives from outside is used only when it names a live
// object of the expected kind; each module keeps its own copy of the classes, so the set lives in
// this one library of the process. Thread-safe.

#include <cstdint>

namespace plat {

// `kind` tells the object types apart (a four-character code of the type's choosing); `owner` is
// an opaque token of the module that made the object.
void RegisterLiveObject(uint32_t kind, const void* address, const void* owner);

// Forgets the object; nothing for an address that is not registered under that kind.
void UnregisterLiveObject(uint32_t kind, const void* address);

// True when `address` is a registered object of that kind (made by any module, or by `owner`).
bool IsLiveObject(uint32_t kind, const void* address);
bool IsLiveObject(uint32_t kind, const void* address, const void* owner);

} // namespace plat
