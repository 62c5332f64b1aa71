#pragma once
// The file a run writes into: a temporary file in the output's folder, a copy of the input for the
// same format or a transcode (metadata and colour profile carried) for another. Only Commit puts
// it at the output; otherwise it is removed, so a failed run leaves no output and an existing one
// untouched.
#include <memory>
#include <string>

class EditableVersion {
public:
    // `type` is an image type identifier, empty for the input's own format. Null with the reason.
    static std::unique_ptr<EditableVersion> Make(const std::string& input, const std::string& output,
                                                 const std::string& type, std::string& error);
    ~EditableVersion();
    EditableVersion(const EditableVersion&) = delete;
    EditableVersion& operator=(const EditableVersion&) = delete;

    const std::string& path() const { return path_; }
    // What of the input's metadata the version's format could not hold; empty when it holds all.
    const std::string& warning() const { return warning_; }
    // Moves the version to the output; without `replace` an output that appeared meanwhile is
    // refused. False with the reason; the version is removed either way.
    bool Commit(bool replace, std::string& error);

private:
    EditableVersion(std::string path, std::string output, std::string warning)
        : path_(std::move(path)), output_(std::move(output)), warning_(std::move(warning))
    {
    }
    std::string path_;
    std::string output_;
    std::string warning_;
    bool committed_ = false;
};
