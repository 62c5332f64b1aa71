// The preferences dialog: what it selects for each stored "Apply to", what OK and Cancel store,
// and a write that does not reach the disk.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "DialogTestSupport.h"
#include "dialog/DialogNibs.h"
#include "dialog/KVPreferencesDialogController.h"
#include "platform/PreferencesDomain.h"
#include "shared/KVPreferences.h"
#include "shared/LumakErrors.h"
#include "support/TestFiles.h"
#include "ui/Builders.h"

namespace {

// Runs the preferences dialog from a script and compares the "Apply to" value in the preferences
// file afterwards. A round puts the file in a known state with Store, queues the script's steps,
// and then calls Init and Run, during which those steps are carried out. OnDisk then reads the
// file afresh, so a value that got no further than the cache counts as not stored. The script has
// to be queued before Run, because Run comes back only once the dialog is done.
enum class Stored { Missing, Zero, Two, Seven, WrongType };
enum class Gesture { OKUnchanged, OKChanged, Cancel };

void Store(Stored stored)
{
    // The file goes first and the cache after it, so that no value of an earlier round can be
    // served from memory.
    std::filesystem::remove(plat::prefs::DomainFilePath(KVPreferences::kDomain));
    plat::prefs::ResetCacheForTesting();
    KVPreferences preferences;
    switch (stored) {
    case Stored::Missing:
        // Returns before synchronize, so this case leaves no value behind for the key.
        return;
    case Stored::Zero:
        preferences.putInt(kKVApplyToKey, 0);
        break;
    case Stored::Two:
        preferences.putInt(kKVApplyToKey, 2);
        break;
    case Stored::Seven:
        preferences.putInt(kKVApplyToKey, 7);
        break;
    case Stored::WrongType:
        preferences.putString(kKVApplyToKey, plat::Plist::string("merged"));
        break;
    }
    preferences.synchronize();
}

// The stored int as another process would read it; none when missing or not an int.
std::optional<int> OnDisk()
{
    plat::prefs::ResetCacheForTesting();
    const plat::Plist value = plat::prefs::CopyAppValue(kKVApplyToKey, KVPreferences::kDomain);
    int64_t number = 0;
    // A string under the key gives the same answer as no key at all, which is why the Missing and
    // WrongType rows both expect nullopt.
    if (value.type() != plat::PlistType::Integer || !value.getInteger(number))
        return std::nullopt;
    return static_cast<int>(number);
}

// The selected member is the index the pop-up must open with, and before is what OnDisk answers
// ahead of the dialog, hence also after Cancel.
struct Row {
    Stored stored;
    int selected;
    std::optional<int> before;
};

TEST(PreferencesDialog, SelectsAndStoresApplyTo)
{
    // A stored 7 opens as 2, while a missing or mistyped value opens as 1. An unchanged OK writes
    // the opened index, so 7 becomes 2 on disk.
    const Row rows[] = {{Stored::Missing, 1, std::nullopt}, {Stored::Zero, 0, 0}, {Stored::Two, 2, 2},
                        {Stored::Seven, 2, 7}, {Stored::WrongType, 1, std::nullopt}};
    for (const Row& row : rows) {
        for (Gesture gesture : {Gesture::OKUnchanged, Gesture::OKChanged, Gesture::Cancel}) {
            Store(row.stored);
            kvtest::ScriptedSession session;
            int selectedWhenShown = -1;
            // The next index modulo 3 always differs from the opened one: 0 gives 1, 1 gives 2 and
            // 2 gives 0.
            const int changed = (row.selected + 1) % 3;
            // Queued ahead of Choose, so it sees the index the dialog opened with.
            session.script->Inspect([&](ui::Window& window) {
                selectedWhenShown = window.Outlet("_applyToPopUpButton")->SelectedIndex();
                if (row.stored == Stored::Two && gesture == Gesture::Cancel) {
                    EXPECT_TRUE(kvtest::ShownOnScreen(window, "preferences"));
                }
            });
            if (gesture == Gesture::OKChanged)
                session.script->Choose("_applyToPopUpButton", changed);
            session.script->Click(gesture == Gesture::Cancel ? "_cancel" : "_ok");
            KVPreferencesDialogController controller;
            ASSERT_EQ(controller.Init(), 0);
            // Run answers 1 for Cancel as well as for OK, so only the disk tells the two apart.
            EXPECT_EQ(controller.Run(), 1);
            // The label holds the two enum positions: "3/1" is Seven with OKChanged.
            const std::string label = std::to_string(static_cast<int>(row.stored)) + "/" +
                                      std::to_string(static_cast<int>(gesture));
            EXPECT_EQ(selectedWhenShown, row.selected) << label;
            const std::optional<int> expected = gesture == Gesture::Cancel      ? row.before
                                                : gesture == Gesture::OKChanged ? changed
                                                                                : row.selected;
            EXPECT_EQ(OnDisk(), expected) << label;
        }
    }
}

TEST(PreferencesDialog, TheCloseBoxCancels)
{
    Store(Stored::Zero);
    kvtest::ScriptedSession session;
    // The choice of 2 is made first, so a 0 left on disk proves that closing dropped a pending
    // change.
    session.script->Choose("_applyToPopUpButton", 2).CloseBox();
    KVPreferencesDialogController controller;
    ASSERT_EQ(controller.Init(), 0);
    controller.Run();
    EXPECT_EQ(OnDisk(), 0);
}

// An OK whose value never reached the disk used to look saved.
TEST(PreferencesDialog, AWriteThatFailsIsLoggedAndShown)
{
    Store(Stored::Zero);
    LumakErrors::ClearErrorLog();
    // The configuration home becomes a plain file, and no folder or file can be created beneath
    // one.
    const std::string blocked = kvtest::MakeTempDir("blocked") + "/config";
    kvtest::WriteFileText(blocked, "not a folder");
    kvtest::ScopedEnv config("XDG_CONFIG_HOME", blocked);
    plat::prefs::ResetCacheForTesting();
    kvtest::ScriptedSession session;
    std::string alertCode;
    // The first "_ok" belongs to the preferences dialog, the second to the alert that follows it.
    session.script->Choose("_applyToPopUpButton", 2).Click("_ok").Inspect([&](ui::Window& window) {
        alertCode = window.Outlet("m_errorCodeTextField")->Text();
    }).Click("_ok");
    KVPreferencesDialogController controller;
    ASSERT_EQ(controller.Init(), 0);
    EXPECT_EQ(controller.Run(), 1);
    EXPECT_EQ(alertCode, "1008");
    const std::string log = kvtest::ReadFileText(LumakErrors::LogPath());
    EXPECT_NE(log.find("\"Apply to\" not saved"), std::string::npos) << log;
}

// A window that cannot be built used to end the host with an assertion.
TEST(PreferencesDialog, AWindowThatCannotBeBuiltIs1002AndRunStoresNothing)
{
    Store(Stored::Zero);
    LumakErrors::ClearErrorLog();
    ui::SetBuilderFailsForTesting(DialogNibs::kPreferences, true);
    KVPreferencesDialogController controller;
    EXPECT_EQ(controller.Init(), 1002);
    EXPECT_EQ(controller.Run(), 1);
    // The checks above are EXPECTs, which carry on after a failure, so this reset is reached and
    // later tests can build the window.
    ui::SetBuilderFailsForTesting(DialogNibs::kPreferences, false);
    EXPECT_EQ(OnDisk(), 0);
    EXPECT_NE(kvtest::ReadFileText(LumakErrors::LogPath()).find("Could not load KVPreferencesDialog nib"),
              std::string::npos);
}

} // namespace
