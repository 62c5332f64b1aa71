#pragma once
// Special folders of the original system, mapped to the XDG locations of the current user and to
// the installed share folder of the machine. HOME and every XDG_* variable are honoured at each
// call, so that tests run inside a temporary folder.

#include <cstdint>
#include <string>

namespace plat {

enum class FolderDomain { User, Local };

// Folder types, four-character codes.
inline constexpr uint32_t kApplicationSupportFolder = 0x61737570; // 'asup'
inline constexpr uint32_t kPreferencesFolder = 0x70726566;        // 'pref'
inline constexpr uint32_t kCachesFolder = 0x63616368;             // 'cach'
inline constexpr uint32_t kLogsFolder = 0x6C6F6773;               // 'logs'

// User domain: 'asup' $XDG_DATA_HOME (~/.local/share), 'pref' $XDG_CONFIG_HOME (~/.config),
// 'cach' $XDG_CACHE_HOME (~/.cache), 'logs' $XDG_STATE_HOME (~/.local/state); a missing user
// folder is created with mode 0700, as the XDG rules ask. Local domain: 'asup' is
// $KESTROVANE_SHARE_DIR when set, else the running program's share folder (ShareFolderOfProgram);
// it is never created.
// Answers false, leaving `path` alone, for an unknown type or a folder that cannot be found.
bool FindFolder(FolderDomain domain, uint32_t folderType, std::string& path);

// Where the user folder of that type is, without creating it; false for an unknown type or when
// no home folder is known.
bool UserFolderPath(uint32_t folderType, std::string& path);

// The machine-wide share folder of the program at `executable`, found beside it so that a build
// tree and an installed prefix both work wherever they are: in a build tree the stage beside the
// program's folder ("<folder>/../stage/share"), installed the prefix's ("<folder>/../share"). A
// bundle's program counts as living in the folder that holds the bundle. False when neither exists.
bool ShareFolderOfProgram(const std::string& executable, std::string& path);

} // namespace plat
