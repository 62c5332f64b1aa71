// Fuzz target of the header-only open of image files: any input is read for its headers, and
// whatever the full decoder reads must have been accepted by the header reader with the same
// answers.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ImageHeader.h"
#include "platform/ImageSource.h"

namespace {

// The input as a file in memory, opened by path as users' files are.
class MemoryFile {
public:
    MemoryFile() : fd_(memfd_create("image-header", MFD_CLOEXEC)), path_("/proc/self/fd/" + std::to_string(fd_)) {}
    ~MemoryFile() { close(fd_); }

    bool Fill(const uint8_t* data, size_t size)
    {
        return fd_ >= 0 && ftruncate(fd_, 0) == 0 && pwrite(fd_, data, size, 0) == ssize_t(size);
    }
    const std::string& Path() const { return path_; }

private:
    int fd_;
    std::string path_;
};

bool Agree(const plat::ImageHeader& header, const plat::ImageSource& source)
{
    const plat::RasterImage& image = source.Raster();
    return header.type == source.Type() && header.width == image.width &&
           header.height == image.height && header.colourMode == image.colourMode &&
           header.depth == image.depth && header.channels == image.channels &&
           header.pages == source.ImageCount() && header.layered == source.IsLayered();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MemoryFile file;
    if (!file.Fill(data, size))
        return 0;
    plat::ImageHeader header;
    std::string error;
    const bool read = plat::ReadImageHeader(file.Path(), header, error);
    if (!read && error.empty())
        std::abort(); // a refusal always says why
    const auto source = plat::ImageSource::CreateWithData(data, size);
    if (source && source->UnsupportedReason().empty() && (!read || !Agree(header, *source)))
        std::abort();
    return 0;
}
