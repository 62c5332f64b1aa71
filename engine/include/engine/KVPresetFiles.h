#pragma once
// Where preset files live and how their bytes are read and written: the file side of the preset
// library, shared by the library and the Last Used rotation. Paths are UTF-8.

#include <cstddef>
#include <list>
#include <string>
#include <string_view>

inline constexpr const char* kPresetExtension = "kvp";
// A preset is a property list with a small preview: anything larger is not one of ours.
inline constexpr size_t kMaxPresetFileBytes = 8u << 20;

// The Last Used rotation's category and base name where no localised text replaces them.
inline constexpr const char* kLastUsedCategory = "Recently Used";
inline constexpr const char* kLastUsedBaseName = "Last Used";

// A name typed by the user that becomes a file or folder name: refused when empty, starting with
// a dot (".", ".." and hidden files) or holding "/" or NUL, so that it never leaves its folder.
bool IsValidPresetName(std::string_view name);

// folder/category/name.kvp; the category is left out when empty.
std::string PresetFilePath(const std::string& folder, std::string_view category,
                           std::string_view name);

// "Last Used 2": the name of a preset of the rotation.
std::string NumberedPresetName(std::string_view baseName, int number);

// The newest Last Used preset under the default names: "Last Used 1.kvp" of the category
// "Recently Used" in the user's preset folder.
std::string GetLastUsedPresetPath();

// The presets of a folder in listing order, without the extension: the files whose name ends in
// exactly "." kPresetExtension, since a name differing in case names another file. Sub-folders go
// to `folders` when given. False (logged) when the folder cannot be listed.
bool ListPresetFiles(const std::string& folder, std::list<std::string>& names,
                     std::list<std::string>* folders);

// The whole file, at most kMaxPresetFileBytes. 0, or 1003 (logged with the reason) when the file
// is missing, is not a regular file, is too large or cannot be read.
int ReadPresetFile(const std::string& path, std::string& bytes);

// Replaces the file through a temporary file in the same folder. 0, or -1 (logged) with the old
// file left byte-identical.
int WritePresetFile(const std::string& path, std::string_view bytes);

// The same file under two paths (as two names differing only in case on a volume that ignores
// case); false when either cannot be examined.
bool IsSameFile(const std::string& a, const std::string& b);
