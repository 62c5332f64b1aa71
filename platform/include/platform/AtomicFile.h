#pragma once
// Replacing a file so that a failure leaves the original byte-identical: write a temporary file
// in the same folder, check every write, fsync, close, then rename over the original.

#include <cstddef>
#include <string>

namespace plat {

// Answers true when every byte reached the disk under `path`. On failure `error` (when given)
// says what went wrong in words, the temporary file is gone and the original is unchanged.
bool WriteFileAtomically(const std::string& path, const void* bytes, size_t count,
                         std::string* error = nullptr);

} // namespace plat
