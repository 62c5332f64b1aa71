#pragma once
// Reading the conduit's XML answers as the catalogue reads them, and the settings an edit is
// handed over with.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kvcatalogue {

// The settings answer's elements in their order: name and text.
using SettingsValues = std::vector<std::pair<std::string, std::string>>;

struct PresetCategory {
    std::string name;
    std::vector<std::string> presets;
};

// Nullopt, with the reason, for a missing or malformed answer.
std::optional<SettingsValues> ReadSettingsAnswer(const std::string& path, std::string& error);
std::optional<std::vector<PresetCategory>> ReadPresetListAnswer(const std::string& path, std::string& error);

// What decides how an image is handed over.
struct HandOverSettings {
    int editTarget = 0;  // 0 the file itself, 1 a copy, 2 the file as a smart object
    int fileFormat = 0;  // 0 the layered format, 1 TIFF
    std::string preset;
    bool showDialog = false; // the palette was answered with Open
};

// The settings answer's choice; nullopt, with the reason, when it names no edit mode.
std::optional<HandOverSettings> HandOverFromAnswer(const SettingsValues& values, std::string& error);

// The palette's stored choice (the factory choice until the palette stores one), which the
// conduit opens the image with, and the given preset or, when none, the newest Last Used preset.
HandOverSettings StoredHandOver(const std::string& preset);

} // namespace kvcatalogue
