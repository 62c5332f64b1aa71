#pragma once
// What the plug-ins in the image editor do for a session of the catalogue conduit: find the
// conduit, read the file it left, and hand the edited document back. Main thread only.

#include <string>

class KVConduitUtils {
public:
    // Buffer the session's texts are read into, terminating NUL included.
    static constexpr size_t kPathCapacity = 5000;
    // A session text that does not fit.
    static constexpr int kErrTooLong = 0x214D454D; // '!MEM'

    // True when a program registered under the conduit session domain's name runs.
    static bool IsAnyConduitRunning();

    // True while the conduit waits for the editor to process its image: the conduit runs and
    // "SessionState" is 1. A document the user edits while only the conduit's palette is open
    // is not the conduit's to take.
    static bool IsConduitProcessingImage();

    // Reads "SmartObjectFilePath": 0; 1009 missing (an empty path counts as missing) or 1010
    // unreadable; '!MEM' when it does not fit the buffer; 'PARM' for any other failure. Each
    // failure is logged and leaves `path` unchanged.
    static int GetSmartObjectFilePathFromConduit(std::string& path);

    // Saves the active document to its file, or to the smart-object path, in the format of the
    // path's extension, and closes it: 0, or the code of the failing step (logged), the document
    // then left open.
    static int SaveDocumentForConduit();
};
