#pragma once
// The preset a run applies: a preset file, or "Category/Name" as the preset list shows it, looked
// up in the user's presets and then in the shipped ones; without a name, the shipped default.
#include <optional>
#include <string>

// The preset file's path, or the reason it cannot be found in `error`.
std::optional<std::string> FindPreset(const std::optional<std::string>& nameOrFile, std::string& error);
