// The conduit session's utilities on the test host: the file the conduit left, the hand-back by
// the path's extension, and the session domain shared with another process.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "hostbridge/KVConduitUtils.h"
#include "hosttest/TestHostFixture.h"
#include "platform/PropertyList.h"
#include "platform/RunningApplications.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "shared/KVSessionPrefs.h"
#include "shared/LumakResultCodes.h"
#include "support/TestFiles.h"

namespace kvtest {
namespace {

// An absent path stores an empty Plist, which is not the same as storing an empty string. Without
// synchronize the value need not reach the separate store that the code under test opens.
void SetSmartObjectPath(const std::optional<std::string>& path)
{
    KVSessionPrefs session;
    session.putPropertyList(KVSessionPrefs::kSmartObjectFilePath, path ? plat::Plist::string(*path) : plat::Plist());
    session.synchronize();
}

std::string ExistingFile(const std::string& name)
{
    const std::string path = MakeTempDir("conduit") + "/" + name;
    WriteFileText(path, "old");
    return path;
}

// Keeps the order of the plays. Leaving out the mode change lets a JPEG save be compared with the
// same flatten, save, close list as a TIFF save.
std::vector<DescriptorEventID> Events(const TestHost& host)
{
    std::vector<DescriptorEventID> events;
    for (const HostCall& call : host.Plays())
        if (call.event != kEventConvertMode) // the JPEG copy's depth change
            events.push_back(call.event);
    return events;
}

// The class of the save's 'As  ' object; 0 for a save in place.
uint32_t SavedFormat(const TestHost& host)
{
    for (const HostCall& call : host.Plays())
        if (call.event == kEventSave && call.descriptor)
            for (const _Descriptor& item : *call.descriptor)
                if (item.key == kKeyAs)
                    return item.LowCode();
    return 0;
}

// Also holds while a document is still open, as after a refused save: the live counts are expected
// to be zero there too.
void ExpectNothingLeft(const TestHost& host)
{
    EXPECT_EQ(host.Live(), LiveCounts{}) << "objects left alive";
    EXPECT_TRUE(host.Misuses().empty());
}

class ConduitUtilsTest : public ::testing::Test {
protected:
    // The session domain outlives a single test, so a path left by an earlier one would otherwise
    // be taken for an untitled document. The session state is not reset here; tests that depend on
    // it write it themselves.
    void SetUp() override { SetSmartObjectPath(std::nullopt); }
};

TEST_F(ConduitUtilsTest, TheDocumentIsSavedByTheLastThreeCharactersOfItsPathAndClosed)
{
    struct Row {
        const char* name;
        bool flattened;
        uint32_t format; // 0: saved in place
    };
    // Exactly three characters are compared, in the cases listed: "a.tiff" ends in "iff" and
    // "a.jpeg" in "peg", so both are saved in place, and the mixed case of "a.Jpg" matches neither
    // "jpg" nor "JPG". The PSD row is the one with a format of its own that is not flattened
    // first.
    const Row rows[] = {
        {"a.jpg", true, PI_FOURCC('J', 'P', 'E', 'G')},  {"a.JPG", true, PI_FOURCC('J', 'P', 'E', 'G')},
        {"a.psd", false, PI_FOURCC('P', 'h', 't', '3')}, {"a.tif", true, PI_FOURCC('T', 'I', 'F', 'F')},
        {"a.TIF", true, PI_FOURCC('T', 'I', 'F', 'F')},  {"a.tiff", false, 0},
        {"a.jpeg", false, 0},                            {"a.Jpg", false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new host for each row starts with no recorded plays, so Events returns this save
        // alone.
        TestHost host;
        host.Document().path = ExistingFile(row.name);
        ASSERT_EQ(KVConduitUtils::SaveDocumentForConduit(), 0);
        std::vector<DescriptorEventID> expected;
        if (row.flattened)
            expected.push_back(kEventFlattenImage);
        expected.insert(expected.end(), {kEventSave, kEventClose});
        EXPECT_EQ(Events(host), expected);
        EXPECT_EQ(SavedFormat(host), row.format);
        EXPECT_TRUE(host.App().documents.empty());
        ExpectNothingLeft(host);
    }
}

TEST_F(ConduitUtilsTest, AnUntitledDocumentGoesToTheConduitsFileOrStaysOpen)
{
    struct Row {
        const char* name;
        std::optional<std::string> smartObjectPath;
        int answer;
        std::vector<DescriptorEventID> events;
    };
    const Row rows[] = {
        {"path", ExistingFile("smart object.tif"), 0, {kEventFlattenImage, kEventSave, kEventClose}},
        {"no path", std::nullopt, kLumakErrPrefsMissing, {}},
        {"empty path", std::string(), kLumakErrPrefsMissing, {}},
        // Too short for an extension: saved in place, as any path without one of the three.
        {"short path", std::string("ab"), 0, {kEventSave, kEventClose}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetSmartObjectPath(row.smartObjectPath);
        TestHost host;
        // Called for its effect: it opens a document that has no path, which sends the save to the
        // session's path.
        host.Document();
        EXPECT_EQ(KVConduitUtils::SaveDocumentForConduit(), row.answer);
        EXPECT_EQ(Events(host), row.events);
        // The document must be closed exactly when the answer is 0; on a missing path it stays
        // open and no event is played.
        EXPECT_EQ(host.App().documents.empty(), row.answer == 0);
        ExpectNothingLeft(host);
    }
}

TEST_F(ConduitUtilsTest, AFailingSaveLeavesTheDocumentOpenAndTheFileAsItWas)
{
    const std::string folder = MakeTempDir("replaced");
    const std::string path = folder + "/photo.tif";
    WriteFileText(path, "old");
    SetSmartObjectPath(path);
    // With a plain file in place of the folder, the path has no directory to be written into, so
    // the save fails whatever rights the user has. The folder must be removed first, since a file
    // cannot be written over a directory.
    std::filesystem::remove_all(folder);
    WriteFileText(folder, "a file where the folder was");
    TestHost host;
    host.Document();
    EXPECT_NE(KVConduitUtils::SaveDocumentForConduit(), 0);
    EXPECT_EQ(host.App().documents.size(), 1u);
    for (const DescriptorEventID event : Events(host))
        EXPECT_NE(event, kEventClose);
    // The obstacle must still be there with its text: a failed save may not clear the way by
    // replacing it.
    EXPECT_EQ(ReadFileText(folder), "a file where the folder was");
    ExpectNothingLeft(host);
}

TEST_F(ConduitUtilsTest, TheConduitsPathIsReadWhenItFitsItsBuffer)
{
    // Two bytes a character, so the limit falls inside no character.
    const std::string accented = "\xc3\xa9";
    // Builds a path of exactly the given byte count. For 4999 that is the slash and 2499 two-byte
    // characters; for 5000 a third byte would be needed for the next character, so resize adds one
    // 'x' instead.
    const auto text = [&](size_t bytes) {
        std::string made = "/";
        while (made.size() + accented.size() <= bytes)
            made += accented;
        made.resize(bytes, 'x');
        return made;
    };
    struct Row {
        std::string path;
        int answer;
    };
    // The limit counts bytes, not characters: 4999 bytes, here just 2500 characters, still fit,
    // and one byte more is refused.
    const Row rows[] = {
        {text(4999), 0},
        {text(5000), KVConduitUtils::kErrTooLong},
        {"/tmp/with blanks/and \"quotes\" and 'single'/\xe5\x86\x99\xe7\x9c\x9f.tif", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path.size());
        SetSmartObjectPath(row.path);
        // Preset so that the check below can tell that a refused read leaves the caller's string
        // alone.
        std::string read = "unchanged";
        EXPECT_EQ(KVConduitUtils::GetSmartObjectFilePathFromConduit(read), row.answer);
        EXPECT_EQ(read, row.answer == 0 ? row.path : "unchanged");
    }
}

TEST_F(ConduitUtilsTest, AFileWithBlanksQuotesAndOtherScriptsIsSavedUnderItsName)
{
    // The name has to survive the session store as well as the save. The multi-byte characters
    // stand right before ".tif", yet the last three bytes are plain ASCII and still select TIFF.
    const std::string path = ExistingFile("with blanks \"quoted\" '\xe5\x86\x99\xe7\x9c\x9f'.tif");
    SetSmartObjectPath(path);
    TestHost host;
    host.Document();
    ASSERT_EQ(KVConduitUtils::SaveDocumentForConduit(), 0);
    EXPECT_EQ(SavedFormat(host), PI_FOURCC('T', 'I', 'F', 'F'));
    ExpectNothingLeft(host);
}

TEST_F(ConduitUtilsTest, TheSessionIsProcessingOnlyWhileTheConduitRunsWithStateOne)
{
    struct Row {
        bool registered;
        std::optional<int32_t> state;
        bool processing;
    };
    // Both conditions are needed: state 1 without a registered program is not processing, and
    // neither is a registered program with state 0, 3 or none.
    const Row rows[] = {
        {false, std::nullopt, false}, {false, 1, false}, {true, std::nullopt, false},
        {true, 0, false},             {true, 1, true},   {true, 3, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.registered) + " " + std::to_string(row.state.value_or(-1)));
        {
            // Written and synchronised in a scope of its own, so this store is gone before the
            // questions below are asked.
            KVSessionPrefs session;
            session.putPropertyList(KVSessionPrefs::kSessionState,
                                    row.state ? plat::Plist::integer(*row.state) : plat::Plist());
            session.synchronize();
        }
        // Declared outside the if so that the registration lasts through both checks and ends with
        // the row.
        std::unique_ptr<plat::ApplicationRegistration> conduit;
        if (row.registered)
            conduit = plat::RegisterRunningApplication({std::string(KVSessionPrefs::kDomain), "KVPalette", "", 0, ""});
        EXPECT_EQ(KVConduitUtils::IsAnyConduitRunning(), row.registered);
        EXPECT_EQ(KVConduitUtils::IsConduitProcessingImage(), row.processing);
    }
}

TEST_F(ConduitUtilsTest, OnlyTheExactIdentifierOfALiveProgramCounts)
{
    // Held until the end of the test, so the last check also shows that this other identifier does
    // not count once the real one is gone.
    auto variant = plat::RegisterRunningApplication({"com.lumakworks.conduit.kestrovane2.Lightroom", "KVPalette", "", 0, ""});
    EXPECT_FALSE(KVConduitUtils::IsAnyConduitRunning());

    // The pipe orders the two processes: the child writes a byte after registering, and the
    // parent's read waits for it. Without that, the parent could ask before the registration
    // exists.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        auto registration = plat::RegisterRunningApplication({std::string(KVSessionPrefs::kDomain), "KVPalette", "", 0, ""});
        (void)!write(ready[1], "y", 1);
        // The loop goes back to sleep if a signal wakes pause. The child must not leave this
        // block, or it would carry on with the parent's checks and the remaining tests.
        for (;;)
            pause();
    }
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    EXPECT_TRUE(KVConduitUtils::IsAnyConduitRunning());
    // SIGKILL lets no destructor run, so the child cannot withdraw its registration; the lookup
    // has to notice that the process is dead. Waiting first matters because an unreaped child
    // still occupies its process id.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(KVConduitUtils::IsAnyConduitRunning());
    close(ready[0]);
    close(ready[1]);
}

TEST_F(ConduitUtilsTest, WhatAnotherProcessWritesAndSynchronisesAFreshStoreReads)
{
    const pid_t child = fork();
    if (child == 0) {
        KVSessionPrefs session;
        session.putString(KVSessionPrefs::kPresetName, plat::Plist::string("/presets/soft.kvp"));
        session.putInt(KVSessionPrefs::kSessionState, KVSessionPrefs::kStateProcessing);
        // Nothing else can deliver the values, because _exit runs no destructors, not even that of
        // session. It also keeps the child from returning into the test runner.
        session.synchronize();
        _exit(0);
    }
    // Starts at -1 so that a failed waitpid fails the check as well; 0 means the child ended
    // normally with exit code 0.
    int status = -1;
    waitpid(child, &status, 0);
    ASSERT_EQ(status, 0);
    // Opened after the child has ended, so what it reads can come only from shared storage and not
    // from a copy made at the fork.
    KVSessionPrefs session;
    plat::Plist preset;
    int32_t state = 0;
    EXPECT_EQ(session.getString(KVSessionPrefs::kPresetName, preset), 0);
    EXPECT_EQ(preset.stringValue(), "/presets/soft.kvp");
    EXPECT_EQ(session.getInt(KVSessionPrefs::kSessionState, state), 0);
    EXPECT_EQ(state, KVSessionPrefs::kStateProcessing);
}

} // namespace
} // namespace kvtest
