// Fuzz target of the image readers (JPEG, TIFF, PNG and the layered document): any input is
// opened, its properties read, image 0 decoded and written again in its own format with its own
// properties; what a lossless writer wrote must read back unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/ImageDestination.h"
#include "platform/ImageProperties.h"
#include "platform/ImageSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto source = plat::ImageSource::CreateWithData(data, size);
    if (!source)
        return 0;
    const plat::Plist properties = source->CopyProperties(0);
    if (!source->UnsupportedReason().empty())
        return 0;
    std::vector<uint8_t> rewritten;
    if (!plat::EncodeImage(*source, source->Type(), properties, rewritten))
        return 0;
    const auto reread = plat::ImageSource::CreateWithData(rewritten.data(), rewritten.size());
    if (!reread)
        std::abort(); // what the writer writes, the reader must read
    if (source->Type() != plat::kImageTypeJPEG && reread->Raster().samples != source->Raster().samples)
        std::abort();
    return 0;
}
