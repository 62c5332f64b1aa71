#pragma once
// Files of the machine-wide application-support folder named by the filter bundle's texts: the
// localised text of `key` is the file's path inside that folder.

#include <string>

// The file's path; false, leaving `path` alone, without the folder.
bool InstalledFilePath(const char* key, std::string& path);

// Opens the file with the default application. The opener's answer; false without the folder.
bool LaunchFile(const char* key);
