#include "editor/EditorRunOptions.h"

#include "platform/ModifierKeys.h"

namespace kveditor {

namespace {

// Takes the value after an option; false when there is none.
bool TakeValue(const std::vector<std::string>& words, size_t& at, std::string& value)
{
    if (at + 1 >= words.size())
        return false;
    value = words[++at];
    return true;
}

std::optional<uint32_t> KeysNamed(const std::string& name)
{
    if (name == "shift")
        return plat::kModifierShift;
    if (name == "command")
        return plat::kModifierCommand;
    return std::nullopt;
}

} // namespace

std::optional<EditorRunOptions> ParseEditorRun(const std::vector<std::string>& words, std::string& error)
{
    if (words.empty() || words[0] != "run") {
        error = words.empty() ? "no command given" : "unknown command \"" + words[0] + "\"";
        return std::nullopt;
    }
    EditorRunOptions options;
    for (size_t at = 1; at < words.size(); ++at) {
        const std::string& word = words[at];
        std::string value;
        const bool takesValue = word == "-o" || word == "--layer" || word == "--preset" || word == "--keys" ||
                                word == "--host-name";
        if (takesValue && !TakeValue(words, at, value)) {
            error = "the option " + word + " needs a value";
            return std::nullopt;
        }
        if (word == "-o") {
            options.output = value;
        } else if (word == "--layer") {
            options.layers.push_back(value);
        } else if (word == "--preset") {
            options.preset = value;
        } else if (word == "--keys") {
            const std::optional<uint32_t> keys = KeysNamed(value);
            if (!keys) {
                error = "unknown keys \"" + value + "\" (shift or command)";
                return std::nullopt;
            }
            options.keys = *keys;
        } else if (word == "--host-name") {
            options.hostName = value;
        } else if (word == "--silent") {
            options.silent = true;
        } else if (!word.empty() && word[0] == '-') {
            error = "unknown option \"" + word + "\"";
            return std::nullopt;
        } else if (options.image.empty()) {
            options.image = word;
        } else {
            error = "more than one image given (\"" + word + "\")";
            return std::nullopt;
        }
    }
    if (options.image.empty() || options.output.empty()) {
        error = options.image.empty() ? "no image given" : "no output file given (-o OUT)";
        return std::nullopt;
    }
    return options;
}

} // namespace kveditor
