/*
 * Decides whether an editor is installed by taking one line of its Paths file as the application's
 * path, which must name an existing file. For flavour 4 the first line is tried before the line
 * behind the header, while flavour 0 is settled once its file opens. The steps share one FILE and
 * its reading position, so the header form rewinds before it reads.
 */
#include "KVPathsFile.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "conduit/KVPhotoshopFlavors.h"
#include "shared/LumakErrors.h"
#include "shared/LumakFileUtils.h"

namespace KVPathsFile {

namespace {

constexpr size_t kLineBufferSize = 1024;
constexpr size_t kHeaderPartBytes = 70; // the header is read as two parts of this size
constexpr int kFirstLineFlavor = 4;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// The line at the reading position without its terminator: it ends at the first CR, LF or NUL,
// whichever way the file ends its lines. Nullopt at the end of the file.
std::optional<std::string> ReadLine(FILE* file)
{
    // fgets stores at most 1023 characters and a NUL, so a longer line comes back cut.
    char buffer[kLineBufferSize] = {};
    if (!std::fgets(buffer, sizeof buffer, file))
        return std::nullopt;
    return std::string(buffer, std::strcspn(buffer, "\r\n"));
}

bool NamesExistingFile(const std::string& line)
{
    return !line.empty() && FileExists(KVPhotoshopFlavors::ExpandTilde(line)) != 0;
}

bool SkipHeaderPart(FILE* file)
{
    char part[kHeaderPartBytes];
    return std::fread(part, 1, sizeof part, file) == sizeof part;
}

bool HeaderFormNamesApplication(FILE* file, const std::string& pathsFile)
{
    std::rewind(file);
    // Two parts of 70 bytes put the path at offset 140. A file of exactly 140 bytes passes here
    // and fails at the ReadLine below.
    if (!SkipHeaderPart(file) || !SkipHeaderPart(file)) {
        LumakErrors::LogEntry("KVPaletteModel::PhotoshopFlavorExists> Paths file \"%s\" is not the right size!\n",
                              pathsFile.c_str());
        return false;
    }
    const std::optional<std::string> line = ReadLine(file);
    if (!line) {
        LumakErrors::LogEntry("KVPaletteModel::PhotoshopFlavorExists> Paths file \"%s\" is not the right format!\n",
                              pathsFile.c_str());
        return false;
    }
    return NamesExistingFile(*line);
}

} // namespace

bool NamesInstalledApplication(int flavour)
{
    const std::string pathsFile = KVPhotoshopFlavors::PathsFile(flavour);
    // Flavours without a Paths file, such as 3 and 5, end here, as does a preferences folder that
    // is not found.
    if (pathsFile.empty())
        return false;
    const File file(FOpen(pathsFile, "rb"));
    if (!file)
        return false;
    if (flavour == 0)
        return true;
    // A first line that names no existing file does not settle the answer: the header form is
    // still tried.
    if (flavour == kFirstLineFlavor) {
        const std::optional<std::string> line = ReadLine(file.get());
        if (line && NamesExistingFile(*line))
            return true;
        if (!line)
            LumakErrors::LogEntry(
                "KVPaletteModel::PhotoshopFlavorExists> Paths file \"%s\" does not include the path to the application!\n",
                pathsFile.c_str());
    }
    return HeaderFormNamesApplication(file.get(), pathsFile);
}

} // namespace KVPathsFile
