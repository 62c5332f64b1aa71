#pragma once
// Carries out the conduit's one request: XML answers and the palette for the catalogue; towards
// the image editor, finding and launching it, opening the image and playing the conduit event by
// script, with the session values the plug-ins inside it read. Main thread only.

#include <cstddef>
#include <string>

#include "platform/ScriptRunner.h"

class KVLaunchProxy {
public:
    // The catalogue's bundle identifiers, either of which counts as the catalogue running.
    static constexpr const char* kCatalogueIdentifiers[] = {"com.adobe.Lightroom2", "com.adobe.Lightroom3"};
    // The longest image URL an open script takes; a longer one is refused, never cut.
    static constexpr size_t kMaxImageURLBytes = 1023;
    // The pause that lets a launched editor come up before it is addressed.
    static constexpr double kLaunchPauseSeconds = 2.0;

    // The one proxy, made on first call and never destroyed.
    static KVLaunchProxy* SharedInstance();
    void FactoryDefaults() {}

    // The program's result code for the verb in the argument list.
    int Run();
    // 0 after Open or Apply Preset, 1007 after Cancel, another code on failure.
    int ShowPalette();

    static bool IsLightroomRunning();
    static int BringLightroomToFront();

    static int FindApplicationPath(int flavour, std::string& path);
    static int LaunchApplication(const char* applicationPath, const char* documentPath);

    int ProcessOneImage(const char* imagePath);
    int OpenPSDocument(const char* imagePath);
    int RunPSPlugin();

    // Waits until the file is deleted (0) or the time runs out (1007): 300 seconds with the
    // show-UI flag, 30 without. 1002 (logged) when the file cannot be watched.
    static int WaitForFileModification(const char* path);
    static int WaitForFileModification(const char* path, double timeoutSeconds);

    // The file URL of a path as the open script holds it ("~" for the home folder, every byte
    // outside A-Z a-z 0-9 - . _ ~ / percent-escaped, so that it cannot end a string); empty when
    // it would exceed kMaxImageURLBytes.
    static std::string ImageURL(const std::string& path);

    // The scripts sent to the editor: opening the image by its URL as the edit target asks, and
    // playing the conduit event on the open document.
    static std::string OpenDocumentScript(const char* applicationName, const std::string& url, int editTarget,
                                          bool editAsSmartObject);
    static std::string RunPluginScript(const char* applicationName);

    // The clock of the pause after a launch and of the script runs; the system's by default.
    static void SetClock(plat::ScriptRunner::Clock clock);

private:
    KVLaunchProxy() = default;

    static int RunScript(const std::string& text);
    // BringLightroomToFront with its failure logged.
    static int HandBackToCatalogue();
    static plat::ScriptRunner::Clock& Clock();

    int RunGetSettings();
    int RunProcessImage();
    int RunGetPresetList();
    int RunTouchImage();
    // The result when the catalogue still runs; else its alert and 1007.
    static int EndCheck(int result);
    // The conduit's alert: its title and the text of the key, from its own string table.
    static void ShowAlert(const char* textKey);
};
