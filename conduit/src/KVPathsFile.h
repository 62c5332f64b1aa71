#pragma once
// Reading the image editor's Paths files, which name the installed application: for flavour 4
// on the first line, and for flavours 1, 2 and 4 in the text behind a 140-byte header.

#include <string>

namespace KVPathsFile {

// True when the Paths file of the flavour names a file that exists (flavour 0: when its Paths
// file can be opened). A file that cannot be read as expected answers false, logged.
bool NamesInstalledApplication(int flavour);

} // namespace KVPathsFile
