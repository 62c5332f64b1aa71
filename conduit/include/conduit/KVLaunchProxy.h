#pragma once
// Carries out the conduit's one request: XML answers and the palette for the catalogue; towards
// the image editor, finding and launching it, opening the image and playing the conduit event by
// script, with the session values the plug-ins inside it read. Main thread only.

#include <string>

class KVLaunchProxy {
public:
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

    // Waits until the file is deleted (0) or the time runs out (1007).
    static int WaitForFileModification(const char* path);

    // The file URL of a path as the open script holds it ("~" for the home folder, escaped so
    // that it cannot end a string); empty when it would exceed 1023 bytes.
    static std::string ImageURL(const std::string& path);

private:
    KVLaunchProxy() = default;
};
