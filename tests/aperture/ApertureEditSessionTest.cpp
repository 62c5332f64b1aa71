// The edit session against a fake edit manager of the photo application, with the image runs and
// the sheets answered by the test.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "aperture/ApertureEditAPI.h"
#include "apertureedit/ApertureEditPlugIn.h"
#include "apertureedit/LKVApertureEdit.h"
#include "engine/KVPresetFiles.h"
#include "shared/LumakErrors.h"
#include "platform/PropertyList.h"
#include "shared/LumakFileUtils.h"
#include "shared/LumakPreferences.h"
#include "support/TestFiles.h"
#include "ui/Control.h"
#include "ui/TestScript.h"
#include "ui/Window.h"

#include <filesystem>

namespace {

// Versions "v0".."vN"; the editable file of vI is "/edit/vI", except for versions whose path answer
// is not a string.
class FakeEditManager {
public:
    explicit FakeEditManager(size_t versions, std::optional<size_t> notAString = std::nullopt)
        : notAString_(notAString)
    {
        // All ids are stored before any pointer is taken, because a growing vector moves its
        // strings and would leave earlier c_str() pointers dangling.
        for (size_t i = 0; i < versions; ++i)
            ids_.push_back("v" + std::to_string(i));
        for (const std::string& id : ids_)
            idPointers_.push_back(id.c_str());
        // Both tables carry this object's address as their context, so the fake must stay where it
        // was built and must not be copied.
        table_ = {this, SelectedVersionIds, EditableVersions, PathOfEditableFile, End, Cancel};
        api_ = {this, ApiForProtocol};
    }

    const KVApertureAPIManager& api() const { return api_; }
    int ended = 0;
    int cancelled = 0;
    // When false, the fake behaves like a host that has no edit manager. The flag is read at each
    // request, so a test can switch it midway.
    bool offerEditManager = true;

private:
    // The callbacks are plain functions without an object; the context pointer put into the tables
    // leads back to it.
    static FakeEditManager& Of(void* context) { return *static_cast<FakeEditManager*>(context); }
    static const void* ApiForProtocol(void* context, const char* protocol)
    {
        FakeEditManager& self = Of(context);
        return self.offerEditManager && std::string(protocol) == KV_APERTURE_EDIT_MANAGER_PROTOCOL ? &self.table_
                                                                                                  : nullptr;
    }
    static void SelectedVersionIds(void* context, const char* const** ids, size_t* count)
    {
        *ids = Of(context).idPointers_.data();
        *count = Of(context).idPointers_.size();
    }
    static void EditableVersions(void* context, const char* const* ids, size_t count, int32_t stack,
                                 const KVApertureDictionary** versions, size_t* versionCount)
    {
        FakeEditManager& self = Of(context);
        // Checked inside the callback, so every request in every test is covered: versions are
        // asked for one at a time.
        EXPECT_EQ(count, 1u);
        EXPECT_EQ(stack, 1);
        // Kept in a member because the dictionary hands out a bare pointer to it. The next request
        // overwrites it, so the session has to use the id before asking again.
        self.uniqueId_ = std::string("unique-") + ids[0];
        // A decoy placed first: code that took the first entry instead of looking up the key would
        // fail.
        self.entries_[0] = {"kExportKeyName", "ignored"};
        self.entries_[1] = {KV_EXPORT_KEY_UNIQUE_ID, self.uniqueId_.c_str()};
        self.dictionary_ = {self.entries_, 2};
        *versions = &self.dictionary_;
        *versionCount = 1;
    }
    static int32_t PathOfEditableFile(void* context, const char* uniqueId, const char** path)
    {
        FakeEditManager& self = Of(context);
        // Strips the prefix that EditableVersions added, so "unique-v2" is version "v2" again.
        const std::string id = std::string(uniqueId).substr(std::string("unique-").size());
        // `*path` is left unset here, so the session must look at the returned type before it
        // reads the path.
        if (self.notAString_ && id == "v" + std::to_string(*self.notAString_))
            return kKVApertureValueOther;
        self.path_ = "/edit/" + id;
        *path = self.path_.c_str();
        return kKVApertureValueString;
    }
    // Counting the calls, rather than setting a flag, also exposes a session that ends or cancels
    // twice.
    static void End(void* context) { ++Of(context).ended; }
    static void Cancel(void* context) { ++Of(context).cancelled; }

    std::vector<std::string> ids_;
    std::vector<const char*> idPointers_;
    std::optional<size_t> notAString_;
    std::string uniqueId_;
    std::string path_;
    KVApertureKeyValue entries_[2]{};
    KVApertureDictionary dictionary_{};
    KVApertureEditManager table_{};
    KVApertureAPIManager api_{};
};

enum class Button { Apply, Open };

// One call of an image run as the test saw it. The preset text starts with "open:" when the call
// came through the run for the Open button.
struct EditRun {
    std::string image;
    std::string preset; // "(none)" for a run without one
};

// The defaults describe the smooth course: a preset selected, each path a string, no run failing,
// Continue in the sheet, the session ended. A case names only what differs, in declaration order,
// as designated initializers require.
struct SessionCase {
    const char* name;
    size_t versions;
    Button button;
    bool presetSelected = true;
    std::optional<size_t> notAString = std::nullopt;
    // Counts runs, not versions, from 0. The two differ once a version has been skipped.
    std::optional<size_t> failingRun = std::nullopt;
    bool continueInSheet = true;
    // What the sheet said, empty when none was shown.
    std::string sheetHolds = {};
    std::vector<EditRun> expectedRuns = {};
    bool expectedCancelled = false;
};

constexpr char kPreset[] = "/p/Lens Blur/Iris Blades.kvp";

// Covers versions from `from` up to but not including `to`: 1 and 3 give v1 and v2.
std::vector<EditRun> AppliedTo(size_t from, size_t to, const std::string& preset)
{
    std::vector<EditRun> runs;
    for (size_t i = from; i < to; ++i)
        runs.push_back({"/edit/v" + std::to_string(i), preset});
    return runs;
}

std::vector<SessionCase> Cases()
{
    const std::string lastUsed = GetLastUsedPresetPath();
    // Open sends only the first image through the opening run. The others are applied with the
    // last used preset, which is why the two expectations are joined here.
    std::vector<EditRun> openThree = {{"/edit/v0", std::string("open:") + kPreset}};
    for (const EditRun& run : AppliedTo(1, 3, lastUsed))
        openThree.push_back(run);
    // Ten and eleven versions sit on either side of the limit for the sheet. In the failing case
    // the second run is itself recorded, so two of four runs are expected and v2 and v3 are never
    // reached.
    return {
        {.name = "ten versions apply without a sheet", .versions = 10, .button = Button::Apply,
         .expectedRuns = AppliedTo(0, 10, kPreset)},
        {.name = "eleven versions ask with the count", .versions = 11, .button = Button::Apply,
         .sheetHolds = "You have 11 images selected", .expectedRuns = AppliedTo(0, 11, kPreset)},
        {.name = "Cancel in the sheet cancels", .versions = 11, .button = Button::Apply, .continueInSheet = false,
         .sheetHolds = "You have 11 images selected", .expectedCancelled = true},
        {.name = "Open with one version shows no sheet", .versions = 1, .button = Button::Open,
         .expectedRuns = {{"/edit/v0", std::string("open:") + kPreset}}},
        {.name = "Open with two versions asks first", .versions = 2, .button = Button::Open,
         .continueInSheet = false, .sheetHolds = "Only the first selected image", .expectedCancelled = true},
        {.name = "Apply without a preset cancels", .versions = 3, .button = Button::Apply,
         .presetSelected = false, .expectedCancelled = true},
        {.name = "a path that is no string is skipped", .versions = 3, .button = Button::Apply, .notAString = 1,
         .expectedRuns = {{"/edit/v0", kPreset}, {"/edit/v2", kPreset}}},
        {.name = "a failing second image stops and cancels", .versions = 4, .button = Button::Apply,
         .failingRun = 1, .expectedRuns = AppliedTo(0, 2, kPreset), .expectedCancelled = true},
        {.name = "no version gives a file", .versions = 1, .button = Button::Apply, .notAString = 0,
         .expectedCancelled = true},
        {.name = "Open gives the others Last Used 1", .versions = 3, .button = Button::Open,
         .sheetHolds = "Only the first selected image", .expectedRuns = openThree},
        {.name = "Open without a preset hands none over", .versions = 1, .button = Button::Open,
         .presetSelected = false, .expectedRuns = {{"/edit/v0", "open:(none)"}}},
    };
}

// Lets whole vectors of runs be compared in one expectation, which also checks their order and
// number.
bool operator==(const EditRun& a, const EditRun& b) { return a.image == b.image && a.preset == b.preset; }

// GoogleTest finds this by the argument's type and uses it in failure messages, which would
// otherwise show raw bytes.
void PrintTo(const EditRun& run, std::ostream* out) { *out << run.image << " <- " << run.preset; }

TEST(ApertureEditSessionTest, ApplyAndOpenFollowTheSelectionTheSheetsAndTheResults)
{
    for (const SessionCase& c : Cases()) {
        // Names the case in each failure message, as all of them share the same lines below.
        SCOPED_TRACE(c.name);
        FakeEditManager manager(c.versions, c.notAString);
        auto session = LKVApertureEdit::Create(manager.api(), "");
        // A failed ASSERT leaves the whole test, so the cases after it do not run either.
        ASSERT_NE(session, nullptr);
        session->beginEditSession();
        if (c.presetSelected)
            session->SelectPreset(kPreset);
        std::vector<EditRun> runs;
        // Builds the two callbacks, which write to one list and so preserve the order between
        // them. The prefix is captured by value, because the parameter is gone by the time the
        // session calls back.
        auto run = [&](const char* prefix) {
            return [&, prefix](const char* image, const char* preset) {
                runs.push_back({image, std::string(prefix) + (preset ? preset : "(none)")});
                // The run has already been recorded, so the one with index 1 is recognized by a
                // size of 2.
                return c.failingRun && runs.size() == *c.failingRun + 1 ? -1 : 0;
            };
        };
        session->SetRuns(run(""), run("open:"));
        std::string sheet;
        session->SetConfirm([&](const std::string& text) {
            sheet = text;
            return c.continueInSheet;
        });

        if (c.button == Button::Apply)
            session->onApplyPresetButton();
        else
            session->onOpenButton();

        EXPECT_EQ(runs, c.expectedRuns);
        // Searching for an empty text always succeeds, so the case without a sheet needs its own
        // check that nothing was shown.
        if (c.sheetHolds.empty())
            EXPECT_EQ(sheet, "");
        else
            EXPECT_NE(sheet.find(c.sheetHolds), std::string::npos) << sheet;
        // Together these two demand exactly one outcome: the session is either ended once or
        // cancelled once.
        EXPECT_EQ(manager.cancelled, c.expectedCancelled ? 1 : 0);
        EXPECT_EQ(manager.ended, c.expectedCancelled ? 0 : 1);
    }
}

TEST(ApertureEditSessionTest, CreationEmptiesTheLogWithTheBannerAndNeedsAnEditManager)
{
    // Written before the creation, so that its absence later proves that the log was emptied.
    LumakErrors::LogEntry("an old entry\n");
    FakeEditManager manager(1);
    manager.offerEditManager = false;
    const KVApertureEditPlugIn* calls = nullptr;
    EXPECT_EQ(KVApertureEditCreate(&manager.api(), &calls), nullptr);
    // Read before the second creation below can change the log, so the text belongs to the failed
    // attempt.
    const std::string log = kvtest::ReadFileText(LumakErrors::LogPath());
    // rfind with position 0 can match only at the start, which makes this a prefix test. The rest
    // of the banner is left open.
    EXPECT_EQ(log.rfind("============ Kestrovane2ApertureEdit (Release) Launched ", 0), 0u) << log;
    EXPECT_EQ(log.find("an old entry"), std::string::npos);
    EXPECT_NE(log.find("-1"), std::string::npos) << log;

    // The API table is reused as it is, because the fake consults the flag when asked for the
    // protocol.
    manager.offerEditManager = true;
    KVApertureEditObject* object = KVApertureEditCreate(&manager.api(), &calls);
    ASSERT_NE(object, nullptr);
    ASSERT_NE(calls, nullptr);
    calls->beginEditSession(object);
    ASSERT_NE(SessionOf(object)->presetModel(), nullptr);
    EXPECT_EQ(SessionOf(object)->automationPluginPath(), "/Contents/PlugIns/Kestrovane2ApertureAutomation.plugin");
    // The object came from the plug-in's C interface, so it is given back through that interface's
    // table and not deleted.
    calls->release(object);
}

// The preset window, headless, over the shipped presets in the user's preset folder.
class PresetWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string folder;
        GetPresetFolderPath(folder);
        // Runs before each test, so files from the previous one may already be there; without
        // overwriting, the copy would fail on them.
        std::filesystem::copy(KV_SHIPPED_PRESETS, folder,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }

    std::unique_ptr<LKVApertureEdit> OpenSession()
    {
        auto session = LKVApertureEdit::Create(manager.api(), "");
        session->beginEditSession();
        // The pointer comes from the session, so it is used only while the returned session is
        // held by the test.
        window = session->editWindow();
        // An expectation rather than an assertion, since GoogleTest's ASSERT macros cannot be used
        // in a function that returns a value. Tests can assert on `window` themselves.
        EXPECT_NE(window, nullptr);
        return session;
    }

    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        const ui::Control* list = window->Outlet("presetList");
        // Two spaces for each level make the tree visible in plain text: a preset directly below a
        // category reads "  Iris Blades".
        for (int row = 0; row < list->ItemCount(); ++row)
            rows.push_back(std::string(list->ItemLook(row).level * 2, ' ') + list->ItemTitle(row));
        return rows;
    }

    // GoogleTest builds a new fixture for each test, so the counters start at zero. One version
    // keeps the sheet about several images away.
    FakeEditManager manager{1};
    ui::Window* window = nullptr;
};

TEST_F(PresetWindowTest, SearchingShowsAndExpandsSearchResultsAndClearingRemovesThem)
{
    auto session = OpenSession();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Rows().front(), "Box and Radial");
    EXPECT_FALSE(window->Outlet("applyPresetButton")->IsEnabled()) << "a category is selected";
    EXPECT_FALSE(session->pathForCurrentlySelectedPreset());

    window->Outlet("searchField")->UserType("Iris");
    // An assertion, because the two lines below index the rows and would read past the end of a
    // shorter list.
    ASSERT_GE(Rows().size(), 2u);
    EXPECT_EQ(Rows()[0], "Search Results");
    EXPECT_EQ(Rows()[1], "  Iris Blades");

    // Row 1 is the first match; row 0 is the heading, which has no path to apply.
    window->Outlet("presetList")->UserChoose(1);
    EXPECT_TRUE(window->Outlet("applyPresetButton")->IsEnabled());
    ASSERT_TRUE(session->pathForCurrentlySelectedPreset());
    EXPECT_NE(session->pathForCurrentlySelectedPreset()->find("Lens Blur/Iris Blades.kvp"), std::string::npos);
    EXPECT_NE(window->Outlet("descriptionField")->Text().find("Description: "), std::string::npos);

    // Clearing the field has to bring the first category back to the top, which shows that the
    // results heading is gone.
    window->Outlet("searchField")->UserType("");
    EXPECT_EQ(Rows().front(), "Box and Radial");
}

TEST_F(PresetWindowTest, TheShownWindowAppliesTheChosenPresetOrCancelsWhenNobodyAnswers)
{
    {
        // The inner block ends this session and its script before the second session opens, while
        // both report to the same manager.
        auto session = OpenSession();
        std::vector<std::string> applied;
        session->SetRuns([&](const char* image, const char* preset) {
            applied.push_back(std::string(image) + " <- " + preset);
            return 0;
        }, nullptr);
        ui::TestScript script;
        ui::ScopedTestScript playing(script);
        // The steps are queued before the window runs, since RunEditWindow returns only when the
        // window is done. The last click is what ends it.
        script.Type("searchField", "Iris").Choose("presetList", 1).Click("applyPresetButton");
        EXPECT_EQ(session->RunEditWindow(), 0);
        ASSERT_EQ(applied.size(), 1u);
        EXPECT_EQ(applied[0].rfind("/edit/v0 <- ", 0), 0u);
        EXPECT_NE(applied[0].find("Lens Blur/Iris Blades.kvp"), std::string::npos);
        EXPECT_EQ(manager.ended, 1);
    }
    auto session = OpenSession();
    // No script is active any more, so nothing answers the window: it returns 1 and the session is
    // cancelled.
    EXPECT_EQ(session->RunEditWindow(), 1);
    EXPECT_EQ(manager.cancelled, 1);
}

TEST_F(PresetWindowTest, AMissingHelpFileShowsTheSheet)
{
    // The folder is created so that only the help file is missing, not the place where it is
    // looked for. The environment variable must be set, as a path cannot be built from null.
    std::filesystem::create_directories(getenv("KESTROVANE_SHARE_DIR"));
    auto session = OpenSession();
    std::string sheet;
    session->SetConfirm([&](const std::string& text) {
        sheet = text;
        return true;
    });
    window->Outlet("helpButton")->UserClick();
    EXPECT_EQ(sheet, "The User Guide could not be found.");
    // A missing guide is only reported; the user must still be able to go on with the edit.
    EXPECT_FALSE(session->SessionEnded());
}

TEST_F(PresetWindowTest, TheSavedFrameIsTakenOnlyWhenItLiesOnAScreen)
{
    // The position outside is derived from the real width, so that case holds on a screen of any
    // size.
    const ui::RectF screen = ui::Window::ScreenRect();
    struct Case {
        const char* name;
        std::optional<std::string> saved;
        bool taken;
    } cases[] = {
        {"on screen", "40 60 420 560", true},
        {"off screen", std::to_string(static_cast<int>(screen.width + 500)) + " 60 420 560", false},
        {"missing", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Each case writes its own value first, because the cancel at the end of the previous
            // case stored a frame under the same key. The block closes this object before the
            // session reads the setting.
            LumakPreferences preferences("com.lumakworks.apertureedit.kestrovane2.conduit");
            preferences.putPropertyList("Window Position", c.saved ? plat::Plist::string(*c.saved) : plat::Plist());
            preferences.synchronize();
        }
        auto session = OpenSession();
        // Taken before the window becomes key, which is when the saved frame is applied. A
        // rejected frame must leave this position unchanged.
        const ui::RectF built = window->Frame();
        session->windowDidBecomeKey();
        const ui::RectF frame = window->Frame();
        if (c.taken) {
            EXPECT_EQ(frame.x, 40);
            EXPECT_EQ(frame.y, 60);
        } else {
            EXPECT_EQ(frame.x, built.x);
            EXPECT_EQ(frame.y, built.y);
        }
        // Ending the session stores the frame it has.
        session->onCancelButton();
        LumakPreferences preferences("com.lumakworks.apertureedit.kestrovane2.conduit");
        plat::Plist stored;
        ASSERT_EQ(preferences.getString("Window Position", stored), 0);
        // The space belongs to the prefix: without it, a stored 400 would pass for an x of 40.
        EXPECT_EQ(stored.stringValue().rfind(std::to_string(static_cast<int>(frame.x)) + " ", 0), 0u);
    }
}

} // namespace
