#pragma once
// A place in the shared log, and what was appended after it: how a program tells what the
// plug-ins it called wrote there. A log emptied since the mark counts from its start.

#include <string>

// What the effect's dialog logs when the user cancels it: the plug-ins answer a cancel with the
// code of a failure, and the programs that called them tell the two apart by this entry.
inline constexpr const char* kLumakUserCancelledEntry = "Cancel> the user cancelled the dialog";

class LumakLogMark {
public:
    // The log's end now.
    LumakLogMark();

    // The text appended since the mark.
    std::string TextSince() const;
    // Whether the plug-in calls since the mark ended with the user's cancel: the dialog logged
    // kLumakUserCancelledEntry and no error entry or alert followed it. Every plug-in call writes
    // its launch banner first, so what the host logged after the last call answered (its own
    // report of the result) comes after the last banner and does not count.
    bool UserCancelLoggedSince() const;
    // The last entry appended since the mark that says something in words: neither a launch
    // banner nor an error entry of code and source line. Empty when there is none.
    std::string LastWordedEntrySince() const;

private:
    long size_;
};
