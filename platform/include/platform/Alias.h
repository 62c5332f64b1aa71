#pragma once
// File aliases: handles holding a record of our own that names a file by its path. An alias may
// name a file that does not exist yet, as long as its folder does.

#include <string>
#include <string_view>

#include "platform/FileRef.h"
#include "platform/Handle.h"

namespace plat {

inline constexpr int kAliasOutOfMemory = -108;
inline constexpr int kAliasFolderNotFound = -120; // the folder is not a directory

// Makes an alias of the file `name` (UTF-16) inside `folder` into a new handle in `alias`, which
// the caller disposes of. When the file does not exist the alias is still made and the answer is
// kFileRefNoSuchFile. kAliasFolderNotFound when the folder is no directory; kFileRefBadArgument, with no handle, for an invalid folder or a name that is
// empty, "." or "..", holds '/' or NUL, or is not well-formed UTF-16; kAliasOutOfMemory when no
// handle can be had.
int NewAliasMinimal(const FileRef& folder, std::u16string_view name, PIHandleRecord*& alias);

// The existing file an alias names; kFileRefNoSuchFile when it is missing, kFileRefBadArgument for
// a value that is no alias record. The handle's lock state is kept.
int ResolveAlias(PIHandleRecord* alias, FileRef& target);

// The path an alias names, whether or not its file exists (a file about to be written);
// kFileRefBadArgument for a value that is no alias record.
int AliasRecordPath(PIHandleRecord* alias, std::string& path);

} // namespace plat
