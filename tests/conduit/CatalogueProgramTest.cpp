// The kvcatalogue program with a stand-in conduit: its refusals, its registration as the running
// catalogue while the conduit runs, and the requests it makes for an edit without a display.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/Workspace.h"
#include "support/TestFiles.h"

namespace kvtest {
namespace {

std::vector<std::string> Catalogue(std::vector<std::string> words)
{
    words.insert(words.begin(), KVCATALOGUE_PROGRAM);
    return words;
}

TEST(CatalogueProgramTest, BadCommandLinesGetTheUsageAndStatusTwo)
{
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {}, {"edit"}, {"edit", "--bogus", "a.tif"}, {"settings", "more"}, {"EDIT", "a.tif"}}) {
        const ProgramRun run = RunProgram(Catalogue(words));
        EXPECT_EQ(run.status, 2) << words.size();
        EXPECT_NE(run.errors.find("usage: kvcatalogue settings"), std::string::npos) << run.errors;
    }
}

TEST(CatalogueProgramTest, EditWithoutADisplayHandsOverAFactoryCopyWhileRegisteredAsTheCatalogue)
{
    const std::string folder = MakeTempDir("edit");
    const std::string record = folder + "/requests.txt";
    const std::string conduit = folder + "/conduit";
    // Records each request and whether the catalogue is registered while it runs; edits the image
    // as the editor would save it.
    WriteFileText(conduit, "#!/bin/sh\n"
                           "printf '%s|' \"$@\" >> '" + record + "'\n"
                           "[ \"$2\" = PROCESS_IMAGE ] && echo edited >> \"$4\"\n"
                           "grep -rqs com.adobe.Lightroom3 \"$XDG_RUNTIME_DIR\" && echo registered >> '" + record +
                               "' || echo unregistered >> '" + record + "'\n");
    chmod(conduit.c_str(), 0755);
    const std::string image = folder + "/photo.jpg";
    std::filesystem::copy_file(std::string(KV_SAMPLE_IMAGE), image);
    ScopedEnv named("KVPALETTE", conduit);
    ScopedEnv noX("DISPLAY", "");
    ScopedEnv noWayland("WAYLAND_DISPLAY", "");
    ScopedEnv noPlatform("QT_QPA_PLATFORM", "");

    const ProgramRun run = RunProgram(Catalogue({"edit", "--preset", "/p/P.kvp", image}));
    EXPECT_EQ(run.status, 0) << run.errors;
    const std::string copy = folder + "/photo-Edit.psd";
    EXPECT_TRUE(std::filesystem::exists(copy));
    const std::string requests = ReadFileText(record);
    const size_t bar = requests.find('|');
    ASSERT_NE(bar, std::string::npos) << requests;
    const std::string session = requests.substr(0, bar);
    EXPECT_EQ(session.size(), 32u);
    EXPECT_EQ(requests, session + "|PROCESS_IMAGE|false|" + copy + "|/p/P.kvp||registered\n" + session +
                            "|TOUCH_IMAGE|" + copy + "|registered\n");
    EXPECT_FALSE(plat::RunningApplicationWithIdentifier("com.adobe.Lightroom3")) << "registered only while it runs";
}

} // namespace
} // namespace kvtest
