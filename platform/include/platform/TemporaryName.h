#pragma once
// The name of a temporary file written beside the file it will replace.

#include <string>

namespace plat {

// "." + `stem` + `ending`, where `ending` holds mkstemp's "XXXXXX" and what follows it. The stem
// is shortened, at a character boundary, as far as the name needs to stay within the file
// system's limit on a name's bytes: a name that is legal must not fail for its temporary's sake.
std::string TemporaryName(const std::string& stem, const std::string& ending);

} // namespace plat
