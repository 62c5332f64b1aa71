/*
 * Drives one modal dialog in two forms, chosen at creation: entering a preset's details, or
 * picking preset files to import. Button and edit callbacks either send a message to _eventHandler
 * or end the modal loop through Stop. In import mode the chosen files travel as quoted text in a
 * field, which doModal splits into _importPaths after OK. The window stays on screen when doModal
 * returns, until endModal hides it.
 */
#include "dialog/KV2PresetDialogMac.h"

#include <string>
#include <vector>

#include "dialog/KVPresetDialogNibs.h"
#include "dialog/KVPresetDialogTexts.h"
#include "shared/LumakErrors.h"
#include "ui/Builders.h"
#include "ui/FileChooser.h"
#include "ui/Modal.h"

namespace {

constexpr int kOK = 1;
constexpr int kCancel = 2;
constexpr int kShowPresetsFolder = 86;
constexpr int kCategoryChosen = 125;
constexpr int kFieldEdited = 127;

// Required in both forms; kDialogFields are demanded only when not importing.
const char* const kOutlets[] = {"_categoryPopUpButton", "_okButton", "_cancelButton", "_openPresetsFolderButton"};
const char* const kDialogFields[] = {"_presetNameTextField", "_creatorTextField", "_descriptionTextField"};

bool HasOutlets(const ui::Window& window, bool import)
{
    for (const char* outlet : kOutlets)
        if (!window.Outlet(outlet))
            return false;
    if (import)
        return window.Outlet("_importPathsTextField") && window.Outlet("_chooseFilesButton");
    for (const char* outlet : kDialogFields)
        if (!window.Outlet(outlet))
            return false;
    return true;
}

} // namespace

// Text without quotes is one path, spaces included. Otherwise each quoted stretch is a path: in
// "a.kvp" "b.kvp" the quotes at 0 and 6 enclose the first, those at 8 and 14 the second. Empty
// pairs are skipped and an unclosed quote ends the scan.
std::vector<std::string> KVSplitQuotedPaths(const std::string& text)
{
    std::vector<std::string> paths;
    if (text.find('"') == std::string::npos) {
        if (!text.empty())
            paths.push_back(text);
        return paths;
    }
    for (size_t open = text.find('"'); open != std::string::npos; open = text.find('"', open + 1)) {
        const size_t close = text.find('"', open + 1);
        if (close == std::string::npos)
            break;
        if (close > open + 1)
            paths.push_back(text.substr(open + 1, close - open - 1));
        // Continuing from the closing quote keeps it from being taken as the next opening one.
        open = close;
    }
    return paths;
}

std::unique_ptr<KV2PresetDialogMac> KV2PresetDialogMac::initForImport(bool import)
{
    KVPresetDialogNibs::Register();
    const char* nib = import ? KVPresetDialogNibs::kPresetCategoryView : KVPresetDialogNibs::kPresetDialog;
    std::unique_ptr<ui::Window> window = ui::LoadNib(nib);
    if (!window || !HasOutlets(*window, import)) {
        LumakErrors::LogEntry("Could not load %s nib\n", nib);
        return nullptr;
    }
    return std::unique_ptr<KV2PresetDialogMac>(new KV2PresetDialogMac(std::move(window), import));
}

KV2PresetDialogMac::KV2PresetDialogMac(std::unique_ptr<ui::Window> window, bool import)
    : _window(std::move(window)), _import(import),
      _categoryPopUpButton(_window->Outlet("_categoryPopUpButton")),
      _presetNameTextField(_window->Outlet("_presetNameTextField")),
      _creatorTextField(_window->Outlet("_creatorTextField")),
      _descriptionTextField(_window->Outlet("_descriptionTextField")),
      _okButton(_window->Outlet("_okButton")),
      _openPresetsFolderButton(_window->Outlet("_openPresetsFolderButton"))
{
    Connect();
    if (_import) {
        _window->Outlet("_chooseFilesButton")->SetAction([this](ui::Control&) { ChooseFiles(); });
        _window->SetTitle(KVPresetDialogTexts::Text("(STR_IMPORT_PRESET_TITLE)", "Import Presets"));
        _window->Outlet("_promptLabel")->SetText(
            KVPresetDialogTexts::Text("(STR_IMPORT_PRESET_PROMPT)", "Choose the preset files (.kvp) to import:"));
    }
}

// The callbacks capture this and read _eventHandler when they fire, so the object must stay at the
// same address while the window can call back.
void KV2PresetDialogMac::Connect()
{
    _okButton->SetAction([this](ui::Control&) { onOKButton(); });
    _window->Outlet("_cancelButton")->SetAction([this](ui::Control&) { onCancelButton(); });
    _openPresetsFolderButton->SetAction(
        [this](ui::Control&) { LumakMessageHandler::Send(_eventHandler, kShowPresetsFolder); });
    _categoryPopUpButton->SetAction(
        [this](ui::Control&) { LumakMessageHandler::Send(_eventHandler, kCategoryChosen); });
    // The numbers 0, 1 and 2 tell the receiver which field was edited, as all three send the same
    // message.
    ForwardEdits(_presetNameTextField, 0);
    ForwardEdits(_creatorTextField, 1);
    ForwardEdits(_descriptionTextField, 2);
    _window->SetCancelAction([this] { onCancelButton(); });
    _window->SetUnattendedAction([this] { onCancelButton(); });
}

// A null field is skipped, since the import form is not required to have the text fields.
void KV2PresetDialogMac::ForwardEdits(ui::Control* field, long value)
{
    if (field)
        field->SetEditObserver(
            [this, value](ui::Control&) { LumakMessageHandler::Send(_eventHandler, kFieldEdited, value); });
}

// A new choice replaces the field's text, while an empty one leaves it alone. Each path gets its
// own quotes and a space between, the form KVSplitQuotedPaths reads.
void KV2PresetDialogMac::ChooseFiles()
{
    const std::vector<std::string> paths = ui::ChooseFilesToOpen(*_window, "Kestrovane 2 presets (*.kvp)");
    if (paths.empty())
        return;
    std::string quoted;
    for (const std::string& path : paths)
        quoted += (quoted.empty() ? "\"" : " \"") + path + "\"";
    _window->Outlet("_importPathsTextField")->SetText(quoted);
}

int KV2PresetDialogMac::doModal()
{
    // Resetting first means a loop that ends without Stop counts as cancelled, not as the previous
    // run's OK.
    _drc = kCancel;
    // A window still visible from an earlier run keeps the place the user moved it to.
    if (!_window->IsVisible())
        _window->Center();
    ui::runModal(*_window);
    // Paths are read from the field only now, so typed changes count too. Cancelling leaves
    // _importPaths as it was.
    if (_import && _drc == kOK)
        _importPaths = KVSplitQuotedPaths(_window->Outlet("_importPathsTextField")->Text());
    return _drc;
}

void KV2PresetDialogMac::endModal() { _window->OrderOut(); }

void KV2PresetDialogMac::setWindowTitle(const char* title)
{
    if (title)
        _window->SetTitle(title);
}

void KV2PresetDialogMac::onOKButton() { Stop(kOK); }

void KV2PresetDialogMac::onCancelButton() { Stop(kCancel); }

// Leaves the window visible, so a caller can run doModal again with the entries intact before
// calling endModal.
void KV2PresetDialogMac::Stop(int result)
{
    _drc = result;
    ui::stopModal(result);
}
