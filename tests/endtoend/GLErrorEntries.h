#pragma once
// The entries of the shared log that tell of a failed OpenGL step, by the forms the programs write
// them in: an error event ("Event (code) on line N of file") whose code is an OpenGL error flag or
// one of the system's own OpenGL result codes, and a texture layer's release of a name that is no
// texture ("... N is NOT a texture!"). Which source file wrote the entry does not matter.

#include <string>
#include <vector>

namespace kvtest {

std::vector<std::string> GLErrorEntries(const std::string& log);

} // namespace kvtest
