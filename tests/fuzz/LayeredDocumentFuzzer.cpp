// Fuzz target of the layered-document reader: any input is opened as an image, and a document
// that decodes is written again and read back.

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
    if (!source || !source->UnsupportedReason().empty())
        return 0;
    std::vector<uint8_t> rewritten;
    if (!plat::EncodeImage(*source, plat::kImageTypeLayeredDocument, {}, rewritten))
        return 0;
    const auto reread = plat::ImageSource::CreateWithData(rewritten.data(), rewritten.size());
    if (!reread || reread->Raster().samples != source->Raster().samples)
        std::abort(); // what the writer writes, the reader must read back unchanged
    return 0;
}
