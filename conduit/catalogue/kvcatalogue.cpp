// The photo catalogue's stand-in: registered as the catalogue while it runs, it starts the
// conduit program for the palette's settings, the preset list, and the edit of image files.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "CatalogueCommand.h"
#include "ConduitAnswers.h"
#include "ConduitLog.h"
#include "ConduitProcess.h"
#include "FileChange.h"
#include "HandOver.h"
#include "platform/Workspace.h"
#include "shared/LumakErrors.h"
#include "shared/LumakLogMark.h"
#include "ui/QtApplication.h"

namespace kvcatalogue {
namespace {

// The identifier under which the conduit finds the catalogue running.
constexpr const char* kCatalogueIdentifier = "com.adobe.Lightroom3";
constexpr int kFailed = 1;
constexpr int kBadCommandLine = 2;

// A folder of its own for the answers of one run, removed at the end.
class AnswerFolder {
public:
    AnswerFolder()
    {
        std::error_code ignored;
        std::string pattern = (std::filesystem::temp_directory_path(ignored) / "kvcatalogue-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~AnswerFolder()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    AnswerFolder(const AnswerFolder&) = delete;
    AnswerFolder& operator=(const AnswerFolder&) = delete;

    // Empty, said on the error output, when the folder could not be made.
    std::string Answer(const char* name) const
    {
        if (path_.empty())
            std::fprintf(stderr, "kvcatalogue: cannot make a temporary folder for the conduit's answer\n");
        return path_.empty() ? std::string() : path_ + "/" + name;
    }

private:
    std::string path_;
};

class Catalogue {
public:
    explicit Catalogue(std::string conduit) : conduit_(std::move(conduit)), sessionID_(NewSessionID()) {}

    int Settings()
    {
        const std::optional<SettingsValues> values = AskSettings();
        if (!values)
            return kFailed;
        for (const auto& [name, value] : *values)
            std::printf("%s: %s\n", name.c_str(), value.c_str());
        return 0;
    }

    int Presets()
    {
        AnswerFolder folder;
        const std::string answer = folder.Answer("presets.xml");
        if (answer.empty() || !Run("GET_PRESET_LIST", {sessionID_, "GET_PRESET_LIST", answer}))
            return kFailed;
        std::string error;
        const auto categories = ReadPresetListAnswer(answer, error);
        if (!categories) {
            std::fprintf(stderr, "kvcatalogue: %s\n", error.c_str());
            return kFailed;
        }
        for (const PresetCategory& category : *categories) {
            std::printf("%s\n", category.name.c_str());
            for (const std::string& preset : category.presets)
                std::printf("    %s\n", preset.c_str());
        }
        return 0;
    }

    int Edit(const CatalogueCommand& command)
    {
        std::optional<HandOverSettings> settings = EditSettings(command.preset);
        if (!settings)
            return kFailed;
        int result = 0;
        for (const std::string& image : command.images)
            if (!EditOne(image, *settings, command.dialog || settings->showDialog))
                result = kFailed;
        return result;
    }

private:
    // Runs the conduit and prints how it ended; true when it succeeded.
    bool Run(const std::string& what, const std::vector<std::string>& arguments)
    {
        std::fflush(stdout); // what was said before comes before the conduit's own output
        const ConduitRun run = RunConduit(conduit_, arguments);
        std::printf("%s: %s\n", what.c_str(), DescribeConduitRun(run).c_str());
        std::fflush(stdout);
        return Succeeded(run);
    }

    std::optional<SettingsValues> AskSettings()
    {
        AnswerFolder folder;
        const std::string answer = folder.Answer("settings.xml");
        if (answer.empty() || !Run("GET_SETTINGS", {sessionID_, "GET_SETTINGS", answer}))
            return std::nullopt;
        std::string error;
        std::optional<SettingsValues> values = ReadSettingsAnswer(answer, error);
        if (!values)
            std::fprintf(stderr, "kvcatalogue: %s\n", error.c_str());
        return values;
    }

    // A preset given is the choice made: the palette, which would offer another, is shown only
    // without one, where a display answers, and its answer is what is applied.
    std::optional<HandOverSettings> EditSettings(const std::string& preset)
    {
        if (!preset.empty() || !ui::DisplayAvailable())
            return StoredHandOver(preset);
        const std::optional<SettingsValues> values = AskSettings();
        if (!values)
            return std::nullopt;
        std::string error;
        std::optional<HandOverSettings> settings = HandOverFromAnswer(*values, error);
        if (!settings)
            std::fprintf(stderr, "kvcatalogue: %s\n", error.c_str());
        return settings;
    }

    bool EditOne(const std::string& image, const HandOverSettings& settings, bool dialog)
    {
        std::string error;
        const std::optional<HandOver> handOver = DecideHandOver(image, settings, error);
        if (!handOver || (!handOver->copyType.empty() && !WriteHandOverCopy(image, *handOver, error))) {
            std::fprintf(stderr, "kvcatalogue: %s\n", error.c_str());
            return false;
        }
        std::printf("%s: handed over as %s%s%s\n", image.c_str(), handOver->imagePath.c_str(),
                    handOver->smartObjectPath.empty() ? "" : ", a smart object saved to ",
                    handOver->smartObjectPath.c_str());
        // The edit is saved over the file handed over, or for a smart object to the path given.
        const std::string edited = handOver->smartObjectPath.empty() ? handOver->imagePath : handOver->smartObjectPath;
        const FileState before = StateOf(edited);
        const LumakLogMark beforeEdit;
        const bool processed = Run("PROCESS_IMAGE " + handOver->imagePath,
                                   {sessionID_, "PROCESS_IMAGE", dialog ? "true" : "false", handOver->imagePath,
                                    settings.preset, handOver->smartObjectPath});
        // The conduit ends PROCESS_IMAGE with 0 after a failure in the editor, and its next start
        // empties the log that says why: read it first.
        const bool changed = StateOf(edited) != before;
        const bool cancelled = !changed && dialog && beforeEdit.UserCancelLoggedSince();
        const std::vector<std::string> logged =
            changed || cancelled ? std::vector<std::string>() : ReadLatestRequestLog();
        const bool touched = Run("TOUCH_IMAGE " + handOver->imagePath, {sessionID_, "TOUCH_IMAGE", handOver->imagePath});
        if (cancelled)
            ReportCancelled(image, *handOver);
        else if (!changed)
            ReportNotEdited(image, edited, logged);
        return processed && touched && changed;
    }

    // A catalogue keeps no copy made for an edit that the user cancelled.
    static void ReportCancelled(const std::string& image, const HandOver& handOver)
    {
        std::error_code ignored;
        if (!handOver.copyType.empty())
            std::filesystem::remove(handOver.imagePath, ignored);
        std::fprintf(stderr, "kvcatalogue: %s: the edit was cancelled\n", image.c_str());
    }

    // On the error output and, since the conduit emptied the log, in the log again.
    static void ReportNotEdited(const std::string& image, const std::string& edited,
                                const std::vector<std::string>& logged)
    {
        std::string report = image + ": not edited (\"" + edited + "\" is unchanged); " +
                             (logged.empty() ? "the conduit logged nothing" : "the conduit logged:");
        for (const std::string& line : logged)
            report += "\n    " + line;
        std::fprintf(stderr, "kvcatalogue: %s\n", report.c_str());
        LumakErrors::LogLines("kvcatalogue: " + report);
    }

    std::string conduit_;
    std::string sessionID_;
};

int Main(int argc, char** argv)
{
    LumakErrors::CreateLogFolder();
    CatalogueCommand command;
    std::string error;
    if (!ParseCatalogueCommand(std::vector<std::string>(argv + 1, argv + argc), command, error)) {
        std::fprintf(stderr, "kvcatalogue: %s\n%s", error.c_str(), CatalogueUsage());
        return kBadCommandLine;
    }
    if (command.verb == CatalogueCommand::Verb::Help) {
        std::fputs(CatalogueUsage(), stdout);
        return 0;
    }
    plat::RunningApplication identity;
    identity.bundleIdentifier = kCatalogueIdentifier;
    identity.name = "kvcatalogue";
    const std::unique_ptr<plat::RequestServer> server = plat::RequestServer::Start(
        identity, [](const plat::WorkspaceRequest& request) {
            return plat::WorkspaceReply{false, "the catalogue takes no request \"" + request.verb + "\""};
        },
        &error);
    if (!server) {
        std::fprintf(stderr, "kvcatalogue: cannot register as the running catalogue: %s\n", error.c_str());
        return kFailed;
    }
    const std::string conduit = FindConduitExecutable();
    if (access(conduit.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "kvcatalogue: the conduit program \"%s\" cannot be run (name it with $KVPALETTE)\n",
                     conduit.c_str());
        return kFailed;
    }
    Catalogue catalogue(conduit);
    switch (command.verb) {
    case CatalogueCommand::Verb::Settings:
        return catalogue.Settings();
    case CatalogueCommand::Verb::Presets:
        return catalogue.Presets();
    case CatalogueCommand::Verb::Edit:
        return catalogue.Edit(command);
    case CatalogueCommand::Verb::Help:
        break;
    }
    return 0;
}

} // namespace
} // namespace kvcatalogue

int main(int argc, char** argv) { return kvcatalogue::Main(argc, argv); }
