/*
 * Holds the request's texts and flags in one heap object behind a file-wide pointer, so whoever
 * calls SharedInstance reads and writes the same values. The setters fill it, the getters lend
 * pointers into its strings, and DebugDump sends the whole state to the log. After Destroy, the
 * next SharedInstance call starts again from factory values.
 */
#include "conduit/KVArgList.h"

#include <new>

#include "shared/LumakErrors.h"

namespace {

KVArgList* gInstance = nullptr;

const char* FlagText(bool flag) { return flag ? "TRUE" : "FALSE"; }

} // namespace

KVArgList* KVArgList::SharedInstance()
{
    // When the object's allocation yields null the pointer stays null, so the next call tries
    // again.
    if (!gInstance)
        gInstance = new (std::nothrow) KVArgList();
    return gInstance;
}

void KVArgList::Destroy()
{
    // Deleting null does nothing, so a second call is harmless. Pointers and texts obtained
    // earlier dangle from here on.
    delete gInstance;
    gInstance = nullptr;
}

void KVArgList::FactoryDefaults()
{
    sessionID_.clear();
    message_.clear();
    imagePath_.clear();
    presetPath_.clear();
    smartObjectImagePath_.clear();
    xmlOutputPath_.clear();
    showUI = false;
    EditAsSmartObj = false;
}

// A null text becomes "", because a std::string must not be assigned a null pointer. Setting a
// text can invalidate the pointer its getter returned before.
void KVArgList::SetSessionID(const char* text) { sessionID_ = text ? text : ""; }
void KVArgList::SetMessage(const char* text) { message_ = text ? text : ""; }
void KVArgList::SetImagePath(const char* text) { imagePath_ = text ? text : ""; }
void KVArgList::SetPresetPath(const char* text) { presetPath_ = text ? text : ""; }
void KVArgList::SetSmartObjectImagePath(const char* text) { smartObjectImagePath_ = text ? text : ""; }
void KVArgList::SetXMLOutputPath(const char* text) { xmlOutputPath_ = text ? text : ""; }

void KVArgList::DebugDump() const
{
    LumakErrors::LogEntry("KVArgList::DebugDump> ------------------------>\n");
    LumakErrors::LogEntry("KVArgList::DebugDump> sessionID = %s\n", SessionID());
    LumakErrors::LogEntry("KVArgList::DebugDump> message = %s\n", GetMessage());
    LumakErrors::LogEntry("KVArgList::DebugDump> showUI = %s\n", FlagText(showUI));
    LumakErrors::LogEntry("KVArgList::DebugDump> EditAsSmartObj = %s\n", FlagText(EditAsSmartObj));
    LumakErrors::LogEntry("KVArgList::DebugDump> file = %s\n", ImagePath());
    LumakErrors::LogEntry("KVArgList::DebugDump> SmartObjectFile = %s\n", SmartObjectImagePath());
    LumakErrors::LogEntry("KVArgList::DebugDump> preset = %s\n", PresetPath());
    LumakErrors::LogEntry("KVArgList::DebugDump> xmlOutput = %s\n", XMLOutputPath());
    LumakErrors::LogEntry("KVArgList::DebugDump> <------------------------\n");
}
