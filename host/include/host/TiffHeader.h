#pragma once
// The 312-byte little-endian header that the host keeps in front of its document image buffer: a
// TIFF-style directory with 24-byte entries, from which a save learns the image's final size and
// resolution. Every offset stored in it counts from the header's start; the pixels follow it.
// The header overlays host memory, so it is a plain layout; bytes no field names are not written.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "host/ImageInfo.h"

static_assert(std::endian::native == std::endian::little,
              "the header is kept in the machine's byte order and must be little-endian");

class TiffHeader {
public:
    // The head of every entry: tag, type and count.
    struct DataRec {
        uint16_t tag;
        uint16_t type;
        uint32_t unused;
        uint64_t count;
        void SetData(uint16_t newTag, uint16_t newType, uint64_t newCount);
    };

    // Type 3 (short): one value stored in place with a zero short behind it, or a count of values
    // and an 8-byte value (the values in place when they fit, else their offset).
    struct WordRec {
        struct ShortPair {
            int16_t value;
            int16_t zero;
        };
        union Value {
            ShortPair single;
            uint64_t wide;
        };
        DataRec head;
        Value value;
        void SetData(uint16_t newTag, int16_t newValue);
        void SetData(uint16_t newTag, uint64_t newCount, uint64_t newValue);
    };

    // Type 4 (long), one value.
    struct DWordRec {
        DataRec head;
        uint64_t value;
        void SetData(uint16_t newTag, uint64_t newValue);
    };

    // Type 5 (rational), one value, stored at an offset.
    struct RationalRec {
        DataRec head;
        uint64_t offset;
        void SetData(uint16_t newTag, uint64_t newOffset);
    };

    struct Rational {
        uint64_t numerator;
        uint64_t denominator;
    };

    // A resolution is kept as a fraction over this denominator, so that a resolution stored per
    // centimetre converts back to the same number per inch.
    static constexpr uint64_t kResolutionDenominator = 10000;

    // Writes the whole header for the image: width and height from the bounds, planes,
    // resolution unit (the image's unit + 1) and resolutions.
    void SetInfo(const ImageInfo& info);

    int16_t GetWidth() const { return width.value.single.value; }
    int16_t GetHeight() const { return height.value.single.value; }
    int16_t GetResUnit() const { return resolutionUnit.value.single.value; }

    // Pixels per inch as 16.16 fixed point, rounded; 72 when the header states no inch or
    // centimetre unit, or a zero denominator.
    int32_t GetHRes() const;
    int32_t GetVRes() const;

    // The offset of a field of this header from its start.
    uint64_t GetOffset(const void* field) const;

    uint16_t byteOrder;
    uint16_t version;
    uint32_t unused0;
    uint64_t directoryOffset;
    uint16_t unused1;
    uint16_t entryCount;
    uint32_t unused2;
    WordRec width;
    WordRec height;
    WordRec photometric;
    WordRec samplesPerPixel;
    DWordRec stripByteCounts;
    DWordRec stripOffsets;
    WordRec bitsPerSample;
    WordRec resolutionUnit;
    RationalRec xResolution;
    RationalRec yResolution;
    uint64_t nextDirectory;
    uint16_t bitsPerSampleList[4];
    Rational xResolutionValue;
    Rational yResolutionValue;
};

static_assert(sizeof(TiffHeader::DataRec) == 16);
static_assert(offsetof(TiffHeader::DataRec, type) == 2);
static_assert(offsetof(TiffHeader::DataRec, count) == 8);
static_assert(sizeof(TiffHeader::WordRec) == 24 && offsetof(TiffHeader::WordRec, value) == 16);
static_assert(offsetof(TiffHeader::WordRec::ShortPair, zero) == 2);
static_assert(sizeof(TiffHeader::DWordRec) == 24 && offsetof(TiffHeader::DWordRec, value) == 16);
static_assert(sizeof(TiffHeader::RationalRec) == 24 &&
              offsetof(TiffHeader::RationalRec, offset) == 16);
static_assert(sizeof(TiffHeader::Rational) == 16 &&
              offsetof(TiffHeader::Rational, denominator) == 8);
static_assert(offsetof(TiffHeader, version) == 2);
static_assert(offsetof(TiffHeader, directoryOffset) == 8);
static_assert(offsetof(TiffHeader, entryCount) == 18);
static_assert(offsetof(TiffHeader, width) == 24);
static_assert(offsetof(TiffHeader, height) == 48);
static_assert(offsetof(TiffHeader, photometric) == 72);
static_assert(offsetof(TiffHeader, samplesPerPixel) == 96);
static_assert(offsetof(TiffHeader, stripByteCounts) == 120);
static_assert(offsetof(TiffHeader, stripOffsets) == 144);
static_assert(offsetof(TiffHeader, bitsPerSample) == 168);
static_assert(offsetof(TiffHeader, resolutionUnit) == 192);
static_assert(offsetof(TiffHeader, xResolution) == 216);
static_assert(offsetof(TiffHeader, yResolution) == 240);
static_assert(offsetof(TiffHeader, nextDirectory) == 264);
static_assert(offsetof(TiffHeader, bitsPerSampleList) == 272);
static_assert(offsetof(TiffHeader, xResolutionValue) == 280);
static_assert(offsetof(TiffHeader, yResolutionValue) == 296);
static_assert(sizeof(TiffHeader) == 312);
