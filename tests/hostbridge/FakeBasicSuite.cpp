/*
 * Builds the fake host's suite table from free functions that reach the live FakeBasicSuite
 * through one file-wide pointer. The constructor sets that pointer and the destructor clears it,
 * so one fake can be in use at a time and the table works only while that fake lives.
 */
#include "FakeBasicSuite.h"

#include "pluginapi/PIResultCodes.h"

namespace kvtest {
namespace {

// The C tables cannot carry a pointer to their host, so the live fake is found here.
FakeBasicSuite* gCurrentFake = nullptr;

std::string Describe(const char* name, int32_t version)
{
    return std::string(name) + " v" + std::to_string(version);
}

SPErr Acquire(const char* name, int32_t version, const void** table)
{
    // Logged before the search, so a refused request is recorded too.
    gCurrentFake->acquired.push_back(Describe(name, version));
    auto found = gCurrentFake->offered.find(name);
    if (found == gCurrentFake->offered.end())
        return kSPSuiteNotFoundError;
    *table = found->second;
    return 0;
}

SPErr Release(const char* name, int32_t version)
{
    gCurrentFake->released.push_back(Describe(name, version));
    return 0;
}

PIBoolean IsEqual(const char*, const char*) { return false; }
SPErr AllocateBlock(size_t, void**) { return kSPUnimplementedError; }
SPErr FreeBlock(void*) { return kSPUnimplementedError; }
SPErr ReallocateBlock(void*, size_t, void**) { return kSPUnimplementedError; }
SPErr Undefined() { return 0; }

} // namespace

FakeBasicSuite::FakeBasicSuite()
    : suite{Acquire, Release, IsEqual, AllocateBlock, FreeBlock, ReallocateBlock, Undefined}
{
    gCurrentFake = this;
}

FakeBasicSuite::~FakeBasicSuite() { gCurrentFake = nullptr; }

} // namespace kvtest
