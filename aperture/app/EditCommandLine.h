#pragma once
// The command line of kv2-edit, read into options; every mistake is worded for the user.
#include <optional>
#include <string>
#include <vector>

enum class EditMode { Silent, Edit, Browse, Help };
enum class OutputFormat { Same, Jpeg, Tiff, Png };

struct EditOptions {
    EditMode mode = EditMode::Silent;
    std::vector<std::string> inputs;
    std::optional<std::string> preset;     // "Category/Name" or a preset file
    std::optional<std::string> output;     // -o, one input only
    std::optional<std::string> outputDir;  // --output-dir
    OutputFormat format = OutputFormat::Same;
    bool overwrite = false;
    bool inPlace = false;
    std::optional<std::string> bundle;     // --plugin-bundle: the edit plug-in's bundle folder
};

// False with the reason in `error` for an unknown option, a missing value, or options that
// contradict each other.
bool ParseEditCommandLine(const std::vector<std::string>& arguments, EditOptions& options, std::string& error);

extern const char kEditUsage[];
