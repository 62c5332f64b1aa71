#pragma once
// Reading a whole file that may come from anyone: only a regular file is read (a FIFO or device in
// its place can neither stall nor flood the caller), and never more than the caller allows.

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

enum class ReadFileStatus { Read, Missing, NotAFile, TooLarge, Failed };

// Opens a regular file for reading, without waiting on a FIFO or device in its place: Read with
// `fd` (the caller closes it) and the file's size, else the status and (when given) why in words.
ReadFileStatus OpenRegularFile(const std::string& path, int& fd, uint64_t& size,
                               std::string* error = nullptr);

// On anything but Read, `bytes` is empty and `error` (when given) says why in words.
ReadFileStatus ReadWholeFile(const std::string& path, size_t maxBytes, std::string& bytes,
                             std::string* error = nullptr);

} // namespace plat
