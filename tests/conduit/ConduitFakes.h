#pragma once
// Stand-ins the conduit's tests run it against: an image editor and a catalogue that take
// requests in the test's own process, the editor flavour installed for them, and the session
// values.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Workspace.h"

namespace kvtest {

// The executable that the installed editor flavour's applications-folder entry links to.
std::string EditorExecutable();

// Flavour 4 installed: its Paths file names the applications-folder entry, a link to
// EditorExecutable(). The applications folder is one of the test's own.
void InstallEditorFlavour();
void UninstallEditorFlavours();

// Takes requests under the editor's application name and records every script's JavaScript.
class FakeEditor {
public:
    // What the editor answers a script; by default it succeeds.
    using Answer = std::function<plat::WorkspaceReply(const std::string& javascript)>;

    explicit FakeEditor(Answer answer = nullptr);
    ~FakeEditor();

    std::vector<std::string> Scripts() const;
    int Activations() const { return server_->ActivationCount(); }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> scripts_;
    Answer answer_;
    std::unique_ptr<plat::RequestServer> server_;
};

// Runs under the catalogue's bundle identifier while it lives.
class FakeCatalogue {
public:
    FakeCatalogue();
    int Activations() const { return server_->ActivationCount(); }

private:
    std::unique_ptr<plat::RequestServer> server_;
};

// The session values as another process would read them; "missing" for a key not there.
std::string SessionValue(const char* key);
// Removes the session values the conduit writes.
void ClearSessionValues();
// The seven stored palette settings, as the palette stores them.
void StorePaletteSettings(int editTarget, int editWithApp, bool editAsSmartObject);
void ClearPaletteSettings();

// How many times the log holds the text.
int LogCount(const std::string& text);

} // namespace kvtest
