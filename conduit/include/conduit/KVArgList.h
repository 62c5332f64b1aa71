#pragma once
// The conduit's command line for the rest of the program: one process-wide list, made on first
// request and destroyed at the end of main. Texts are copies, empty when the verb has none.

#include <string>

class KVArgList {
public:
    // Null only when it cannot be made.
    static KVArgList* SharedInstance();
    static void Destroy();

    void FactoryDefaults();

    void SetSessionID(const char* text);
    void SetMessage(const char* text);
    void SetImagePath(const char* text);
    void SetPresetPath(const char* text);
    void SetSmartObjectImagePath(const char* text);
    void SetXMLOutputPath(const char* text);

    const char* SessionID() const { return sessionID_.c_str(); }
    const char* GetMessage() const { return message_.c_str(); }
    const char* ImagePath() const { return imagePath_.c_str(); }
    const char* PresetPath() const { return presetPath_.c_str(); }
    const char* SmartObjectImagePath() const { return smartObjectImagePath_.c_str(); }
    const char* XMLOutputPath() const { return xmlOutputPath_.c_str(); }

    // One log line per field, framed.
    void DebugDump() const;

    bool showUI = false;
    bool EditAsSmartObj = false;

private:
    KVArgList() { FactoryDefaults(); }
    ~KVArgList() { FactoryDefaults(); }

    std::string sessionID_;
    std::string message_;
    std::string imagePath_;
    std::string presetPath_;
    std::string smartObjectImagePath_;
    std::string xmlOutputPath_;
};
