// Every entry the code writes to the log ends its line, so that the next entry starts a line of its
// own: one row per call of LumakErrors::LogEntry in the sources, whose format must end with a
// line feed. (The banners and the error events are written by LumakErrors itself and tested there.)

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

struct Writer {
    std::string where;
    std::string format;
};

// The string literal that starts at `at` (a quote), as written; `at` moves past it.
std::string Literal(const std::string& text, size_t& at)
{
    const size_t start = ++at;
    while (at < text.size() && text[at] != '"')
        at += text[at] == '\\' ? 2 : 1;
    return text.substr(start, std::min(at++, text.size()) - start);
}

// The calls in one file, each with the literals its format is made of joined.
std::vector<Writer> WritersIn(const fs::path& file)
{
    static const std::string kCall = "LumakErrors::LogEntry(";
    const std::string text = kvtest::ReadFileText(file.string());
    std::vector<Writer> writers;
    for (size_t call = text.find(kCall); call != std::string::npos; call = text.find(kCall, call + 1)) {
        std::string format;
        size_t at = call + kCall.size();
        for (;;) {
            at = text.find_first_not_of(" \t\r\n", at);
            if (at == std::string::npos || text[at] != '"')
                break;
            format += Literal(text, at);
        }
        const auto line = std::count(text.begin(), text.begin() + long(call), '\n') + 1;
        if (!format.empty()) // the declaration and the definition take no literal
            writers.push_back({file.string() + ":" + std::to_string(line), format});
    }
    return writers;
}

std::vector<Writer> AllWriters()
{
    std::vector<Writer> writers;
    for (const char* folder : {"platform", "pluginapi", "shared", "dialog", "hostbridge", "engine", "launch",
                               "automation", "photoshop", "conduit", "host", "editor", "aperture", "tools"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(KV_SOURCE_DIR) / folder)) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h")) {
                const std::vector<Writer> found = WritersIn(entry.path());
                writers.insert(writers.end(), found.begin(), found.end());
            }
        }
    }
    return writers;
}

TEST(LogEntryFormatsTest, EveryWriterEndsItsLine)
{
    const std::vector<Writer> writers = AllWriters();
    const auto displayProfile = std::find_if(writers.begin(), writers.end(), [](const Writer& writer) {
        return writer.format.rfind("The display profile cannot be used", 0) == 0;
    });
    EXPECT_NE(displayProfile, writers.end()) << "the scan missed a known writer";
    for (const Writer& writer : writers) {
        const std::string& format = writer.format;
        EXPECT_TRUE(format.size() >= 2 && format.compare(format.size() - 2, 2, "\\n") == 0)
            << writer.where << ": \"" << format << "\"";
    }
}

} // namespace
