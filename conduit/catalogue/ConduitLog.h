#pragma once
// What the conduit logged for its latest request. Each start of the conduit empties the shared log
// and writes its banner first, so the catalogue reads it after a request and before the next one.

#include <string>
#include <vector>

namespace kvcatalogue {

// The lines of `log` after its last conduit banner (everything when there is none), empty lines
// left out.
std::vector<std::string> LinesOfLatestRequest(const std::string& log);

// Those lines of the shared log file; none when it cannot be read.
std::vector<std::string> ReadLatestRequestLog();

} // namespace kvcatalogue
