/*
 * Maps preset names to files on disk and lists, reads, writes and compares those files. Paths are
 * formed as folder, optional category, then name plus extension, and listing strips that extension
 * again, so names elsewhere carry none. Reading and writing return 0 or an error code, while
 * listing and comparing return a bool.
 */
#include "engine/KVPresetFiles.h"

#include <sys/stat.h>

#include "platform/ReadWholeFile.h"
#include "shared/LumakErrors.h"
#include "shared/LumakFileUtils.h"
#include "shared/LumakResultCodes.h"

bool IsValidPresetName(std::string_view name)
{
    // A slash would lead into another folder, a NUL would cut the path short in C calls, and the
    // leading-dot rule also excludes "." and "..".
    return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

std::string PresetFilePath(const std::string& folder, std::string_view category,
                           std::string_view name)
{
    std::string path = folder;
    if (!category.empty())
        AppendPathComponent(path, category);
    AppendPathComponent(path, std::string(name) + "." + kPresetExtension);
    return path;
}

std::string NumberedPresetName(std::string_view baseName, int number)
{
    return std::string(baseName) + " " + std::to_string(number);
}

std::string GetLastUsedPresetPath()
{
    std::string folder;
    GetPresetFolderPath(folder);
    return PresetFilePath(folder, kLastUsedCategory, NumberedPresetName(kLastUsedBaseName, 1));
}

bool ListPresetFiles(const std::string& folder, std::list<std::string>& names,
                     std::list<std::string>* folders)
{
    std::list<std::string> files;
    if (!GetFolderContents(folder, files, nullptr, folders))
        return false;
    const std::string suffix = std::string(".") + kPresetExtension;
    for (std::string& file : files) {
        // The strict size comparison skips a file whose whole name is the suffix, which would
        // otherwise be listed as an empty name.
        if (file.size() > suffix.size() && file.ends_with(suffix)) {
            file.resize(file.size() - suffix.size());
            names.push_back(std::move(file));
        }
    }
    return true;
}

int ReadPresetFile(const std::string& path, std::string& bytes)
{
    std::string reason;
    if (plat::ReadWholeFile(path, kMaxPresetFileBytes, bytes, &reason) ==
        plat::ReadFileStatus::Read)
        return 0;
    LUMAK_LOG_ERROR(kLumakErrUnavailable);
    LumakErrors::LogEntry("Cannot read the preset %s: %s\n", path.c_str(), reason.c_str());
    return kLumakErrUnavailable;
}

int WritePresetFile(const std::string& path, std::string_view bytes)
{
    return SaveToFile(path, bytes.data(), bytes.size()) ? 0 : kLumakErrFailed;
}

bool IsSameFile(const std::string& a, const std::string& b)
{
    struct stat first {};
    struct stat second {};
    // An inode number is unique only within its device, so both must match. Links to one file
    // therefore compare equal, and a path that cannot be examined equals nothing, not even itself.
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
