#pragma once
// The preset window: category pop-up, name, creator and description fields, the presets-folder
// button, OK and Cancel; for import, the panel with the same category view and the chosen files.
// It forwards the controls as messages: 86 presets folder, 125 category chosen, 127 a field edited
// by the user (0 name, 1 creator, 2 description). OK and Cancel end the session; the window stays
// up until endModal, so that the dialog can come back with the texts as typed.

#include <memory>
#include <string>
#include <vector>

#include "dialog/LumakMessageHandler.h"
#include "ui/Window.h"

class KV2PresetDialogMac {
public:
    // Null when the window cannot be loaded; the log names the nib.
    static std::unique_ptr<KV2PresetDialogMac> initForImport(bool import);

    void setEventHandler(LumakMessageHandler* handler) { _eventHandler = handler; }
    // 1 OK, 2 Cancel (also the close box, Escape and a session nobody can answer).
    int doModal();
    void endModal();
    void setWindowTitle(const char* title);
    // The files chosen in the import panel, in order.
    const std::vector<std::string>& importPaths() const { return _importPaths; }

    void onOKButton();
    void onCancelButton();

    ui::Control* categoryPopUpButton() const { return _categoryPopUpButton; }
    ui::Control* presetNameTextField() const { return _presetNameTextField; }
    ui::Control* creatorTextField() const { return _creatorTextField; }
    ui::Control* descriptionTextField() const { return _descriptionTextField; }
    ui::Control* okButton() const { return _okButton; }
    ui::Window& window() { return *_window; }

private:
    KV2PresetDialogMac(std::unique_ptr<ui::Window> window, bool import);
    void Connect();
    void ForwardEdits(ui::Control* field, long value);
    // The file dialog of the import panel (Qt only): the files chosen there fill the file field.
    void ChooseFiles();
    void Stop(int result);

    std::unique_ptr<ui::Window> _window;
    bool _import;
    ui::Control* _categoryPopUpButton;
    ui::Control* _presetNameTextField;
    ui::Control* _creatorTextField;
    ui::Control* _descriptionTextField;
    ui::Control* _okButton;
    ui::Control* _openPresetsFolderButton;
    LumakMessageHandler* _eventHandler = nullptr;
    int _drc = 2;
    std::vector<std::string> _importPaths;
};

// The paths of a file field: each quoted path, or the whole text as one path when it holds no
// quote; empty texts give none.
std::vector<std::string> KVSplitQuotedPaths(const std::string& text);
