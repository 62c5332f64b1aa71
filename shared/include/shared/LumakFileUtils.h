#pragma once
// Folders and file operations of every deliverable. Paths are UTF-8 with "/" as separator.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <list>
#include <string>
#include <string_view>

namespace plat {
class FileRef;
}

// The user's application-data folder of the maker, then "Lumak Works"; the product's folder in it;
// its "Presets" folder. Each level is created (mode 0755) when missing. `path` is set either way;
// the answer is the result of creating the last level (0 when made now, non-zero when it existed
// or cannot be made; -1 with an empty path when the application-data folder cannot be found).
int GetBaseApplicationSupportFolderPath(std::string& path);
int GetApplicationSupportFolderPath(std::string& path);
// A "Presets" folder made now receives a copy of the product's machine-wide "Presets" folder,
// the presets shipped with it (a failure to copy is logged, the answer stays 0).
int GetPresetFolderPath(std::string& path);

// The machine-wide "Lens Presets" folder of the product (never created); true when it exists.
bool GetLensPresetFolderPath(std::string& path);

// The host's settings folder in the user's preferences folder for a version packed as
// major << 8 | minor << 4 | fix (major 10 gives "Adobe Photoshop CS3 Settings"). False when the
// preferences folder cannot be found.
bool GetPhotoshopSettingsFolder(int hostVersion, std::string& path);

// The pseudo folder type 'UASF': the current user's application-data folder.
inline constexpr uint32_t kUserApplicationSupportFolder = 0x55415346;

// A special folder by its four-character type; the path with a trailing "/" when asked. False,
// leaving `path` alone, when it cannot be found.
bool GetSpecialFolderPath(std::string& path, uint32_t folderType, bool addSlash);

// The path of a file reference; 0, or the platform's error code (logged).
int FSRefToFilePath(const plat::FileRef& ref, std::string& path);

// The folder that holds the main bundle, with a trailing "/".
bool GetPluginFolderPath(std::string& path);

void AppendPathComponent(std::string& path, std::string_view component);
// One trailing "/" removed, then everything behind the last "/" (which stays).
void RemoveLastPathComponent(std::string& path);
void GetFileNameFromFullPath(const std::string& path, std::string& name, char separator = '/');

// 0 when the path cannot be examined; else 16 for a folder or 8 for anything else, plus the
// permission bits (read 4, write 2, execute 1) of the owner, the group or the others, whichever
// apply to the process's real user and group.
int FileExists(const std::string& path);
time_t GetFileModTime(const std::string& path);
// The latest modification time of the path and, recursively, of what it lists.
time_t GetContentsModTime(const std::string& path);

int CreateFolder(const std::string& path);
// Removes a file, or a folder with everything in it. Symbolic links are removed, never followed.
bool DeleteFolder(const std::string& path);
int RenameFile(const std::string& from, const std::string& to);
int RemoveFile(const std::string& path);
// Copies into the destination's folder under its name, replacing an existing file; 0 or -1.
int CopyFile(const std::string& source, const std::string& destination);

// Replaces the file through a temporary file in the same folder: on failure the old file stays
// byte-identical, the reason is logged and false is answered.
bool SaveToFile(const std::string& path, const void* buffer, size_t count);
// The whole regular file in a new array (new[]) that the caller deletes (delete[]). On failure
// the buffer is null and the size 0.
bool LoadFromFile(const std::string& path, char*& buffer, size_t& size);
FILE* FOpen(const std::string& path, const char* mode);

// Appends the names in one folder, sorted case-insensitively (ties by byte order), skipping names
// that begin with "." and folders the user cannot list. Folders go to `folders` (packages, which
// hold "Contents/Info.plist", excluded) or are skipped when it is null. With an extension, only
// files whose text behind the last "." matches it (case-insensitively) are listed, without that
// "." and extension. False, logged, when the folder cannot be listed.
bool GetFolderContents(const std::string& folder, std::list<std::string>& files,
                       const char* extension, std::list<std::string>* folders);

// The listed files as full paths (with their real names), followed, when recursive, by the lists
// of each subfolder. The answer is the top folder's listing result.
bool GetFolderContentsFullPaths(const std::string& folder, std::list<std::string>& paths,
                                bool recursive, const char* extension);

// Appends the UTF-8 form of at most `count` units (stopping at a zero unit) to `text`.
void UTF16to8(std::string& text, const uint16_t* units, size_t count);

// Decodes UTF-8 into `units` (room for one unit per byte plus the terminator needed) and
// terminates it; answers the number of units before the terminator. A four-byte sequence becomes a
// surrogate pair; stray continuation bytes and invalid lead bytes are skipped; a sequence cut short
// by the end of the text ends the conversion.
size_t UTF8to16(uint16_t* units, const char* text);
