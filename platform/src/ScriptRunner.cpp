/*
 * Runs a script of one fixed shape that asks a named application to come forward and execute a
 * piece of JavaScript. The text is first parsed as a whole, so nothing is launched or sent for a
 * script that does not match. The application is then looked up among the running ones, or
 * launched and polled for until it offers a request socket. Activation comes next and the
 * JavaScript last, whose reply text is the result.
 */
#include "platform/ScriptRunner.h"

#include <chrono>
#include <thread>

#include "platform/RunningApplications.h"
#include "platform/Workspace.h"

namespace plat {
namespace {

// Time-outs beyond this many digits are no script we send.
constexpr size_t kMaxTimeoutDigits = 9;

// Reads a script from left to right, dropping what it has accepted from the front. It holds only a
// view, so the text must outlive it. A refused Take leaves the position alone, which lets Parse
// test for an optional part.
class Cursor {
public:
    explicit Cursor(std::string_view text) : rest_(text) {}

    bool AtEnd() const { return rest_.empty(); }

    bool Take(std::string_view literal)
    {
        // substr stops at the end of the text, so a rest shorter than the literal compares
        // unequal.
        if (rest_.substr(0, literal.size()) != literal)
            return false;
        rest_.remove_prefix(literal.size());
        return true;
    }

    // Up to the next double quote, which is taken too; on one line, not empty.
    std::optional<std::string> Name()
    {
        const size_t end = rest_.find('"');
        if (end == 0 || end == std::string_view::npos || rest_.substr(0, end).find('\n') != std::string_view::npos)
            return std::nullopt;
        std::string name(rest_.substr(0, end));
        rest_.remove_prefix(end + 1);
        return name;
    }

    // The digit limit comes before the conversion: 999999999 still fits an int, so the sum cannot
    // overflow. Zero is refused, and leading zeros count as digits.
    std::optional<int> PositiveNumber()
    {
        size_t digits = 0;
        while (digits < rest_.size() && rest_[digits] >= '0' && rest_[digits] <= '9')
            ++digits;
        if (digits == 0 || digits > kMaxTimeoutDigits)
            return std::nullopt;
        int value = 0;
        for (char digit : rest_.substr(0, digits))
            value = value * 10 + (digit - '0');
        rest_.remove_prefix(digits);
        return value > 0 ? std::optional<int>(value) : std::nullopt;
    }

    // The rest of a string whose opening quote was taken, up to and with its closing quote; only
    // \" and \\ are escapes.
    std::optional<std::string> EscapedString()
    {
        std::string text;
        for (size_t i = 0; i < rest_.size(); ++i) {
            const char c = rest_[i];
            if (c == '"') {
                rest_.remove_prefix(i + 1);
                return text;
            }
            if (c == '\\') {
                // A backslash at the very end or before another character makes the whole string
                // invalid.
                if (i + 1 == rest_.size() || (rest_[i + 1] != '"' && rest_[i + 1] != '\\'))
                    return std::nullopt;
                // Steps onto the escaped character, so that it is added below without being taken
                // for a closing quote: a\"b gives a"b. Line breaks are kept as they are.
                ++i;
            }
            text += rest_[i];
        }
        return std::nullopt;
    }

private:
    std::string_view rest_;
};

// A steady clock, so that setting the system time neither shortens nor stretches the launch wait.
ScriptRunner::Clock SystemClock()
{
    return {[] {
                return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
            },
            [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }};
}

// The first match wins, and as RunningApplications sorts by start time that is the earliest
// registered. One without a request socket is passed over, since nothing could be sent to it.
std::optional<RunningApplication> RequesteeNamed(const std::string& name)
{
    for (RunningApplication& application : RunningApplications())
        if (application.name == name && !application.requestSocket.empty())
            return std::move(application);
    return std::nullopt;
}

std::optional<std::string> Failure(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return std::nullopt;
}

// Fractions of a millisecond are cut off: 1.5 seconds gives 1500, 0.0015 gives 1.
std::chrono::milliseconds Milliseconds(double seconds)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(seconds));
}

// The application of that name launched from the applications folder, once it takes requests.
std::optional<RunningApplication> LaunchAndWait(const std::string& name, const ScriptRunner::Clock& clock,
                                                std::string* error)
{
    const std::string path = FullPathForApplication(name);
    if (path.empty()) {
        Failure(error, "no application named \"" + name + "\" is in the applications folder " + ApplicationsFolder());
        return std::nullopt;
    }
    if (!LaunchApplication(path, error))
        return std::nullopt;
    // Counted from the return of LaunchApplication, so the launch call itself uses up none of the
    // wait.
    const double deadline = clock.now() + ScriptRunner::kLaunchWaitSeconds;
    for (;;) {
        // Looked up before the deadline is tested, so an application that appears during the last
        // sleep is still found.
        if (std::optional<RunningApplication> application = RequesteeNamed(name))
            return application;
        if (clock.now() >= deadline) {
            const int waited = static_cast<int>(ScriptRunner::kLaunchWaitSeconds);
            Failure(error, "\"" + name + "\" did not take requests within " + std::to_string(waited) +
                               " seconds of its launch");
            return std::nullopt;
        }
        clock.sleep(ScriptRunner::kLaunchPollSeconds);
    }
}

} // namespace

ScriptRunner::ScriptRunner() : clock_(SystemClock()) {}

// Lets the caller supply time and sleep. They govern only the wait after a launch; the time-out of
// the JavaScript request goes to SendRequest.
ScriptRunner::ScriptRunner(Clock clock) : clock_(std::move(clock)) {}

// Takes the lines in fixed order: tell, activate, an optional time-out, do javascript, the
// matching end timeout, end tell. Each line must end in a newline, the last one included, and
// spacing must match exactly.
std::optional<ParsedScript> ScriptRunner::Parse(std::string_view text)
{
    Cursor cursor(text);
    ParsedScript script;
    if (!cursor.Take("tell application \""))
        return std::nullopt;
    std::optional<std::string> application = cursor.Name();
    if (!application || !cursor.Take("\n") || !cursor.Take("activate\n"))
        return std::nullopt;
    script.application = std::move(*application);
    if (cursor.Take("with timeout of ")) {
        script.timeoutSeconds = cursor.PositiveNumber();
        if (!script.timeoutSeconds || !cursor.Take(" seconds\n"))
            return std::nullopt;
    }
    if (!cursor.Take("do javascript \""))
        return std::nullopt;
    std::optional<std::string> javascript = cursor.EscapedString();
    if (!javascript || !cursor.Take("\n"))
        return std::nullopt;
    script.javascript = std::move(*javascript);
    // Required exactly when a time-out was opened; without one, this line would fail the "end
    // tell" test below.
    if (script.timeoutSeconds && !cursor.Take("end timeout\n"))
        return std::nullopt;
    // Text after the last line makes the script invalid too.
    if (!cursor.Take("end tell\n") || !cursor.AtEnd())
        return std::nullopt;
    return script;
}

std::optional<std::string> ScriptRunner::Run(std::string_view text, std::string* error)
{
    const std::optional<ParsedScript> script = Parse(text);
    if (!script)
        return Failure(error, "the script is not of the one shape this runner takes");
    const std::string& name = script->application;
    std::optional<RunningApplication> application = RequesteeNamed(name);
    if (!application)
        application = LaunchAndWait(name, clock_, error);
    // LaunchAndWait has already given its reason, so it is not replaced here.
    if (!application)
        return std::nullopt;
    if (!ActivateApplication(*application))
        return Failure(error, "\"" + name + "\" did not answer the request to activate");
    // Bounds the JavaScript request alone, not the launch wait or the activation before it.
    const double timeout = script->timeoutSeconds ? *script->timeoutSeconds : kDefaultTimeoutSeconds;
    const std::optional<WorkspaceReply> reply = SendRequest(
        application->requestSocket, {std::string(kJavaScriptVerb), script->javascript}, Milliseconds(timeout));
    // No reply means nothing usable came back in time; a reply that did not succeed carries the
    // application's own error text, handled next.
    if (!reply)
        return Failure(error, "\"" + name + "\" gave no answer to the JavaScript within " +
                                  std::to_string(static_cast<long>(timeout)) + " seconds");
    if (!reply->succeeded)
        return Failure(error, "the JavaScript failed in \"" + name + "\": " + reply->text);
    return reply->text;
}

} // namespace plat
