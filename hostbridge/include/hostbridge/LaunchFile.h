#pragma once
// Opens a file of the machine-wide application-support folder with the default application: the
// localised text of `key` is its path inside that folder. The opener's answer; false without
// the folder.
bool LaunchFile(const char* key);
