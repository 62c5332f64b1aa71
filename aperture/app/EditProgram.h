#pragma once
// kv2-edit: the stand-in of the photo application. Files are processed one at a time, in order,
// each through an editable version that becomes the output only after success; one line per file
// as it finishes. Exit status 0 when every file was applied, 1 when one failed or the user
// cancelled, 2 for a bad command line, missing plug-ins or no display where one is needed.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "EditPlugInModule.h"

// `runner` replaces the edit plug-in's module (tests inject their runs through it).
int RunEditProgram(const std::vector<std::string>& arguments, const std::string& programPath, std::ostream& out,
                   std::ostream& err, std::optional<EditRunner> runner = std::nullopt);
