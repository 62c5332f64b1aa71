#pragma once
// A name that stands for one visible file in a folder, and nothing else: no path, no "." or ".."
// and no hidden file.

#include <string_view>

namespace plat {

inline bool IsPlainFileName(std::string_view name)
{
    return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

} // namespace plat
