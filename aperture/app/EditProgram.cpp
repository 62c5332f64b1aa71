/*
 * Carries a command line through to an exit status. RunEditProgram parses it, then checks the
 * outputs, the display, the preset and the plug-in, and returns 2 at the first that fails, before
 * an image is edited. EditRun then takes the inputs through Prepare, which makes an editable
 * version, a plug-in run on that version's path, and Commit. The silent and dialog modes do so
 * file by file; browse mode prepares the files first, holds one session for them and commits
 * afterwards. Outcomes pass through Report, whose answer feeds the exit status.
 */
#include "EditProgram.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>

#include "BrowseEditManager.h"
#include "EditCommandLine.h"
#include "EditOutputs.h"
#include "EditableVersion.h"
#include "ImageHeaderCheck.h"
#include "PresetLookup.h"
#include "aperture/ApertureEditResults.h"
#include "engine/KVPresetFiles.h"
#include "platform/ImageFileLog.h"
#include "platform/ImageProperties.h"
#include "shared/LumakErrors.h"
#include "shared/LumakLogMark.h"
#include "ui/QtApplication.h"

namespace {

// These values are promised to the user in kEditUsage, so the two must change together.
constexpr int kExitApplied = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

struct FileFailure {
    std::string words;
    int code;
    // The user's own choice: said without a code or the log, as no fault.
    bool byUser = false;
};

std::string TypeOf(OutputFormat format)
{
    switch (format) {
    case OutputFormat::Jpeg: return plat::kImageTypeJPEG;
    case OutputFormat::Tiff: return plat::kImageTypeTIFF;
    case OutputFormat::Png: return plat::kImageTypePNG;
    case OutputFormat::Same: break;
    }
    return {};
}

// The words, with the reason the host logged for the file it could not load or save.
std::string WithLoggedReason(std::string words, const LumakLogMark& beforeRun)
{
    // Just the log text written since the mark is searched, so a reason logged for an earlier file
    // is not blamed for this one.
    const std::string reason = ImageFileReasonIn(beforeRun.TextSince());
    return reason.empty() ? words : words + ": " + reason;
}

// The failed run's code and step in words. The plug-ins answer a user's cancel as they answer a
// failure; the log tells them apart.
FileFailure DescribeRunFailure(const std::optional<KVApertureEditFailure>& failure, int result,
                               const LumakLogMark& beforeRun)
{
    // Without a recorded failure, the run's own result is the one code there is to show.
    if (!failure)
        return {"effect failed", result};
    switch (failure->step) {
    case kKVEditStepResolve: return {"file is missing", failure->code};
    case kKVEditStepLoad:
        if (failure->code == kHostErrImageMode)
            return {"colour mode or depth not supported", failure->code};
        if (failure->code == kHostErrFileNotFound)
            return {"file is missing", failure->code};
        if (failure->code == 130 || failure->code == -108)
            return {"image too large for the memory available", failure->code};
        return {WithLoggedReason("not an image or not readable", beforeRun), failure->code};
    case kKVEditStepAutomation:
        // This test must stay ahead of the next one, which matches the same code and would report
        // a cancel as a failed effect. The `true` sets byUser, so Report leaves out the code and
        // the log's path.
        if (failure->code == kHostErrFilterFailed && beforeRun.UserCancelLoggedSince())
            return {"cancelled", failure->code, true};
        if (failure->code == kHostErrFilterFailed)
            return {"effect failed (the log says why)", failure->code};
        return {"effect failed (the edit plug-in's automation or filter is missing or refused the image)",
                failure->code};
    case kKVEditStepSave: return {WithLoggedReason("could not be written", beforeRun), failure->code};
    default: return {"effect failed", failure->code};
    }
}

// One run over the inputs. An `index` here is a place in `options_.inputs`, counted from 0, and
// the steps that return an optional FileFailure leave it empty for success.
class EditRun {
public:
    EditRun(const EditOptions& options, EditRunner runner, std::string preset, std::ostream& out, std::ostream& err)
        : options_(options), runner_(std::move(runner)), preset_(std::move(preset)), out_(out), err_(err)
    {
    }

    int Run() { return options_.mode == EditMode::Browse ? RunBrowse() : RunEach(); }

private:
    using Clock = std::chrono::steady_clock;

    int RunEach()
    {
        bool allApplied = true;
        for (size_t i = 0; i < options_.inputs.size(); ++i) {
            const auto start = Clock::now();
            const std::optional<FileFailure> failure = ApplyTo(i);
            const bool applied = Report(i, failure, SecondsSince(start));
            // One failure settles the exit status, yet the loop goes on to the other files, except
            // after a failed first dialog.
            allApplied = allApplied && applied;
            // A failed or cancelled dialog ends the edit: the others would get no settings.
            if (!applied && options_.mode == EditMode::Edit && i == 0)
                break;
        }
        return allApplied ? kExitApplied : kExitFailed;
    }

    // Every fit file becomes a selected version of one session with the preset window.
    int RunBrowse()
    {
        const auto start = Clock::now();
        bool allApplied = true;
        // `selected`, `versions` and `files` grow together, so place k means the same file in
        // each, and in the manager too. If the second of three inputs is refused, `selected` is
        // {0, 2}, and k = 1 leads back to input 2.
        std::vector<size_t> selected;
        std::vector<std::unique_ptr<EditableVersion>> versions;
        std::vector<std::string> files;
        for (size_t i = 0; i < options_.inputs.size(); ++i) {
            std::unique_ptr<EditableVersion> version;
            if (auto failure = Prepare(i, version)) {
                // Report stands to the left of && so that it runs even after an earlier failure;
                // the other way round, later failures would go unreported.
                allApplied = Report(i, failure, SecondsSince(start)) && allApplied;
                continue;
            }
            selected.push_back(i);
            files.push_back(version->path());
            versions.push_back(std::move(version));
        }
        // The refused inputs have been reported by now, and a window without a photo would have
        // nothing to show.
        if (selected.empty())
            return kExitFailed;
        BrowseEditManager manager(files);
        const bool ended = RunPresetWindow(manager);
        // The session has one outcome for the whole selection: unless it ended with the effect
        // applied, no version is committed.
        for (size_t k = 0; k < selected.size(); ++k) {
            std::optional<FileFailure> failure;
            if (!ended)
                failure = FileFailure{"cancelled in the preset window", kHostErrFilterFailed};
            else
                failure = Commit(*versions[k]);
            // SecondsOf is empty for a file whose path the session did not ask for; the time since
            // the browse run began is shown instead.
            allApplied = Report(selected[k], failure, manager.SecondsOf(k).value_or(SecondsSince(start))) && allApplied;
        }
        return allApplied ? kExitApplied : kExitFailed;
    }

    // True when the session ended with the effect applied; false when it was cancelled.
    bool RunPresetWindow(BrowseEditManager& manager)
    {
        const KVApertureEditPlugIn* calls = nullptr;
        // The factory returns the object and hands its function table back through `calls`; the
        // session needs both.
        KVApertureEditObject* object = runner_.create ? runner_.create(&manager.api(), &calls) : nullptr;
        if (!object || !calls)
            return false;
        calls->beginEditSession(object);
        const int32_t result = calls->runEditWindow(object);
        // The object is released before the outcome is judged, so the release happens on success
        // and on cancel alike. It must not be used after this.
        calls->release(object);
        // A result of 0 is not enough: the plug-in must also have called End on the manager and
        // not Cancel.
        return result == 0 && manager.Ended() && !manager.Cancelled();
    }

    static double SecondsSince(Clock::time_point start)
    {
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    // Tells the user and, for a failure, the log how one input fared, and returns whether it was
    // applied so that callers can fold the answer into the exit status.
    bool Report(size_t index, const std::optional<FileFailure>& failure, double seconds)
    {
        const std::string& input = options_.inputs[index];
        const std::string prefix = PrefixOf(index);
        if (!failure) {
            char timing[32];
            // The size given to snprintf bounds the text to the buffer; 1.236 seconds is shown as
            // "1.24 s".
            std::snprintf(timing, sizeof timing, "%.2f s", seconds);
            out_ << prefix << input << " -> " << OutputOf(options_, input) << " (preset " << PresetShown(index)
                 << ", " << timing << ")" << std::endl;
            return true;
        }
        // The log gets the code even for a user's cancel; just the line on the error stream leaves
        // it out.
        LumakErrors::LogEntry("kv2-edit: %s: %s (code %d)\n", input.c_str(), failure->words.c_str(), failure->code);
        err_ << prefix << input << ": " << failure->words;
        if (!failure->byUser)
            err_ << " (code " << failure->code << "; log: " << LumakErrors::LogPath() << ")";
        err_ << std::endl;
        return false;
    }

    // A file that is written, but without something of its input.
    void Warn(size_t index, const std::string& words)
    {
        // Unlike Report, this leaves the exit status alone, as a file with a warning can still be
        // applied.
        const std::string& input = options_.inputs[index];
        LumakErrors::LogEntry("kv2-edit: %s: %s\n", input.c_str(), words.c_str());
        err_ << PrefixOf(index) << input << ": " << words << std::endl;
    }

    std::string PrefixOf(size_t index) const
    {
        // Counts from 1 for the reader: index 0 of three inputs gives "[1/3] ".
        return "[" + std::to_string(index + 1) + "/" + std::to_string(options_.inputs.size()) + "] ";
    }

    std::string PresetShown(size_t index) const
    {
        // The order of these tests mirrors the choice RunOn makes, so the line names the preset
        // that was used. With --edit, later files get the dialog's settings even when --preset was
        // given, hence the index test before the preset test. Change both methods together.
        if (options_.mode == EditMode::Browse)
            return "chosen in the preset window";
        if (options_.mode == EditMode::Edit && index > 0)
            return "Recently Used/Last Used 1";
        if (options_.preset)
            return *options_.preset;
        return options_.mode == EditMode::Edit ? "chosen in the dialog" : "Recently Used/Last Used 1 (default)";
    }

    // The checks before a run, and the editable version.
    std::optional<FileFailure> Prepare(size_t index, std::unique_ptr<EditableVersion>& version)
    {
        // The refusals come before Make, so a refused input gets no editable version.
        // symlink_status looks at the link itself, where a plain exists() would follow it and miss
        // one whose target is gone.
        const std::string& input = options_.inputs[index];
        const std::string output = OutputOf(options_, input);
        if (auto refusal = CheckImageHeader(input))
            return FileFailure{refusal->words, refusal->code};
        // A dangling link is an existing output too.
        if (!options_.inPlace && !options_.overwrite && std::filesystem::exists(std::filesystem::symlink_status(output)))
            return FileFailure{"output exists (use --overwrite to replace it)", kHostErrFileOpen};
        std::string error;
        version = EditableVersion::Make(input, output, TypeOf(options_.format), error);
        if (!version)
            return FileFailure{"could not be written: " + error, kHostErrFileWrite};
        // A warning does not stop the file: it is told now, and the run goes on.
        if (!version->warning().empty())
            Warn(index, version->warning());
        return std::nullopt;
    }

    std::optional<FileFailure> Commit(EditableVersion& version)
    {
        std::string error;
        // With --in-place the output is the input itself, so replacing it is allowed without
        // --overwrite.
        if (!version.Commit(options_.inPlace || options_.overwrite, error))
            return FileFailure{error, kHostErrFileWrite};
        return std::nullopt;
    }

    std::optional<FileFailure> ApplyTo(size_t index)
    {
        std::unique_ptr<EditableVersion> version;
        if (auto failure = Prepare(index, version))
            return failure;
        // The mark is set right before the run, because DescribeRunFailure searches the log from
        // here on: a cancel logged for an earlier file must not count for this one.
        const LumakLogMark beforeRun;
        const int result = RunOn(index, version->path());
        // The failure is fetched before another run can take place, and the early return skips
        // Commit for a run that failed.
        if (result != 0)
            return DescribeRunFailure(runner_.lastFailure(), result, beforeRun);
        return Commit(*version);
    }

    int RunOn(size_t index, const std::string& editable)
    {
        if (options_.mode != EditMode::Edit)
            return runner_.apply(editable.c_str(), preset_.c_str());
        // Null tells the dialog that no preset was named, which is the case when `preset_` is
        // empty.
        if (index == 0)
            return runner_.edit(editable.c_str(), preset_.empty() ? nullptr : preset_.c_str());
        // The path is asked for after the dialog on the first file has closed, so it can lead to
        // the settings applied there. RunEach stops when that dialog fails, so later files come
        // here only after it succeeded.
        return runner_.apply(editable.c_str(), GetLastUsedPresetPath().c_str());
    }

    // Held by reference, like the two streams, so the options must outlive this object; the runner
    // and the preset are its own.
    const EditOptions& options_;
    EditRunner runner_;
    std::string preset_;
    std::ostream& out_;
    std::ostream& err_;
};

// Ends the program's preparation: the problem goes to the log and the error stream, and the status
// comes back for the caller to return.
int Usage(std::ostream& err, const std::string& problem)
{
    LumakErrors::LogEntry("kv2-edit: %s\n", problem.c_str());
    err << "kv2-edit: " << problem << "\n(kv2-edit --help lists the options)" << std::endl;
    return kExitUsage;
}

} // namespace

int RunEditProgram(const std::vector<std::string>& arguments, const std::string& programPath, std::ostream& out,
                   std::ostream& err, std::optional<EditRunner> runner)
{
    EditOptions options;
    std::string error;
    if (!ParseEditCommandLine(arguments, options, error))
        return Usage(err, error);
    // Answered ahead of the other checks, so the help text needs no valid outputs, display or
    // plug-in.
    if (options.mode == EditMode::Help) {
        out << kEditUsage;
        return kExitApplied;
    }
    if (!CheckOutputs(options, error))
        return Usage(err, error);
    // Silent mode skips this block and so runs without a display. For the other modes the display
    // is tested before the application is set up, so that a missing one ends in a message and
    // status 2.
    if (options.mode != EditMode::Silent) {
        if (!ui::DisplayAvailable())
            return Usage(err, "--edit and --browse need a display, and none answers");
        ui::EnsureApplication();
    }
    std::string preset;
    // Silent mode looks a preset up even when none was named, passing the empty optional on. For
    // --edit without --preset the string stays empty and the dialog decides; browse mode leaves
    // the choice to its window.
    if (options.mode == EditMode::Silent || (options.mode == EditMode::Edit && options.preset)) {
        const auto found = FindPreset(options.preset, error);
        if (!found)
            return Usage(err, error);
        preset = *found;
    }
    // A runner handed in by the caller is used as it is, and no bundle is then looked for.
    if (!runner) {
        runner = LoadEditPlugIn(options.bundle ? *options.bundle : DefaultEditBundlePath(programPath), error);
        if (!runner)
            return Usage(err, error);
    }
    // The EditRun lives until the end of this statement, within the lifetime of the `options` it
    // refers to.
    return EditRun(options, std::move(*runner), preset, out, err).Run();
}
