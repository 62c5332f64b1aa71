#pragma once
// Files of the machine-wide application-support folder named by the filter bundle's texts: the
// localised text of `key` is the file's path inside that folder. Opening one with the default
// application; a failure is logged with its reason, never shown (nobody waits for the opener).

#include <string>

// The file's path when the folder and the file are there; otherwise false, and the log says
// "<what> at "<path>"" or "<what>: the machine-wide application-data folder is missing".
bool FindInstalledFile(const char* key, const char* what, std::string& path);

// Opens the file with the default application. The opener's answer; false without the file.
bool LaunchFile(const char* key);

// Opens the link that the key's text names: a URL as it stands, a relative reference as a page of
// the application-support folder (the pages of this version, which uses no network). The opener's
// answer; false without a text or the page.
bool LaunchLink(const char* key);
