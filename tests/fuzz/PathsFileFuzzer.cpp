// Fuzz target of the editor's Paths files the conduit reads: the bytes as the Paths file of the
// first-line flavour, of an older (header) flavour and of the default one.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "KVPathsFile.h"
#include "conduit/KVPhotoshopFlavors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const int flavour : {0, 1, 4}) {
        const std::string path = KVPhotoshopFlavors::PathsFile(flavour);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), std::streamsize(size));
        KVPathsFile::NamesInstalledApplication(flavour);
    }
    return 0;
}
