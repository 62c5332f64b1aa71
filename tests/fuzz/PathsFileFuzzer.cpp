// Fuzz target of the editor's Paths files the conduit reads: the bytes as the Paths file of the
// first-line flavour, of an older (header) flavour and of the default one. Then a file named
// after the bytes is made, the editor's text naming it written as each flavour's Paths file, and
// the conduit must find it installed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "KVPathsFile.h"
#include "conduit/KVPhotoshopFlavors.h"
#include "editor/EditorInstall.h"

namespace {

constexpr int kFlavours[] = {0, 1, 4};
constexpr size_t kMaxNameBytes = 200;

void WriteFile(const std::string& path, std::string_view text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), std::streamsize(text.size()));
}

// A file name made of the bytes: no separator, NUL or line end.
std::string NameOf(std::string_view bytes)
{
    std::string name = "app-";
    for (const char byte : bytes.substr(0, kMaxNameBytes))
        if (byte != '/' && byte != '\0' && byte != '\n' && byte != '\r')
            name += byte;
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const int flavour : kFlavours) {
        WriteFile(KVPhotoshopFlavors::PathsFile(flavour), bytes);
        KVPathsFile::NamesInstalledApplication(flavour);
    }

    const std::string folder = std::filesystem::path(KVPhotoshopFlavors::PathsFile(0)).parent_path().string();
    const std::string application = folder + "/" + NameOf(bytes);
    WriteFile(application, "");
    for (const int flavour : kFlavours) {
        WriteFile(KVPhotoshopFlavors::PathsFile(flavour), kveditor::EditorInstall::PathsFileText(flavour, application));
        if (!KVPathsFile::NamesInstalledApplication(flavour))
            std::abort();
    }
    std::filesystem::remove(application);
    return 0;
}
