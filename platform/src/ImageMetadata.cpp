#include "ImageMetadata.h"

#include <array>
#include <cmath>
#include <mutex>
#include <string_view>

#include <exiv2/exiv2.hpp>

#include "ImageCodecs.h"
#include "PngChunks.h"
#include "platform/ImageProperties.h"

namespace plat {
namespace {

constexpr char kBlobExif[] = "Exif";
constexpr char kBlobIPTC[] = "IPTC";
constexpr char kBlobXMP[] = "XMP";
constexpr char kBlobDocumentResources[] = "DocumentResources";
constexpr char kBlobPngChunks[] = "PNGChunks";

// The opaque entry that holds a format's own blocks; null for formats that keep none.
const char* FormatBlocksEntry(const std::string& type)
{
    if (type == kImageTypeLayeredDocument)
        return kBlobDocumentResources;
    if (type == kImageTypePNG)
        return kBlobPngChunks;
    return nullptr;
}

// A JPEG's Exif segment: 65535 bytes less its length field and the "Exif\0\0" mark.
constexpr size_t kJpegExifCapacity = 65527;

// Tags that describe how a TIFF stores its pixels, or that a TIFF holds in fields of their own:
// the encoder writes them, metadata never does.
constexpr std::array<std::string_view, 25> kPixelLayoutTags = {
    "NewSubfileType", "SubfileType", "ImageWidth", "ImageLength", "BitsPerSample", "Compression",
    "PhotometricInterpretation", "FillOrder", "StripOffsets", "SamplesPerPixel", "RowsPerStrip",
    "StripByteCounts", "PlanarConfiguration", "Predictor", "TileWidth", "TileLength",
    "TileOffsets", "TileByteCounts", "ExtraSamples", "SampleFormat", "InkSet", "JPEGTables",
    "InterColorProfile", "XMLPacket", "IPTCNAA"};

bool IsPixelLayoutTag(const std::string& name)
{
    for (std::string_view tag : kPixelLayoutTags)
        if (name == tag)
            return true;
    return false;
}

// The layout, and the resolution, which a TIFF holds in fields of its own.
bool IsTiffStructureTag(const std::string& name)
{
    return IsPixelLayoutTag(name) || name == "XResolution" || name == "YResolution" || name == "ResolutionUnit";
}

void InitialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
}

bool IsIntegerType(Exiv2::TypeId type)
{
    switch (type) {
    case Exiv2::unsignedByte:
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::signedByte:
    case Exiv2::signedShort:
    case Exiv2::signedLong:
        return true;
    default:
        return false;
    }
}

bool IsRationalType(Exiv2::TypeId type)
{
    return type == Exiv2::unsignedRational || type == Exiv2::signedRational;
}

std::string TrimmedText(std::string text)
{
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

// The property form of a single number or a text; null for anything else (it still travels in
// the opaque metadata).
template <typename Datum>
Plist ValueOf(const Datum& datum)
{
    const Exiv2::TypeId type = datum.typeId();
    if (type == Exiv2::asciiString || type == Exiv2::string || type == Exiv2::xmpText)
        return Plist::string(TrimmedText(datum.toString()));
    if (datum.count() != 1)
        return {};
    if (IsIntegerType(type))
        return Plist::integer(datum.toLong());
    if (IsRationalType(type)) {
        const Exiv2::Rational value = datum.toRational();
        return value.second != 0 ? Plist::real(double(value.first) / value.second) : Plist{};
    }
    return {};
}

// A real as a rational with the smallest power-of-ten denominator that holds it exactly.
std::string RationalText(double value)
{
    for (int64_t denominator = 1; denominator <= 1000000; denominator *= 10) {
        const double numerator = value * double(denominator);
        if (std::fabs(numerator - std::round(numerator)) < 1e-9 && std::fabs(numerator) < 2e9)
            return std::to_string(std::llround(numerator)) + "/" + std::to_string(denominator);
    }
    const Exiv2::Rational rational = Exiv2::floatToRationalCast(float(value));
    return std::to_string(rational.first) + "/" + std::to_string(rational.second);
}

std::string TextFor(const Plist& value, Exiv2::TypeId type)
{
    double number = 0;
    bool flag = false;
    if (value.type() == PlistType::String)
        return value.stringValue();
    if (value.getBool(flag))
        return flag ? "1" : "0";
    if (!value.getReal(number) || !std::isfinite(number))
        return {};
    const bool integral = number == std::trunc(number) && std::fabs(number) < 9e15;
    if (IsRationalType(type) || (!IsIntegerType(type) && !integral))
        return RationalText(number);
    return std::to_string(std::llround(number));
}

// Applies every entry of `dictionary` whose value differs from the metadata's own. Keys the
// library does not know are skipped.
template <typename Data>
void ApplyDictionary(Data& data, const Plist& dictionary, const std::string& prefix,
                     bool skipStructure)
{
    for (const std::string& name : dictionary.keys()) {
        if (skipStructure && IsTiffStructureTag(name))
            continue;
        const Plist value = dictionary.get(name);
        try {
            auto& datum = data[prefix + name];
            if (datum.count() > 0 && ValueOf(datum) == value)
                continue;
            const std::string text = TextFor(value, datum.typeId());
            if (!text.empty())
                datum.setValue(text);
        } catch (const std::exception&) {
        }
    }
}

template <typename Data>
void ExposeGroup(const Data& data, std::string_view family, std::string_view group, Plist& out,
                 bool skipStructure)
{
    for (const auto& datum : data) {
        if (datum.familyName() != family || datum.groupName() != group)
            continue;
        if (skipStructure && IsTiffStructureTag(datum.tagName()))
            continue;
        const Plist value = ValueOf(datum);
        if (value && !out.contains(datum.tagName()))
            out.set(datum.tagName(), value);
    }
}

Plist ExposeXmp(const Exiv2::XmpData& xmp)
{
    Plist out = Plist::dictionary();
    for (const auto& datum : xmp)
        if (datum.typeId() == Exiv2::xmpText)
            out.set(datum.groupName() + "." + datum.tagName(), ValueOf(datum));
    return out;
}

void RemoveImageTags(Exiv2::ExifData& exif, bool (*isRemoved)(const std::string&))
{
    for (auto it = exif.begin(); it != exif.end();)
        it = it->groupName() == "Image" && isRemoved(it->tagName()) ? exif.erase(it) : std::next(it);
}

// The Exif block (a TIFF structure of the entries) whatever its size: the library's own encoder
// leaves out what a JPEG segment cannot hold. A TIFF's pixel layout stays out.
std::vector<uint8_t> WholeExif(Exiv2::ExifData exif)
{
    RemoveImageTags(exif, IsPixelLayoutTag);
    Exiv2::MemIo io;
    Exiv2::TiffParser::encode(io, nullptr, 0, Exiv2::littleEndian, exif, Exiv2::IptcData(), Exiv2::XmpData());
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf block = io.read(long(io.size()));
    return std::vector<uint8_t>(block.pData_, block.pData_ + block.size_);
}

Plist OpaqueMetadata(const Exiv2::Image& image)
{
    Plist blobs = Plist::dictionary();
    if (!image.exifData().empty())
        blobs.set(kBlobExif, Plist::data(WholeExif(image.exifData())));
    if (!image.iptcData().empty()) {
        const Exiv2::DataBuf buffer = Exiv2::IptcParser::encode(image.iptcData());
        blobs.set(kBlobIPTC, Plist::data(std::vector<uint8_t>(buffer.pData_,
                                                               buffer.pData_ + buffer.size_)));
    }
    // A TIFF's reader decodes the packet without keeping it.
    std::string packet = image.xmpPacket();
    if (packet.empty() && !image.xmpData().empty())
        Exiv2::XmpParser::encode(packet, image.xmpData());
    if (!packet.empty())
        blobs.set(kBlobXMP, Plist::string(packet));
    return blobs;
}

void SetIfNotEmpty(Plist& properties, const char* key, Plist value)
{
    if (value.count() > 0)
        properties.set(key, std::move(value));
}

struct Metadata {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
};

void DecodeOpaque(const Plist& blobs, Metadata& metadata)
{
    std::vector<uint8_t> bytes;
    if (blobs.get(kBlobExif).getData(bytes) && !bytes.empty())
        Exiv2::ExifParser::decode(metadata.exif, bytes.data(), uint32_t(bytes.size()));
    if (blobs.get(kBlobIPTC).getData(bytes) && !bytes.empty())
        Exiv2::IptcParser::decode(metadata.iptc, bytes.data(), uint32_t(bytes.size()));
    std::string packet;
    if (blobs.get(kBlobXMP).getString(packet) && !packet.empty())
        Exiv2::XmpParser::decode(metadata.xmp, packet);
}

Exiv2::ExifData ExifOf(const std::vector<uint8_t>& file)
{
    auto image = Exiv2::ImageFactory::open(file.data(), long(file.size()));
    image->readMetadata();
    return image->exifData();
}

// An entry that only points at a directory of others: it goes with them, and says nothing itself.
bool IsDirectoryPointer(const std::string& key)
{
    return key == "Exif.Image.ExifTag" || key == "Exif.Image.GPSTag" || key == "Exif.Photo.InteroperabilityTag";
}

// The entries of `wanted` that a JPEG written with them lacks, when they could not all fit its
// segment; empty when they did.
std::string EntriesLeftOutOfJpeg(const Exiv2::ExifData& wanted, const std::vector<uint8_t>& file)
{
    if (WholeExif(wanted).size() <= kJpegExifCapacity)
        return {};
    const Exiv2::ExifData written = ExifOf(file);
    std::string left;
    for (const auto& datum : wanted)
        if (!IsDirectoryPointer(datum.key()) && written.findKey(Exiv2::ExifKey(datum.key())) == written.end())
            left += (left.empty() ? "" : ", ") + datum.key() + " (" + std::to_string(datum.size()) + " bytes)";
    return left;
}

// Writes the metadata into an encoded file with the metadata library.
void WriteWithLibrary(std::vector<uint8_t>& file, const Metadata& metadata)
{
    auto image = Exiv2::ImageFactory::open(file.data(), long(file.size()));
    image->readMetadata();
    image->setExifData(metadata.exif);
    image->setIptcData(metadata.iptc);
    image->setXmpData(metadata.xmp);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf written = io.read(long(io.size()));
    file.assign(written.pData_, written.pData_ + written.size_);
}

bool CarriesMetadata(const Plist& properties)
{
    for (const char* key : {kImagePropertyMetadata, kImagePropertyExifDictionary,
                            kImagePropertyTIFFDictionary, kImagePropertyIPTCDictionary,
                            kImagePropertyXMPDictionary})
        if (properties.get(key).count() > 0)
            return true;
    return false;
}

// The metadata `properties` carry, with every dictionary entry applied, as a file of the type holds it.
Metadata MetadataToWrite(const Plist& properties, bool tiff)
{
    Metadata metadata;
    DecodeOpaque(properties.get(kImagePropertyMetadata), metadata);
    bool pixelsChanged = false;
    // In a TIFF the thumbnail's directory would be a second image.
    if (tiff || (properties.get(kImageDestinationPixelsChanged).getBool(pixelsChanged) && pixelsChanged))
        Exiv2::ExifThumb(metadata.exif).erase();
    ApplyDictionary(metadata.exif, properties.get(kImagePropertyExifDictionary), "Exif.Photo.", false);
    ApplyDictionary(metadata.exif, properties.get(kImagePropertyTIFFDictionary), "Exif.Image.", tiff);
    ApplyDictionary(metadata.iptc, properties.get(kImagePropertyIPTCDictionary), "Iptc.Application2.", false);
    ApplyDictionary(metadata.xmp, properties.get(kImagePropertyXMPDictionary), "Xmp.", false);
    if (tiff)
        RemoveImageTags(metadata.exif, IsTiffStructureTag);
    return metadata;
}

} // namespace

Plist ReadImageMetadata(const uint8_t* bytes, size_t size)
{
    Plist properties = Plist::dictionary();
    InitialiseOnce();
    try {
        auto image = Exiv2::ImageFactory::open(bytes, long(size));
        if (!image.get())
            return properties;
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        Plist exifDictionary = Plist::dictionary();
        Plist tiffDictionary = Plist::dictionary();
        Plist iptcDictionary = Plist::dictionary();
        ExposeGroup(exif, "Exif", "Photo", exifDictionary, false);
        ExposeGroup(exif, "Exif", "Image", tiffDictionary, true);
        ExposeGroup(image->iptcData(), "Iptc", "Application2", iptcDictionary, false);
        SetIfNotEmpty(properties, kImagePropertyExifDictionary, exifDictionary);
        SetIfNotEmpty(properties, kImagePropertyTIFFDictionary, tiffDictionary);
        SetIfNotEmpty(properties, kImagePropertyIPTCDictionary, iptcDictionary);
        SetIfNotEmpty(properties, kImagePropertyXMPDictionary, ExposeXmp(image->xmpData()));
        SetIfNotEmpty(properties, kImagePropertyMetadata, OpaqueMetadata(*image));
    } catch (const std::exception&) {
        // Unreadable metadata: the image is used without it.
        return Plist::dictionary();
    }
    return properties;
}

void AddFormatBlocks(Plist& properties, const std::string& type,
                     const std::vector<uint8_t>& blocks)
{
    const char* entry = FormatBlocksEntry(type);
    if (blocks.empty() || !entry)
        return;
    Plist blobs = properties.get(kImagePropertyMetadata);
    if (blobs.type() != PlistType::Dictionary) {
        blobs = Plist::dictionary();
        properties.set(kImagePropertyMetadata, blobs);
    }
    blobs.set(entry, Plist::data(blocks));
}

bool EmbedImageMetadata(std::vector<uint8_t>& file, const std::string& type,
                        const Plist& properties, std::string& error, std::string& warning)
{
    if (!properties || !CarriesMetadata(properties))
        return true;
    std::vector<uint8_t> blocks;
    const char* blocksEntry = FormatBlocksEntry(type);
    if (blocksEntry)
        properties.get(kImagePropertyMetadata).get(blocksEntry).getData(blocks);
    if (type == kImageTypeLayeredDocument && !blocks.empty() &&
        !AppendDocumentResources(file, blocks, error))
        return false;
    InitialiseOnce();
    const bool png = type == kImageTypePNG;
    try {
        Metadata metadata = MetadataToWrite(properties, type == kImageTypeTIFF);
        // The library writes a PNG's Exif in a text chunk that holds no more than a JPEG segment;
        // an eXIf chunk holds any size.
        if (png && !metadata.exif.empty()) {
            const std::vector<uint8_t> exif = PngChunk("eXIf", WholeExif(metadata.exif));
            blocks.insert(blocks.begin(), exif.begin(), exif.end());
            metadata.exif.clear();
        }
        WriteWithLibrary(file, metadata);
        if (type == kImageTypeJPEG) {
            const std::string left = EntriesLeftOutOfJpeg(metadata.exif, file);
            if (!left.empty())
                warning = "the Exif entries " + left + " do not fit a JPEG file's 64 KiB Exif segment and were left out";
        }
    } catch (const std::exception& failure) {
        error = std::string("cannot write the metadata: ") + failure.what();
        return false;
    }
    // Inserted last, so that the metadata writer neither drops nor rewrites them.
    return !png || InsertPngChunks(file, blocks, error);
}

} // namespace plat
