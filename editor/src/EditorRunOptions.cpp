/*
 * Turns the words of a "run" command into options or an error message. One pass goes over the
 * words, taking a value along with each option that needs one and the single bare word as the
 * image. The first fault ends the parse, and only after the pass is it checked that an image and
 * an output were given.
 */
#include "editor/EditorRunOptions.h"

#include <algorithm>
#include <charconv>

#include "platform/ModifierKeys.h"

namespace kveditor {

namespace {

// Takes the value after an option; false when there is none.
bool TakeValue(const std::vector<std::string>& words, size_t& at, std::string& value)
{
    if (at + 1 >= words.size())
        return false;
    // Moves the caller's index onto the value, so the loop's own increment goes on to the word
    // after it. The value is taken as it stands, even if it begins with a dash.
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

// "12.0.1" as the version property holds it; "12" and "12.1" leave the rest 0.
std::optional<intptr_t> HostVersionNamed(const std::string& text)
{
    // Each part fills 8 bits, from bit 16 downwards: "12.0.1" becomes 12 << 16 | 0 << 8 | 1 =
    // 0x0C0001.
    intptr_t version = 0;
    int shift = 16;
    size_t start = 0;
    for (int part = 0; part < 3 && start <= text.size(); ++part, shift -= 8) {
        // When no dot is left, npos is cut to the text's length. The last part then runs to the
        // end, and `start` becomes size + 1, which ends the loop.
        const size_t dot = std::min(text.find('.', start), text.size());
        unsigned value = 0;
        const auto [end, failure] = std::from_chars(text.data() + start, text.data() + dot, value);
        // from_chars stops quietly at the first character that is no digit, so the end must be
        // compared too: "1x" is refused. An empty part, as in "12.", fails as well, and values
        // above 255 would spill into the next field.
        if (failure != std::errc() || end != text.data() + dot || value > 255)
            return std::nullopt;
        version |= static_cast<intptr_t>(value) << shift;
        start = dot + 1;
    }
    if (start <= text.size())
        return std::nullopt; // a fourth part
    return version;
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
        // The reference stays on the option word when TakeValue moves `at` on to the value.
        const std::string& word = words[at];
        std::string value;
        const bool takesValue = word == "-o" || word == "--layer" || word == "--preset" || word == "--keys" ||
                                word == "--host-name" || word == "--host-version" || word == "--app-class";
        if (takesValue && !TakeValue(words, at, value)) {
            error = "the option " + word + " needs a value";
            return std::nullopt;
        }
        // Giving a value option twice replaces the earlier value, except for --layer, which
        // collects its values in order.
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
        } else if (word == "--host-version") {
            const std::optional<intptr_t> version = HostVersionNamed(value);
            if (!version) {
                error = "bad host version \"" + value + "\" (MAJOR.MINOR.FIX, each 0 to 255)";
                return std::nullopt;
            }
            options.hostVersion = *version;
        } else if (word == "--app-class") {
            if (value.empty()) {
                error = "the option --app-class needs a class name";
                return std::nullopt;
            }
            options.applicationClass = value;
        } else if (word == "--silent") {
            options.silent = true;
        } else if (!word.empty() && word[0] == '-') {
            error = "unknown option \"" + word + "\"";
            return std::nullopt;
        } else if (options.image.empty()) {
            // An empty word also gets here and leaves the image empty, so a later word can still
            // fill it.
            options.image = word;
        } else {
            error = "more than one image given (\"" + word + "\")";
            return std::nullopt;
        }
    }
    // Testing for emptiness also catches an -o whose value was an empty string. When both are
    // lacking, the image is the one reported.
    if (options.image.empty() || options.output.empty()) {
        error = options.image.empty() ? "no image given" : "no output file given (-o OUT)";
        return std::nullopt;
    }
    return options;
}

} // namespace kveditor
