/*
 * Reads the conduit's XML answers into plain lists and works out the settings for a hand-over.
 * Both readers load their file through LoadRoot and differ in the root element they expect. The
 * values from ReadSettingsAnswer go to HandOverFromAnswer, which looks them up by name.
 * StoredHandOver takes the other route and uses the palette's model and no answer file.
 */
#include "ConduitAnswers.h"

#include <pugixml.hpp>

#include "conduit/KVPaletteModel.h"

namespace kvcatalogue {

namespace {

// The returned node points into the document, so the caller supplies the document and must keep it
// alive while using the node.
std::optional<pugi::xml_node> LoadRoot(pugi::xml_document& document, const std::string& path, const char* root,
                                       std::string& error)
{
    const pugi::xml_parse_result result = document.load_file(path.c_str());
    if (!result) {
        error = "cannot read the answer \"" + path + "\": " + result.description();
        return std::nullopt;
    }
    const pugi::xml_node node = document.child(root);
    if (!node) {
        error = "the answer \"" + path + "\" holds no " + root;
        return std::nullopt;
    }
    return node;
}

// The first element of that name wins. A missing element gives the same empty text as an empty
// one.
std::string ValueOf(const SettingsValues& values, const std::string& name)
{
    for (const auto& [element, text] : values)
        if (element == name)
            return text;
    return {};
}

} // namespace

std::optional<SettingsValues> ReadSettingsAnswer(const std::string& path, std::string& error)
{
    pugi::xml_document document;
    const std::optional<pugi::xml_node> root = LoadRoot(document, path, "KestrovaneConduit", error);
    if (!root)
        return std::nullopt;
    SettingsValues values;
    // Nodes that are not elements are skipped. child_value gives an element's own text, so
    // anything nested deeper is not collected.
    for (const pugi::xml_node element : root->children())
        if (element.type() == pugi::node_element)
            values.emplace_back(element.name(), element.child_value());
    return values;
}

std::optional<std::vector<PresetCategory>> ReadPresetListAnswer(const std::string& path, std::string& error)
{
    pugi::xml_document document;
    const std::optional<pugi::xml_node> root = LoadRoot(document, path, "KestrovanePresets", error);
    if (!root)
        return std::nullopt;
    std::vector<PresetCategory> categories;
    for (const pugi::xml_node category : root->children("Category")) {
        // The reference stays valid because categories does not grow again until the next round of
        // the outer loop.
        PresetCategory& listed = categories.emplace_back();
        listed.name = category.attribute("name").value();
        for (const pugi::xml_node preset : category.children("Preset"))
            listed.presets.emplace_back(preset.attribute("name").value());
    }
    return categories;
}

std::optional<HandOverSettings> HandOverFromAnswer(const SettingsValues& values, std::string& error)
{
    // A name's position is its editTarget value: "EditAsSmartObject" gives 2. Reordering the names
    // would change how images are handed over.
    static const char* const kEditModes[] = {"EditOriginal", "EditCopyWithAdjustments", "EditAsSmartObject"};
    const std::string editMode = ValueOf(values, "EditMode");
    HandOverSettings settings;
    // Zero is a valid target, so -1 marks that no name has matched.
    settings.editTarget = -1;
    for (int mode = 0; mode < 3; ++mode)
        if (editMode == kEditModes[mode])
            settings.editTarget = mode;
    if (settings.editTarget < 0) {
        error = "the settings answer names no edit mode (\"" + editMode + "\")";
        return std::nullopt;
    }
    // Unlike the edit mode, these values have fallbacks: a format other than "TIFF", even a
    // missing one, gives 0, and a ShowUI other than "true" gives false.
    settings.fileFormat = ValueOf(values, "FileFormat") == "TIFF" ? 1 : 0;
    settings.preset = ValueOf(values, "PresetKVN");
    settings.showDialog = ValueOf(values, "ShowUI") == "true";
    return settings;
}

HandOverSettings StoredHandOver(const std::string& preset)
{
    const KVPaletteModel* model = KVPaletteModel::SharedInstance();
    HandOverSettings settings;
    // Without a model the defaults stay, which means editing the file itself with format 0.
    // showDialog is left false on this route in either case.
    if (model) {
        settings.editTarget = model->EditTarget;
        settings.fileFormat = model->FileFormat;
    }
    settings.preset = preset.empty() ? KVPaletteModel::GetDefaultPreset() : preset;
    return settings;
}

} // namespace kvcatalogue
