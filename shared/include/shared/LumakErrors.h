#pragma once
// The one diagnostic channel of the system: a plain text log per user, appended to by every
// module and program. Logging never fails loudly.

#include <ctime>
#include <string>

class LumakErrors {
public:
    // "$XDG_STATE_HOME/LumakWorks/LumakLog.txt" (~/.local/state when XDG_STATE_HOME is unset).
    static std::string LogPath();
    static long ErrorLogSize();
    // Creates the log folder (mode 0700) when missing. Each program calls it at its start, so that
    // the log path its error lines name exists.
    static void CreateLogFolder();
    // Creates the log folder when missing and empties the log.
    static void ClearErrorLog();
    // printf-style; the entry is cut to 1023 bytes at a UTF-8 boundary. Never creates the folder.
    static void LogEntry(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void WriteErrorLogEntry(int code, const char* sourceFile, int line);
    // The text as whole lines, each ended by a line feed and cut like an entry when longer than
    // one, so that what follows starts a line of its own. Never creates the folder.
    static void LogLines(const std::string& text);
    static void ResetErrorLog(const char* text);
    static void LaunchMessage(const char* text, bool clearWhenLarge);
    // The time that closes a banner's line: ctime's text with its line feed, or a lone line feed
    // for a time that ctime cannot write.
    static std::string LaunchTime(time_t when);
    static char* DumpErrorLog();

    static constexpr long kMaxLogSize = 512000;
    static constexpr size_t kEntryBufferSize = 1024;
};

// Logs `code` with this source file and line.
#define LUMAK_LOG_ERROR(code) LumakErrors::WriteErrorLogEntry((code), __FILE__, __LINE__)
