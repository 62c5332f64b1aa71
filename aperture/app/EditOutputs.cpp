/*
 * Derives each input's output path and refuses, before the run starts, requests that would put a
 * result over an input or over another result. CheckOutputs looks first at the folder or file the
 * user named, then at the inputs: for repeats and hard links with --in-place, for colliding
 * outputs otherwise. Names are compared through FileIdentity, so two spellings of one file count
 * as equal. The checks read the file system and change nothing in it, so their answer holds for
 * that moment.
 */
#include "EditOutputs.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;

std::string ExtensionOf(OutputFormat format, const fs::path& input)
{
    switch (format) {
    case OutputFormat::Jpeg: return ".jpg";
    case OutputFormat::Tiff: return ".tif";
    case OutputFormat::Png: return ".png";
    case OutputFormat::Same: break;
    }
    // The extension is kept as spelled, so "a.JPG" gives ".JPG" and a name without one gives an
    // empty string.
    return input.extension().string();
}

// What makes two names the same file: the file itself when it exists, else its path with the
// links of its folders resolved.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;

    // The members are compared in order, which makes the type usable as a map key. `path` stays
    // empty for a file that exists, or two names of one inode would differ.
    auto operator<=>(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const std::string& name)
{
    struct stat status {};
    // stat follows symbolic links, so a link and its target get one identity.
    if (stat(name.c_str(), &status) == 0)
        return {status.st_dev, status.st_ino, {}};
    std::error_code unresolved;
    // weakly_canonical resolves the part of the path that exists and normalizes the rest, so
    // outputs not yet written can be compared: with `b` a link to folder `a`, "b/x.jpg" and
    // "a/x.jpg" agree.
    const fs::path resolved = fs::weakly_canonical(fs::absolute(name, unresolved), unresolved);
    return {0, 0, unresolved ? name : resolved.string()};
}

bool CheckOutputFolder(const std::string& folder, std::string& error)
{
    std::error_code ignored;
    if (fs::is_directory(folder, ignored))
        return true;
    error = "the output folder \"" + folder + "\" " +
            (fs::exists(folder, ignored) ? "is not a folder" : "does not exist") + ": nothing was written";
    return false;
}

// -o names a file to write in a folder that exists.
bool CheckOutputFile(const std::string& output, std::string& error)
{
    const fs::path folder = fs::path(output).parent_path();
    // A bare name such as "out.jpg" has an empty parent path, which stands for the current folder.
    if (!CheckOutputFolder(folder.empty() ? "." : folder.string(), error))
        return false;
    std::error_code ignored;
    if (!fs::is_directory(output, ignored))
        return true;
    error = "the output \"" + output + "\" is a folder; -o names the file to write (--output-dir names a folder): "
            "nothing was written";
    return false;
}

// --in-place replaces each input by a new file renamed over it: a file named twice would get the
// effect twice, and a file with other hard links would keep the old photo under those names (writing
// into it instead could leave a half-written photo).
bool CheckInPlaceInputs(const std::vector<std::string>& inputs, std::string& error)
{
    std::map<FileIdentity, const std::string*> seen;
    for (const std::string& input : inputs) {
        struct stat status {};
        // The link count is 1 for a file with a single name. Other kinds are left out, as a folder
        // commonly has more than one link.
        if (stat(input.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink > 1) {
            error = "\"" + input + "\" has " + std::to_string(status.st_nlink) +
                    " hard links: --in-place writes a new file over it, which would leave the unedited photo "
                    "under its other names; edit a copy instead: nothing was written";
            return false;
        }
        // emplace keeps an entry that is already there, so for a repeat `earlier` leads to the
        // first name and the message can show both.
        const auto [earlier, isNew] = seen.emplace(IdentityOf(input), &input);
        if (!isNew) {
            error = "\"" + *earlier->second + "\" and \"" + input +
                    "\" are one file, which --in-place would edit twice: nothing was written";
            return false;
        }
    }
    return true;
}

// Two inputs named alike in different folders would write one output, the second over the first.
bool CheckDistinctOutputs(const EditOptions& options, std::string& error)
{
    // The inputs are collected in full before the first output is tested, because an output may
    // fall on an input listed later: "a.jpg a-kestrovane.jpg" is refused at its first file.
    std::map<FileIdentity, const std::string*> inputs;
    for (const std::string& input : options.inputs)
        inputs.emplace(IdentityOf(input), &input);
    std::map<FileIdentity, const std::string*> outputs;
    for (const std::string& input : options.inputs) {
        const std::string output = OutputOf(options, input);
        const FileIdentity identity = IdentityOf(output);
        const auto same = inputs.find(identity);
        if (same != inputs.end()) {
            error = "the output \"" + output + "\" is the input \"" + *same->second +
                    "\" itself; only --in-place writes into an input: nothing was written";
            return false;
        }
        // With --output-dir out, "x/a.jpg" and "y/a.jpg" both lead to "out/a-kestrovane.jpg". An
        // input given twice is caught here too.
        const auto [earlier, isNew] = outputs.emplace(identity, &input);
        if (!isNew) {
            error = "the inputs \"" + *earlier->second + "\" and \"" + input + "\" would both be written to \"" +
                    output + "\": nothing was written";
            return false;
        }
    }
    return true;
}

} // namespace

std::string OutputOf(const EditOptions& options, const std::string& input)
{
    std::error_code unresolved;
    // The target's path is returned so that the new file replaces the photo and not the link to
    // it. If the link cannot be resolved, the input's name is used.
    if (options.inPlace && fs::is_symlink(input, unresolved)) {
        const fs::path target = fs::canonical(input, unresolved);
        return unresolved ? input : target.string();
    }
    if (options.inPlace)
        return input;
    if (options.output)
        return *options.output;
    const fs::path path(input);
    // Just the last extension is dropped: "p/a.b.png" with --format jpeg becomes
    // "p/a.b-kestrovane.jpg".
    const std::string name = path.stem().string() + "-kestrovane" + ExtensionOf(options.format, path);
    const fs::path folder = options.outputDir ? fs::path(*options.outputDir) : path.parent_path();
    return (folder / name).string();
}

bool CheckOutputs(const EditOptions& options, std::string& error)
{
    if (options.outputDir && !CheckOutputFolder(*options.outputDir, error))
        return false;
    if (options.output && !CheckOutputFile(*options.output, error))
        return false;
    return options.inPlace ? CheckInPlaceInputs(options.inputs, error) : CheckDistinctOutputs(options, error);
}
