// The one script shape the runner takes, and its runs against the requestee program: launched by
// name and waited for, reused while it runs, and every way of getting no result.

#include <gtest/gtest.h>

#include <chrono>

#include "RequesteeFixture.h"
#include "platform/ScriptRunner.h"
#include "platform/Workspace.h"
#include "support/TestFiles.h"

namespace {

using namespace std::chrono_literals;

// Gives four lines, or six with a time-out: `Script("x", "5")` puts "with timeout of 5 seconds"
// before the `do javascript` line and "end timeout" after it. Nothing is escaped here, so quotes
// and backslashes in `javascript` must already be written as the script needs them.
std::string Script(const std::string& javascript, const std::string& timeout = "",
                   const std::string& application = "Test Editor")
{
    std::string text = "tell application \"" + application + "\"\nactivate\n";
    if (!timeout.empty())
        text += "with timeout of " + timeout + " seconds\n";
    text += "do javascript \"" + javascript + "\"\n";
    if (!timeout.empty())
        text += "end timeout\n";
    return text + "end tell\n";
}

TEST(ScriptRunnerParseTest, TheOneShapeIsRead)
{
    // Percent escapes and single quotes pass through unchanged.
    auto script = plat::ScriptRunner::Parse(Script("open(File('file:///a%20b'));"));
    ASSERT_TRUE(script.has_value());
    EXPECT_EQ(script->application, "Test Editor");
    EXPECT_FALSE(script->timeoutSeconds.has_value());
    EXPECT_EQ(script->javascript, "open(File('file:///a%20b'));");

    // Line breaks may stand inside the quoted text. After C++ has read the literal, the script
    // holds \"q\" and '\\', which are read as "q" and '\'.
    script = plat::ScriptRunner::Parse(Script("if (a) {\n}\nvar s = \\\"q\\\" + '\\\\';\n", "14400"));
    ASSERT_TRUE(script.has_value());
    EXPECT_EQ(script->timeoutSeconds, 14400);
    EXPECT_EQ(script->javascript, "if (a) {\n}\nvar s = \"q\" + '\\';\n");
}

TEST(ScriptRunnerParseTest, EveryOtherShapeIsRefused)
{
    // Both must be valid in themselves, since several cases are made by cutting or extending them.
    const std::string valid = Script("x");
    const std::string timed = Script("x", "5");
    // Most cases differ from a valid script in one spot. A line break is refused in the
    // application's name, though the JavaScript may contain them. 1234567890 is refused although
    // it would fit a 32-bit int. The last case opens a time-out and never ends it.
    const std::string cases[] = {
        "",
        valid.substr(0, valid.size() - 1),                                   // last line unended
        valid + "\n",                                                        // extra text
        valid + "tell application \"B\"\n",                                  // a second script
        "tell application \"Test Editor\"\ndo javascript \"x\"\nend tell\n", // no activate
        "tell application \"\"\nactivate\ndo javascript \"x\"\nend tell\n",  // no name
        "tell application \"A\nB\"\nactivate\ndo javascript \"x\"\nend tell\n",
        "tell application Test\nactivate\ndo javascript \"x\"\nend tell\n",
        "Tell application \"A\"\nactivate\ndo javascript \"x\"\nend tell\n",
        "tell application \"A\"\r\nactivate\r\ndo javascript \"x\"\r\nend tell\r\n",
        "tell application \"A\"\nactivate\nwith timeout of 5 seconds\ndo javascript \"x\"\nend tell\n",
        "tell application \"A\"\nactivate\ndo javascript \"x\"\nend timeout\nend tell\n",
        "tell application \"A\"\nwith timeout of 5 seconds\nactivate\ndo javascript \"x\"\nend timeout\nend tell\n",
        Script("x", "0"),
        Script("x", "-5"),
        Script("x", "5.5"),
        Script("x", "1234567890"),
        Script("a\\nb"),                                              // not one of the two escapes
        Script("a\\'b"),
        "tell application \"A\"\nactivate\ndo javascript \"unterminated\nend tell\n",
        "tell application \"A\"\nactivate\ndo javascript \"a\\\"\nend tell\n", // escaped closing quote
        "tell application \"A\"\nactivate\ndo javascript \"a\" & \"b\"\nend tell\n",
        "tell application \"A\"\nactivate\ndo javascript \"a\"\nend tell",
        timed.substr(0, timed.find("end timeout")) + "end tell\n",
    };
    for (const std::string& text : cases)
        EXPECT_FALSE(plat::ScriptRunner::Parse(text).has_value()) << text;
}

class ScriptRunnerTest : public RequesteeFixture {
protected:
    std::optional<std::string> Run(const std::string& text)
    {
        // Cleared first, so that the reason from an earlier run can't pass for this one's.
        error_.clear();
        return plat::ScriptRunner().Run(text, &error_);
    }

    // The reason given by the last run; the checks print it when they fail.
    std::string error_;
};

TEST_F(ScriptRunnerTest, AnApplicationNotRunningIsLaunchedByNameAndThenReused)
{
    // The link's name becomes the application's name, because the requestee registers under the
    // last part of argv[0].
    Install("Test Editor");
    ASSERT_FALSE(plat::RunningApplicationNamed("Test Editor").has_value());
    // The requestee evaluates nothing and sends the body back, so the result is the JavaScript
    // after unescaping.
    EXPECT_EQ(Run(Script("1 + \\\"one\\\"")), "1 + \"one\"") << error_;
    const auto launched = plat::RunningApplicationNamed("Test Editor");
    ASSERT_TRUE(launched.has_value());
    EXPECT_NE(launched->processID, getpid());

    EXPECT_EQ(Run(Script("again", "1")), "again") << error_;
    // The same process ID as before: the second run started no new process.
    EXPECT_EQ(plat::RunningApplicationNamed("Test Editor")->processID, launched->processID);
    const auto activations = plat::SendRequest(launched->requestSocket, {"activations", ""}, kvtest::kPatience);
    ASSERT_TRUE(activations.has_value());
    // One for each script's `activate` line, the launching one included. The requestee's own
    // `Answer` doesn't know this verb, so the server in front of it does the counting.
    EXPECT_EQ(activations->text, "2");
}

TEST_F(ScriptRunnerTest, AnErrorInTheJavaScriptIsNoResult)
{
    Install("Test Editor");
    // Set before the run, because the launched program gets its environment when it starts; a
    // program already running wouldn't see it.
    kvtest::ScopedEnv failing("KV_REQUESTEE_FAIL", "ReferenceError: app is not defined");
    EXPECT_EQ(Run(Script("app.documents.length")), std::nullopt);
    EXPECT_NE(error_.find("ReferenceError: app is not defined"), std::string::npos) << error_;
}

TEST_F(ScriptRunnerTest, NoAnswerWithinTheTimeOutIsNoResult)
{
    Install("Test Editor");
    // The requestee looks only at whether the variable exists, not at its value.
    kvtest::ScopedEnv hanging("KV_REQUESTEE_HANG", "1");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(Script("while (true) {}", "1")), std::nullopt);
    // At least the time-out; how much longer depends on the machine's load.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_NE(error_.find("within 1 seconds"), std::string::npos) << error_;
}

TEST_F(ScriptRunnerTest, AnUnknownApplicationOrAnotherShapeIsNoResult)
{
    Install("Test Editor");
    EXPECT_EQ(Run(Script("x", "", "Missing Editor")), std::nullopt);
    EXPECT_NE(error_.find("no application named \"Missing Editor\""), std::string::npos) << error_;
    // Without its first letter the script begins with "ell", which doesn't match the shape.
    EXPECT_EQ(Run(Script("x").substr(1)), std::nullopt);
    EXPECT_NE(error_.find("shape"), std::string::npos) << error_;
    // Neither run may have launched the installed program, which neither of them validly named.
    EXPECT_FALSE(plat::RunningApplicationNamed("Test Editor").has_value());
}

// A program that never takes requests is waited for as long as a launch may take, on the clock
// given, and no longer.
TEST_F(ScriptRunnerTest, ALaunchedProgramThatNeverTakesRequestsIsGivenUp)
{
    // Ends at once without registering, so it starts properly but never shows up as running.
    Install("Mute Editor", "/bin/true");
    double now = 0;
    int sleeps = 0;
    // The runner gets its clock and its sleep from here. Time moves only when it sleeps, so the
    // whole wait passes without real delay, and each sleep must be exactly one poll long.
    plat::ScriptRunner runner({[&now] { return now; }, [&now, &sleeps](double seconds) {
                                   EXPECT_EQ(seconds, plat::ScriptRunner::kLaunchPollSeconds);
                                   now += seconds;
                                   ++sleeps;
                               }});
    EXPECT_EQ(runner.Run(Script("x", "", "Mute Editor"), &error_), std::nullopt);
    EXPECT_GE(now, plat::ScriptRunner::kLaunchWaitSeconds);
    // The runner may overshoot the limit by less than two polls.
    EXPECT_LT(now, plat::ScriptRunner::kLaunchWaitSeconds + 2 * plat::ScriptRunner::kLaunchPollSeconds);
    EXPECT_GT(sleeps, 1);
    EXPECT_NE(error_.find("did not take requests"), std::string::npos) << error_;
}

} // namespace
