// kvrez: compiles a resource description (see ResourceDescription.h) into a resource map.
//   kvrez <description> <output map>
// Exit status 0 when the map was written; 1, with the reason on standard error, otherwise.

#include <cstdio>
#include <string>
#include <vector>

#include "ResourceDescription.h"
#include "platform/ReadWholeFile.h"
#include "platform/ResourceMap.h"

namespace {

constexpr size_t kMaxDescriptionBytes = size_t{16} << 20;

int Fail(const std::string& text)
{
    std::fprintf(stderr, "kvrez: %s\n", text.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Fail("usage: kvrez <description> <output map>");
    const std::string descriptionPath = argv[1];
    const std::string outputPath = argv[2];
    std::string text;
    std::string error;
    if (plat::ReadWholeFile(descriptionPath, kMaxDescriptionBytes, text, &error) !=
        plat::ReadFileStatus::Read)
        return Fail(error);
    std::vector<plat::Resource> resources;
    if (!kvrez::ParseResourceDescription(text, resources, error))
        return Fail(descriptionPath + ": " + error);
    if (!plat::WriteResourceMapFile(outputPath, resources, &error))
        return Fail(outputPath + ": " + error);
    return 0;
}
