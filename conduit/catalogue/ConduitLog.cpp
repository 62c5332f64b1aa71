/*
 * Cuts the shared log down to the conduit's latest start: ReadLatestRequestLog loads the whole
 * file, and LinesOfLatestRequest drops what it has gathered at each banner.
 */
#include "ConduitLog.h"

#include <fstream>
#include <sstream>

#include "shared/LumakErrors.h"

namespace kvcatalogue {

namespace {

constexpr char kBanner[] = "============ KVPalette ";

} // namespace

std::vector<std::string> LinesOfLatestRequest(const std::string& log)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        // Searching backwards from position 0 matches only at the start of the line, so banner
        // text further in does not clear the list.
        if (line.rfind(kBanner, 0) == 0)
            lines.clear();
        else if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> ReadLatestRequestLog()
{
    std::ifstream in(LumakErrors::LogPath(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return LinesOfLatestRequest(text.str());
}

} // namespace kvcatalogue
