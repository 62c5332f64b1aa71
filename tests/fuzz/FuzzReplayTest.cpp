// Runs one fuzz target over its stored corpus (seeds our writers made and every input that ever
// failed), so that every build checks them without a fuzzing engine.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TestFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(FuzzReplayTest, EveryCorpusFileIsReadWithoutAFault)
{
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(KV_FUZZ_CORPUS)) {
        SCOPED_TRACE(entry.path().string());
        const std::vector<unsigned char> bytes = kvtest::ReadFileBytes(entry.path().string());
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
        ++files;
    }
    EXPECT_GT(files, 0u);
}

} // namespace
