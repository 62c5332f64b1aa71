/*
 * Turns the arguments into EditOptions in one pass from left to right and stops at the first
 * mistake, with its words in `error`. Small helpers take an option's value, translate a format and
 * set the mode, while rules that span several options wait for CheckCombination after the loop.
 * `options` is filled as the pass goes, so after a false return it holds what was read up to the
 * mistake. The caller must pass `error` in empty, since the last check judges by it.
 */
#include "EditCommandLine.h"

#include <map>

const char kEditUsage[] =
    "Usage: kv2-edit [options] FILE...\n"
    "Applies a Kestrovane 2 preset to image files through the edit plug-in, as the photo application\n"
    "does, and writes <name>-kestrovane.<ext> beside each input. Needs no display.\n"
    "\n"
    "  --edit FILE [MORE...]   open the effect's dialog on the first file; the others get the\n"
    "                          settings applied there (\"Last Used 1\"). Needs a display.\n"
    "  --browse FILE...        choose the preset in the preset window. Needs a display.\n"
    "  --preset NAME|FILE      \"Category/Name\" as the preset list shows it (the user's presets,\n"
    "                          then the shipped ones) or a preset file; default: the shipped default\n"
    "  -o PATH                 the output file (one input only)\n"
    "  --output-dir DIR        write the outputs into DIR\n"
    "  --format FORMAT         same, jpeg, tiff or png (default same)\n"
    "  --overwrite             replace existing outputs\n"
    "  --in-place              write the effect into the input files themselves\n"
    "  --plugin-bundle DIR     the edit plug-in's bundle (default: beside the program)\n"
    "  --help                  this text\n"
    "\n"
    "Exit status: 0 every file applied; 1 a file failed or the user cancelled; 2 a bad command line,\n"
    "missing plug-ins, or no display for --edit or --browse.\n";

namespace {

// Takes the next argument as it stands, even one that begins with a dash: in "-o --edit" the
// output path is "--edit". An empty value counts as missing, so an optional filled here holds at
// least one character.
bool TakeValue(const std::vector<std::string>& arguments, size_t& i, std::optional<std::string>& value,
               std::string& error)
{
    if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
        error = arguments[i] + " needs a value";
        return false;
    }
    // Moves `i` onto the value, so that the parsing loop's own increment steps past it instead of
    // reading it as an input.
    value = arguments[++i];
    return true;
}

bool ParseFormat(const std::string& text, OutputFormat& format, std::string& error)
{
    // The lookup is exact, case included: "jpg" and "jpeg" both give Jpeg, but "JPG" is refused.
    static const std::map<std::string, OutputFormat> kFormats{
        {"same", OutputFormat::Same}, {"jpeg", OutputFormat::Jpeg}, {"jpg", OutputFormat::Jpeg},
        {"tiff", OutputFormat::Tiff}, {"tif", OutputFormat::Tiff},  {"png", OutputFormat::Png}};
    const auto found = kFormats.find(text);
    if (found == kFormats.end()) {
        error = "unknown format \"" + text + "\" (same, jpeg, tiff or png)";
        return false;
    }
    format = found->second;
    return true;
}

bool SetMode(EditOptions& options, EditMode mode, std::string& error)
{
    // Silent, the default, stands for no mode chosen yet, so a first choice passes, and so does a
    // repeat of the same one.
    if (options.mode != EditMode::Silent && options.mode != mode) {
        error = "--edit and --browse exclude each other";
        return false;
    }
    options.mode = mode;
    return true;
}

bool CheckCombination(const EditOptions& options, std::string& error)
{
    // Help needs no input files, so it leaves before the rules that would demand one.
    if (options.mode == EditMode::Help)
        return true;
    if (options.inputs.empty())
        error = "no input file given";
    else if (options.output && options.inputs.size() != 1)
        error = "-o takes one input file only";
    else if (options.output && options.outputDir)
        error = "-o and --output-dir exclude each other";
    else if (options.inPlace && (options.output || options.outputDir))
        error = "--in-place writes the inputs: no -o or --output-dir with it";
    else if (options.inPlace && options.format != OutputFormat::Same)
        error = "--in-place keeps each file's format: no --format with it";
    // The chain above writes `error` just for the first broken rule, so text left in it from
    // before would turn valid options into a failure.
    return error.empty();
}

} // namespace

bool ParseEditCommandLine(const std::vector<std::string>& arguments, EditOptions& options, std::string& error)
{
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        bool ok = true;
        // An empty argument and a lone "-" count as inputs, as does whatever follows "--": "--
        // -x.jpg" names a file that begins with a dash. --edit and --browse take no value, so the
        // file written after them also arrives here.
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-")
            options.inputs.push_back(argument);
        else if (argument == "--")
            optionsEnded = true;
        else if (argument == "--help" || argument == "-h")
            options.mode = EditMode::Help;
        else if (argument == "--edit")
            ok = SetMode(options, EditMode::Edit, error);
        else if (argument == "--browse")
            ok = SetMode(options, EditMode::Browse, error);
        else if (argument == "--preset")
            ok = TakeValue(arguments, i, options.preset, error);
        else if (argument == "-o")
            ok = TakeValue(arguments, i, options.output, error);
        else if (argument == "--output-dir")
            ok = TakeValue(arguments, i, options.outputDir, error);
        else if (argument == "--plugin-bundle")
            ok = TakeValue(arguments, i, options.bundle, error);
        else if (argument == "--format") {
            std::optional<std::string> format;
            // The order matters: ParseFormat reads `*format`, which is empty when TakeValue has
            // failed.
            ok = TakeValue(arguments, i, format, error) && ParseFormat(*format, options.format, error);
        } else if (argument == "--overwrite")
            options.overwrite = true;
        else if (argument == "--in-place")
            options.inPlace = true;
        else {
            error = "unknown option " + argument;
            ok = false;
        }
        if (!ok)
            return false;
    }
    return CheckCombination(options, error);
}
