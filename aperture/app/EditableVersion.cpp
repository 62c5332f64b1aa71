/*
 * Builds the output of a run in a temporary file and publishes it in one step. Make gets the bytes
 * first, either the input's own or a transcode of its first image, so a failed read or encode
 * creates nothing on disk. It then creates, registers, chmods and fills the temporary; the
 * descriptor is closed before the caller gets the version and works on it by path. Commit gives
 * the file its final name, and the destructor removes whatever was not committed. Creation, commit
 * and removal each hold the FilesInProgress lock, so the ending by signal sees the file and its
 * registration in step.
 */
#include "EditableVersion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "FilesInProgress.h"
#include "platform/ImageDestination.h"
#include "platform/ImageSource.h"
#include "platform/TemporaryName.h"

namespace {

// A write may take only part of the bytes, so the loop goes on from what is done. On false, errno
// holds the reason, which Make turns into words.
bool WriteAll(int descriptor, const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO; // no progress and no reason
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

bool ReadInput(const std::string& input, std::vector<uint8_t>& bytes, std::string& error)
{
    std::ifstream in(input, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A failed open sets the fail bit without end of file; an empty file passes with no bytes.
    if (!in.eof() && in.fail()) {
        error = "could not read " + input;
        return false;
    }
    return true;
}

bool Contents(const std::string& input, const std::string& type, std::vector<uint8_t>& bytes, std::string& error,
              std::string& warning)
{
    if (type.empty())
        return ReadInput(input, bytes, error);
    const auto source = plat::ImageSource::CreateWithFile(input, &error);
    return source && plat::EncodeImage(*source, type, source->CopyProperties(0), bytes, &error, &warning);
}

// The output keeps the input's permissions when it replaces it, else the usual ones.
mode_t ModeFor(const std::string& input, const std::string& output)
{
    // Device and inode are compared instead of paths, so a link or another spelling of the input
    // still counts as the same file. An output that does not exist fails its stat and gets the
    // usual mode.
    struct stat status {};
    struct stat replaced {};
    if (stat(input.c_str(), &status) == 0 && stat(output.c_str(), &replaced) == 0 &&
        status.st_dev == replaced.st_dev && status.st_ino == replaced.st_ino)
        return status.st_mode & 07777;
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives
    // 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

std::unique_ptr<EditableVersion> EditableVersion::Make(const std::string& input, const std::string& output,
                                                       const std::string& type, std::string& error)
{
    std::vector<uint8_t> bytes;
    std::string warning;
    if (!Contents(input, type, bytes, error, warning))
        return nullptr;
    const std::filesystem::path out(output);
    // A temporary in the output's own folder is on the same file system, which rename and link
    // need. mkstemps must be told how much follows the six X: 4 for ".jpg".
    std::string pattern = (out.parent_path().empty() ? std::filesystem::path(".") : out.parent_path()).string() +
                          "/" + plat::TemporaryName(out.stem().string(), "-XXXXXX" + out.extension().string());
    std::unique_ptr<EditableVersion> version;
    int descriptor = -1;
    {
        const auto held = FilesInProgress::Hold();
        descriptor = mkstemps(pattern.data(), static_cast<int>(out.extension().string().size()));
        if (descriptor < 0) {
            error = "cannot create a file in the output's folder (" + std::string(std::strerror(errno)) + ")";
            return nullptr;
        }
        // From here the version owns the file, so the later failure returns remove it through the
        // destructor.
        version.reset(new EditableVersion(pattern, output, warning));
        FilesInProgress::Add(pattern, input);
    }
    bool written = fchmod(descriptor, ModeFor(input, output)) == 0 && WriteAll(descriptor, bytes);
    // close may overwrite errno, so the reason is taken first; close's own error counts only if
    // everything before it succeeded.
    int reason = errno;
    if (close(descriptor) != 0 && written) {
        written = false;
        reason = errno;
    }
    if (!written) {
        error = "cannot write a temporary file in the output's folder (" + std::string(std::strerror(reason)) + ")";
        return nullptr;
    }
    return version;
}

EditableVersion::~EditableVersion()
{
    const auto held = FilesInProgress::Hold();
    if (!committed_)
        unlink(path_.c_str());
    FilesInProgress::Forget(path_);
}

bool EditableVersion::Commit(bool replace, std::string& error)
{
    const auto held = FilesInProgress::Hold();
    // rename replaces an existing output atomically. link fails with EEXIST instead, so no
    // separate check can be overtaken by a file appearing in between.
    if (replace ? rename(path_.c_str(), output_.c_str()) != 0 : link(path_.c_str(), output_.c_str()) != 0) {
        error = errno == EEXIST ? "output exists" : "could not be written (" + std::string(std::strerror(errno)) + ")";
        return false;
    }
    // After link the file has two names, and only the temporary one goes.
    if (!replace)
        unlink(path_.c_str());
    committed_ = true;
    FilesInProgress::Forget(path_);
    return true;
}
