// The built conduit program's GET_SETTINGS with its palette on the X server, answered by X input as
// a person would: the exit statuses of an answered palette whose chosen image editor cannot be
// started, because it is not found (248) or its path cannot be handed over as text (235).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ConduitFakes.h"
#include "shared/LumakErrors.h"
#include "support/TestFiles.h"
#include "support/WaitUntil.h"

namespace kvtest {
namespace {

constexpr int kEditorFlavour = 4;
const std::string kEditorName = "Adobe Photoshop CS5";

class KVPaletteOnScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallEditorFlavour();
        ClearSessionValues();
        StorePaletteSettings(1, kEditorFlavour, false);
        answer = MakeTempDir("answers") + "/settings.xml";
    }

    // The program's exit status once its palette was answered with Open: the palette's focus
    // starts in its search field, and going back from there reaches Open first.
    int GetSettingsAnsweredWithOpen()
    {
        StartedProgram conduit({KV_PALETTE_PROGRAM, "S1", "GET_SETTINGS", answer});
        const int answered = RunProgram({"/usr/bin/env", "timeout", std::to_string(kPatience.count()), "xdotool",
                                         "search", "--sync", "--all", "--onlyvisible", "--pid",
                                         std::to_string(conduit.pid()), "--name", "^Kestrovane 2$", "windowfocus",
                                         "--sync", "key", "--delay", "50", "shift+Tab", "space"})
                                 .status;
        EXPECT_EQ(answered, 0) << "the palette was not answered";
        return conduit.Wait();
    }

    // An applications folder holding the editor, as the conduit looks for it.
    static std::string ApplicationsWithEditor(const std::string& hint)
    {
        const std::string folder = MakeTempDir(hint);
        std::filesystem::create_symlink(EditorExecutable(), folder + "/" + kEditorName);
        return folder;
    }

    FakeCatalogue catalogue;
    std::string answer;
};

TEST_F(KVPaletteOnScreenTest, AnEditorThatIsNotFoundEndsWith248AfterTheAnswer)
{
    ScopedEnv applications("KESTROVANE_APPLICATIONS_DIR", MakeTempDir("no-applications"));
    EXPECT_EQ(GetSettingsAnsweredWithOpen(), 1016 & 0xFF);
    EXPECT_TRUE(std::filesystem::exists(answer));
    EXPECT_NE(ReadFileText(LumakErrors::LogPath()).find("Event (1016)"), std::string::npos);
}

TEST_F(KVPaletteOnScreenTest, AnEditorPathThatIsNotPlainTextEndsWith235AfterTheAnswer)
{
    ScopedEnv applications("KESTROVANE_APPLICATIONS_DIR", ApplicationsWithEditor("Programm\xC3\xA9s"));
    EXPECT_EQ(GetSettingsAnsweredWithOpen(), 1003 & 0xFF);
    EXPECT_TRUE(std::filesystem::exists(answer));
    EXPECT_NE(ReadFileText(LumakErrors::LogPath()).find("Event (1003)"), std::string::npos);
}

} // namespace
} // namespace kvtest
