// Plug-in bundles loaded as modules: each keeps its own globals and its own copy of the support
// library, functions are found by name, and a bundle that cannot be loaded says why.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/Bundle.h"
#include "platform/BigEndian.h"
#include "platform/PropertyList.h"
#include "platform/ResourceMap.h"
#include "shared/LumakMemoryAllocator.h"
#include "support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using plat::Bundle;

using SetCounter = void* (*)(int32_t);
using GetCounter = int32_t (*)();
using RecordedSize = uint64_t (*)(void*);
using FilterEntry = void (*)(int16_t, void*, intptr_t*, int16_t*);
using AutomationEntry = int32_t (*)(const char*, const char*, void*);

// The cast is unchecked: Function must match the signature the module really exports. A name that
// is not found gives null, which callers test before they call.
template <typename Function>
Function Lookup(Bundle& bundle, const char* name)
{
    return reinterpret_cast<Function>(bundle.functionPointer(name));
}

// The test functions every probe exports.
struct Probe {
    // A constructor cannot use the ASSERT macros, so failures are recorded and the pointers stay
    // null. Tests must therefore check usable() before calling through them.
    explicit Probe(const char* path)
    {
        std::string error;
        bundle = Bundle::Open(path, &error);
        if (!bundle)
            ADD_FAILURE() << error;
        else if (!bundle->loadExecutable(&error))
            ADD_FAILURE() << error;
        else {
            set = Lookup<SetCounter>(*bundle, "ProbeSetCounter");
            get = Lookup<GetCounter>(*bundle, "ProbeGetCounter");
            recorded = Lookup<RecordedSize>(*bundle, "ProbeRecordedSize");
        }
    }

    bool usable() const { return set && get && recorded; }

    std::shared_ptr<Bundle> bundle;
    SetCounter set = nullptr;
    GetCounter get = nullptr;
    RecordedSize recorded = nullptr;
};

// Two probe modules run side by side, and each change made in one is checked for its absence in
// the other.
TEST(PluginLoadingTest, EveryModuleKeepsItsOwnGlobalsAndSupportLibraryState)
{
    Probe a(KV_COUNTER_PROBE_A);
    Probe b(KV_COUNTER_PROBE_B);
    ASSERT_TRUE(a.usable() && b.usable());
    // Both modules export the same name, so equal addresses would mean that the second lookup had
    // landed in the first module.
    EXPECT_NE(reinterpret_cast<void*>(a.get), reinterpret_cast<void*>(b.get));

    // The number serves twice: it becomes the module's counter and the recorded size of the block
    // that is returned.
    void* blockA = a.set(100);
    void* blockB = b.set(200);
    ASSERT_NE(blockA, nullptr);
    ASSERT_NE(blockB, nullptr);
    EXPECT_EQ(a.get(), 100);
    EXPECT_EQ(b.get(), 200);

    // Each module's allocator knows its own block only, and the program's knows neither.
    EXPECT_EQ(a.recorded(blockA), 100u);
    EXPECT_EQ(a.recorded(blockB), 0u);
    EXPECT_EQ(b.recorded(blockB), 200u);
    EXPECT_EQ(b.recorded(blockA), 0u);
    EXPECT_EQ(LumakMemoryAllocator::GetBufSize(blockA), 0u);

    // The entry of one module counts in that module alone.
    auto entry = Lookup<FilterEntry>(*a.bundle, "FilterPluginMain");
    ASSERT_NE(entry, nullptr);
    // The entry raises the counter from 100 to 101, sets data to 1 and replaces the -1 in result
    // with 0.
    intptr_t data = 0;
    int16_t result = -1;
    entry(0, nullptr, &data, &result);
    EXPECT_EQ(a.get(), 101);
    EXPECT_EQ(b.get(), 200);
    EXPECT_EQ(data, 1);
    EXPECT_EQ(result, 0);

    // Opening a probe again can answer the module already loaded, so the counters are put back for
    // later tests.
    a.set(0);
    b.set(0);
}

TEST(PluginLoadingTest, ABundleOpenedAgainAnswersTheSameModule)
{
    Probe first(KV_COUNTER_PROBE_A);
    ASSERT_TRUE(first.usable());
    first.set(7);
    Probe again(KV_COUNTER_PROBE_A);
    ASSERT_TRUE(again.usable());
    // The first probe is still open here, and the second must share its Bundle object, not just
    // load the same file. That is why the 7 set through the first is read through the second.
    EXPECT_EQ(again.bundle, first.bundle);
    EXPECT_EQ(again.get(), 7);
    first.set(0);
}

TEST(PluginLoadingTest, FunctionsAreFoundByNameAndLoadTheModuleOnDemand)
{
    std::shared_ptr<Bundle> bundle = Bundle::Open(KV_AUTOMATION_PROBE);
    ASSERT_NE(bundle, nullptr);
    // There is no call of loadExecutable before this: the first lookup loads the module itself.
    auto entry = Lookup<AutomationEntry>(*bundle, "AutoPluginMain");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Lookup<AutomationEntry>(*bundle, "AutoPluginMain"), entry);
    EXPECT_EQ(entry("caller", "selector", nullptr), 0);
    EXPECT_NE(entry(nullptr, "selector", nullptr), 0);

    // The last name is the mangled LumakMemoryAllocator::Alloc(unsigned long, int): the module's
    // support library must not be reachable by name.
    for (const char* missing :
         {"FilterPluginMain", "CountProbeCall", "", "_ZN20LumakMemoryAllocator5AllocEmi"})
        EXPECT_EQ(bundle->functionPointer(missing), nullptr) << missing;
    // The view is 16 characters long: 14 of the name, a zero and an x. A lookup that stopped at
    // the zero would wrongly find the entry.
    EXPECT_EQ(bundle->functionPointer(std::string_view("AutoPluginMain\0x", 16)), nullptr);

    // An address inside the module leads back to its bundle folder, not to the module file, and
    // with links resolved, hence the canonical path.
    EXPECT_EQ(Bundle::BundlePathOfModuleContaining(reinterpret_cast<void*>(entry)),
              fs::canonical(KV_AUTOMATION_PROBE).string());
}

TEST(PluginLoadingTest, TheBundleCarriesItsInfoAndResourceMap)
{
    std::shared_ptr<Bundle> bundle = Bundle::Open(KV_COUNTER_PROBE_B);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->identifier(), "com.lumakworks.test.CounterProbeB");
    EXPECT_EQ(bundle->infoValue("CFBundleName").stringValue(), "CounterProbeB");
    EXPECT_EQ(bundle->infoValue("CFBundleVersion").stringValue(), KV_PROJECT_VERSION);
    EXPECT_EQ(bundle->infoValue("CFBundleDevelopmentRegion").stringValue(), "en");
    EXPECT_TRUE(fs::is_regular_file(bundle->executablePath()));
    EXPECT_EQ(bundle->localizedString("greeting", "", "Probe"), "Hello from a probe");

    // The resource calls below name no map and read the one opened here, so it has to stay in
    // scope until they are done.
    plat::ScopedResourceMap map(*bundle);
    ASSERT_TRUE(map.isOpen()) << map.error();
    ASSERT_EQ(plat::Count1Resources(plat::MakeResType("PiPL")), 1);
    auto pipl = plat::Get1IndResource(plat::MakeResType("PiPL"), 1);
    // The read below takes bytes 4 to 7, so at least 8 must be there. Resource indexes start at 1.
    ASSERT_TRUE(pipl && pipl->size() >= 8);
    EXPECT_EQ(plat::ReadBigEndian32(pipl->data() + 4), 4u); // kind, name, entry, event
}

// A bundle folder with that executable name and, when `contents` is given, that file as its
// module.
std::shared_ptr<Bundle> MakeBundle(const std::string& name, const char* executable,
                                   const char* contents)
{
    std::string path = kvtest::MakeTempDir("broken") + "/" + name + ".plugin";
    fs::create_directories(path + "/Contents/Linux");
    plat::Plist info = plat::Plist::dictionary();
    info.set("CFBundleIdentifier", plat::Plist::string("test.broken." + name));
    // Without an executable name the key is left out of Info.plist altogether, which is the first
    // case of the test below.
    if (executable)
        info.set("CFBundleExecutable", plat::Plist::string(executable));
    kvtest::WriteFileText(path + "/Contents/Info.plist", plat::WritePlistXml(info));
    // The module file is named after the executable with ".so" added: "Garbage" becomes
    // Contents/Linux/Garbage.so. Without contents no file is written, so the module is missing.
    if (executable && contents)
        kvtest::WriteFileText(path + "/Contents/Linux/" + executable + ".so", contents);
    return Bundle::Open(path);
}

TEST(PluginLoadingTest, AModuleThatCannotBeLoadedIsReportedAndFindsNothing)
{
    struct Case {
        const char* what;
        const char* executable;
        const char* contents;
        // Text the message must contain: the Info.plist key when the name is at fault, the file
        // name when the module is.
        const char* reason;
    };
    const Case cases[] = {
        {"no executable named", nullptr, nullptr, "CFBundleExecutable"},
        {"executable name leaving the folder", "../../x", nullptr, "CFBundleExecutable"},
        {"module missing", "Absent", nullptr, "Absent.so"},
        {"module not a shared object", "Garbage", "not an ELF file", "Garbage.so"},
    };
    for (const Case& c : cases) {
        std::shared_ptr<Bundle> bundle = MakeBundle("Broken", c.executable, c.contents);
        // Opening succeeds even for a broken bundle; the fault shows only when its module is
        // loaded.
        ASSERT_NE(bundle, nullptr) << c.what;
        std::string error;
        EXPECT_FALSE(bundle->loadExecutable(&error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        // A lookup after the failed load must answer null, although lookups load modules on
        // demand.
        EXPECT_EQ(bundle->functionPointer("FilterPluginMain"), nullptr) << c.what;
    }
}

} // namespace
