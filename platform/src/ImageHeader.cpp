/*
 * Identifies an image file by its leading bytes and lets the matching format's reader fill in the
 * header, without decoding the image. On failure the header is left empty.
 */
#include "platform/ImageHeader.h"

#include <cstdio>
#include <memory>

#include <unistd.h>

#include "ImageCodecs.h"
#include "platform/ReadWholeFile.h"

namespace plat {
namespace {

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool Fail(const std::string& path, const std::string& why, std::string& error)
{
    error = "\"" + path + "\": " + why;
    return false;
}

} // namespace

bool ReadImageHeader(const std::string& path, ImageHeader& header, std::string& error)
{
    header = {};
    int fd = -1;
    uint64_t size = 0;
    if (OpenRegularFile(path, fd, size, &error) != ReadFileStatus::Read)
        return false;
    const std::unique_ptr<std::FILE, CloseFile> file(fdopen(fd, "rb"));
    if (!file) {
        // Without a stream nothing owns the descriptor, so it is closed by hand; otherwise fclose
        // closes it too.
        close(fd);
        return Fail(path, "cannot be read", error);
    }
    uint8_t signature[kMaxImageSignatureSize] = {};
    const size_t got = std::fread(signature, 1, sizeof signature, file.get());
    // A file shorter than the buffer is matched on the bytes it has.
    const ImageFormat* format = ImageFormatOf(signature, got);
    if (!format)
        return Fail(path, "not an image format that can be read", error);
    std::rewind(file.get());
    header.type = format->type;
    std::string why;
    if (!format->readHeader(file.get(), size, header, why)) {
        // The reader may have filled some fields before failing, and the type is already set.
        header = {};
        return Fail(path, why, error);
    }
    return true;
}

} // namespace plat
