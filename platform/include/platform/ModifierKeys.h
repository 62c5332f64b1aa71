#pragma once
// Modifier keys held in the current event. The windowing glue installs the source that reads
// them; tests install their own.

#include <cstdint>
#include <functional>

namespace plat {

enum ModifierKey : uint32_t {
    kModifierCommand = 1u << 0,
    kModifierShift = 1u << 1,
    kModifierOption = 1u << 2,
    kModifierControl = 1u << 3,
};

// The keys held now; 0 while no source is installed.
uint32_t CurrentModifierKeys();

// Installs the source of CurrentModifierKeys (an empty function removes it).
void SetModifierKeySource(std::function<uint32_t()> source);

} // namespace plat
