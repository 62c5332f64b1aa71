#pragma once
// The host's file object: a file reference and, while open, its data fork (the file's contents),
// addressed by 64-bit positions from the fork's start.

#include <cstdint>
#include <string>

#include "platform/FileRef.h"

// The last file error: every fork operation clears it at its start and leaves its own code there
// (a system code of SystemFileCodes.h or a code of this layer). Main thread only; meaningful only
// right after the operation that set it.
extern int16_t gFileErr;

class File {
public:
    File();
    // A path that names no existing file leaves the reference empty.
    File(const char* path, uint32_t fileType);
    File(const plat::FileRef& ref, uint32_t fileType);
    ~File();

    // An open fork belongs to one object only.
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Every field 0; an open fork is closed first rather than lost.
    void Init();

    int16_t GetFileSpec(plat::FileRef& out) const;
    int16_t SetFileSpec(const plat::FileRef& ref);

    // True when both references name the same existing object.
    friend bool operator==(const File& a, const File& b);

    // 0 when a fork is open or the file exists; otherwise the system code of the failed query.
    int16_t FileExist() const;

    // The file's name; `name` is left as it was when the file cannot be queried.
    void GetFileName(std::string& name) const;

    // "r" reads, "w" writes, any other mode or none does both. 0, kHostErrFileNotFound or
    // kHostErrFileOpen; a file object that already has an open fork keeps it and answers
    // kHostErrFileOpen. Only regular files have a data fork.
    int16_t OpenFile(const char* mode = nullptr);
    int16_t CloseFile();
    int16_t DeleteFile();

    int64_t GetFileSize();
    int16_t SetFileSize(int64_t length);

    // Grows the fork first when the write ends past it. Without an open fork nothing is written
    // and only the mark moves.
    int16_t WriteFile(const void* buffer, int64_t position, int64_t count);

    // The number of bytes read; 0 at or past the fork's end, and on failure (gFileErr then
    // kHostErrFileRead, the mark unchanged).
    int64_t ReadFile(void* buffer, int64_t position, int64_t count);

    // Opens (delta > 0) or closes (delta < 0) a gap at `position` by moving the rest of the fork;
    // a closing gap is cut at the fork's end. Answers the last file error.
    int16_t AllocateFile(int64_t position, int64_t delta);

    // The last file error sorted into this layer's codes.
    static int16_t GetFileError();

    int64_t GetMark() const { return mark_; }
    bool IsOpen() const { return fork_ != kNoFork; }

    uint32_t creator = 0;  // creator code set on the file when it is saved; 0 none
    uint32_t fileType = 0; // file type code; 0 none

private:
    static constexpr int kNoFork = -1;

    bool MoveBlock(int64_t from, int64_t to, int64_t size);
    bool OpenGap(int64_t position, int64_t length, int64_t delta);
    bool CloseGap(int64_t position, int64_t length, int64_t delta);

    int64_t mark_ = 0;
    int fork_ = kNoFork; // the descriptor of the open data fork
    plat::FileRef ref_;
};
