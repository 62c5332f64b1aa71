#pragma once
// Reading a whole file that may come from anyone: only a regular file is read (a FIFO or device in
// its place can neither stall nor flood the caller), and never more than the caller allows.

#include <cstddef>
#include <string>

namespace plat {

enum class ReadFileStatus { Read, Missing, NotAFile, TooLarge, Failed };

// On anything but Read, `bytes` is empty and `error` (when given) says why in words.
ReadFileStatus ReadWholeFile(const std::string& path, size_t maxBytes, std::string& bytes,
                             std::string* error = nullptr);

} // namespace plat
