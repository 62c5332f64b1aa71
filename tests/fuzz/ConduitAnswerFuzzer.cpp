// Fuzz target of the conduit's XML answers the catalogue reads: the bytes as a settings answer
// (and the hand-over it decides) and as a preset list.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "ConduitAnswers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // In the home folder the runs give the targets, which is in memory where it can be.
    static const std::string path = [] {
        const char* home = std::getenv("HOME");
        const std::filesystem::path folder = home && *home ? home : std::filesystem::temp_directory_path();
        return (folder / ("kv-fuzz-answer-" + std::to_string(getpid()) + ".xml")).string();
    }();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));

    std::string error;
    if (const auto values = kvcatalogue::ReadSettingsAnswer(path, error)) {
        if (const auto settings = kvcatalogue::HandOverFromAnswer(*values, error))
            if (settings->editTarget < 0 || settings->editTarget > 2 || settings->fileFormat < 0 ||
                settings->fileFormat > 1)
                std::abort();
    } else if (error.empty()) {
        std::abort(); // refused without a reason
    }
    error.clear();
    if (!kvcatalogue::ReadPresetListAnswer(path, error) && error.empty())
        std::abort();
    return 0;
}
