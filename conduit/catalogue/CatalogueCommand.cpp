/*
 * Turns the words after the program's name into a CatalogueCommand without touching any file.
 * ParseCatalogueCommand takes the verb from the first word and passes an edit on to ParseEdit,
 * while the other verbs accept no further words. On failure both return false with the reason in
 * error, and the command may be partly filled by then, so it is usable only after true.
 */
#include "CatalogueCommand.h"

namespace kvcatalogue {

namespace {

// Reads from word 1, since word 0 is the verb. Options and images may come in any order until
// "--".
bool ParseEdit(const std::vector<std::string>& words, CatalogueCommand& command, std::string& error)
{
    bool optionsEnded = false;
    bool presetGiven = false;
    for (size_t index = 1; index < words.size(); ++index) {
        const std::string& word = words[index];
        // The empty test guards word[0], and an empty word counts as an image. After "--" a name
        // such as "-a.jpg" is an image too, while before it a lone "-" is an unknown option.
        if (optionsEnded || word.empty() || word[0] != '-') {
            command.images.push_back(word);
        } else if (word == "--") {
            optionsEnded = true;
        } else if (word == "--dialog") {
            command.dialog = true;
        } else if (word == "--preset") {
            if (presetGiven) {
                error = "--preset is given twice";
                return false;
            }
            // The bound is tested before the next word is read. That word is taken as it stands,
            // so "--preset --dialog" names a preset file called "--dialog".
            if (index + 1 == words.size() || words[index + 1].empty()) {
                error = "--preset needs a preset file";
                return false;
            }
            // Moving the index on keeps the loop from taking the preset file as an image.
            command.preset = words[++index];
            presetGiven = true;
        } else {
            error = "unknown option \"" + word + "\"";
            return false;
        }
    }
    if (command.images.empty()) {
        error = "edit needs at least one image file";
        return false;
    }
    return true;
}

} // namespace

bool ParseCatalogueCommand(const std::vector<std::string>& words, CatalogueCommand& command, std::string& error)
{
    // Clears what an earlier parse left, because ParseEdit appends to the images.
    command = CatalogueCommand();
    if (words.empty()) {
        error = "no command given";
        return false;
    }
    const std::string& verb = words[0];
    if (verb == "edit") {
        command.verb = CatalogueCommand::Verb::Edit;
        return ParseEdit(words, command, error);
    }
    if (verb == "settings") {
        command.verb = CatalogueCommand::Verb::Settings;
    } else if (verb == "presets") {
        command.verb = CatalogueCommand::Verb::Presets;
    } else if (verb == "-h" || verb == "--help") {
        command.verb = CatalogueCommand::Verb::Help;
    } else {
        error = "unknown command \"" + verb + "\"";
        return false;
    }
    // Only settings, presets and help get this far, so "settings x" fails with "settings takes
    // nothing more".
    if (words.size() > 1) {
        error = verb + " takes nothing more";
        return false;
    }
    return true;
}

const char* CatalogueUsage()
{
    return "usage: kvcatalogue settings\n"
           "       kvcatalogue presets\n"
           "       kvcatalogue edit [--dialog] [--preset FILE] IMAGE...\n"
           "Stands in for the photo catalogue that starts the conduit program KVPalette:\n"
           "  settings  shows the palette (GET_SETTINGS) and prints the settings it answers\n"
           "  presets   prints the preset categories and presets (GET_PRESET_LIST)\n"
           "  edit      hands each image to the conduit as the settings say (PROCESS_IMAGE, then\n"
           "            TOUCH_IMAGE); --dialog shows the filter's dialog, --preset names the preset\n"
           "            (else, on a display, the palette is shown first and its answer applied)\n"
           "KVPalette is $KVPALETTE, else KVPalette.app beside this program.\n";
}

} // namespace kvcatalogue
