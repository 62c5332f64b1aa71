#pragma once
// kvcatalogue's command line.

#include <string>
#include <vector>

namespace kvcatalogue {

struct CatalogueCommand {
    enum class Verb { Help, Settings, Presets, Edit };
    Verb verb = Verb::Help;
    bool dialog = false;       // edit: show the filter's dialog
    std::string preset;        // edit: the preset file given, else empty
    std::vector<std::string> images;
};

// The words after the program's name. False, with what is wrong in words, for a command line
// that asks for nothing it can do.
bool ParseCatalogueCommand(const std::vector<std::string>& words, CatalogueCommand& command, std::string& error);

const char* CatalogueUsage();

} // namespace kvcatalogue
