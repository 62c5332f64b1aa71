#pragma once
// Runs the one shape of script the catalogue conduit sends to the image editor:
//
//     tell application "N"
//     activate
//     [with timeout of S seconds]
//     do javascript "..."
//     [end timeout]
//     end tell
//
// and nothing else (inside the quoted JavaScript, \" and \\ stand for " and \). When no program
// named N runs, the application of that name is launched from the applications folder and waited
// for (bounded); "activate" and then the JavaScript go over N's request socket, and the run blocks
// until the reply or the time-out (S seconds, else the default). Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

struct ParsedScript {
    std::string application;
    std::optional<int> timeoutSeconds;
    std::string javascript; // unescaped
};

// The verb the JavaScript is sent under; the reply's text is the script's result.
inline constexpr std::string_view kJavaScriptVerb = "javascript";

class ScriptRunner {
public:
    static constexpr double kDefaultTimeoutSeconds = 120.0;
    // How long a launched application has to register and take requests.
    static constexpr double kLaunchWaitSeconds = 30.0;
    static constexpr double kLaunchPollSeconds = 0.05;

    // Seconds since any fixed point, and a sleep; the system's when not given.
    struct Clock {
        std::function<double()> now;
        std::function<void(double seconds)> sleep;
    };

    ScriptRunner();
    explicit ScriptRunner(Clock clock);

    // nullopt for a text of any other shape.
    static std::optional<ParsedScript> Parse(std::string_view text);

    // The script's result; nullopt for "no result": a text of another shape, an application that
    // cannot be found, launched or reached, an error in the JavaScript, a time-out or no reply.
    // What went wrong is put in `error`, for the caller's log.
    std::optional<std::string> Run(std::string_view text, std::string* error = nullptr);

private:
    Clock clock_;
};

} // namespace plat
