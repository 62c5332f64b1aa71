#pragma once
/* The document as single channels: its description, the channel descriptions and the ports
 * through which a plug-in reads and writes one plane of the document. */

#include "pluginapi/PITypes.h"

PI_EXTERN_C_BEGIN

/* A port belongs to the host; plug-ins only hand it back. */
typedef struct PIChannelPortDesc* PIChannelPort;

/* Plane types of a channel description. */
enum {
    ctRed = 1,
    ctGreen = 2,
    ctBlue = 3,
    ctCyan = 4,
    ctMagenta = 5,
    ctYellow = 6,
    ctBlack = 7
};

/* Memory that a port reads into or writes from: the sample of (row, column) lies at
 * data + row * rowBits / 8 + column * colBits / 8 + bitOffset / 8. */
typedef struct PixelMemoryDesc {
    void* data;
    int32_t rowBits;
    int32_t colBits;
    int32_t bitOffset;
    int32_t depth;          /* bits per sample: 8 or 16 */
} PixelMemoryDesc;

/* Reading through a scaling maps sourceRect of the document onto destinationRect. */
typedef struct PSScaling {
    VRect sourceRect;
    VRect destinationRect;
} PSScaling;

typedef struct ReadChannelDesc {
    int32_t minVersion;
    int32_t maxVersion;
    struct ReadChannelDesc* next;   /* the next channel of the same group, or null */
    PIChannelPort port;             /* reads the channel */
    PIChannelPort writePort;        /* writes the channel */
    VRect bounds;
    int32_t depth;
    VPoint tileSize;                /* the size in which the host prefers to be written */
    int16_t channelType;            /* ctRed ... */
    PIBoolean target;
    PIBoolean shown;
} ReadChannelDesc;

typedef struct ReadImageDocumentDesc {
    int32_t minVersion;
    int32_t maxVersion;
    int32_t imageMode;
    int32_t depth;
    VRect bounds;
    Fixed hResolution;
    Fixed vResolution;
    ReadChannelDesc* targetCompositeChannels;
    ReadChannelDesc* targetLayerMask;          /* null when the target layer has no mask */
    ReadChannelDesc* mergedCompositeChannels;
} ReadImageDocumentDesc;

/* scaling may be null (no scaling); wroteRect, when given, receives the rectangle written. */
typedef OSErr (*ReadPixelsProc)(PIChannelPort port, const PSScaling* scaling, const VRect* writeRect,
                                const PixelMemoryDesc* destination, VRect* wroteRect);
typedef OSErr (*WriteBasePixelsProc)(PIChannelPort port, const VRect* writeRect, const PixelMemoryDesc* source);
typedef OSErr (*ReadPortForWritePortProc)(PIChannelPort* readPort, PIChannelPort writePort);

enum {
    kCurrentChannelPortProcsVersion = 1,
    kCurrentChannelPortProcsCount = 3
};

typedef struct ChannelPortProcs {
    int16_t channelPortProcsVersion;
    int16_t numChannelPortProcs;
    ReadPixelsProc readPixelsProc;
    WriteBasePixelsProc writeBasePixelsProc;
    ReadPortForWritePortProc readPortForWritePortProc;
} ChannelPortProcs;

PI_EXTERN_C_END

#if PI_LP64
PI_ASSERT_OFFSET(PixelMemoryDesc, data, 0);
PI_ASSERT_OFFSET(PixelMemoryDesc, rowBits, 8);
PI_ASSERT_OFFSET(PixelMemoryDesc, colBits, 12);
PI_ASSERT_OFFSET(PixelMemoryDesc, bitOffset, 16);
PI_ASSERT_OFFSET(PixelMemoryDesc, depth, 20);
PI_ASSERT_SIZE(PixelMemoryDesc, 24);
PI_ASSERT_OFFSET(PSScaling, sourceRect, 0);
PI_ASSERT_OFFSET(PSScaling, destinationRect, 16);
PI_ASSERT_SIZE(PSScaling, 32);
PI_ASSERT_OFFSET(ReadChannelDesc, minVersion, 0);
PI_ASSERT_OFFSET(ReadChannelDesc, maxVersion, 4);
PI_ASSERT_OFFSET(ReadChannelDesc, next, 8);
PI_ASSERT_OFFSET(ReadChannelDesc, port, 16);
PI_ASSERT_OFFSET(ReadChannelDesc, writePort, 24);
PI_ASSERT_OFFSET(ReadChannelDesc, bounds, 32);
PI_ASSERT_OFFSET(ReadChannelDesc, depth, 48);
PI_ASSERT_OFFSET(ReadChannelDesc, tileSize, 52);
PI_ASSERT_OFFSET(ReadChannelDesc, channelType, 60);
PI_ASSERT_OFFSET(ReadChannelDesc, target, 62);
PI_ASSERT_OFFSET(ReadChannelDesc, shown, 63);
PI_ASSERT_SIZE(ReadChannelDesc, 64);
PI_ASSERT_OFFSET(ReadImageDocumentDesc, minVersion, 0);
PI_ASSERT_OFFSET(ReadImageDocumentDesc, maxVersion, 4);
PI_ASSERT_OFFSET(ReadImageDocumentDesc, imageMode, 8);
PI_ASSERT_OFFSET(ReadImageDocumentDesc, depth, 12);
PI_ASSERT_OFFSET(ReadImageDocumentDesc, bounds, 16);
PI_ASSERT_OFFSET(ReadImageDocumentDesc, hResolution, 32);
PI_ASSERT_OFFSET(ReadImageDocumentDesc, vResolution, 36);
PI_ASSERT_OFFSET(ReadImageDocumentDesc, targetCompositeChannels, 40);
PI_ASSERT_OFFSET(ReadImageDocumentDesc, targetLayerMask, 48);
PI_ASSERT_OFFSET(ReadImageDocumentDesc, mergedCompositeChannels, 56);
PI_ASSERT_SIZE(ReadImageDocumentDesc, 64);
PI_ASSERT_OFFSET(ChannelPortProcs, channelPortProcsVersion, 0);
PI_ASSERT_OFFSET(ChannelPortProcs, numChannelPortProcs, 2);
PI_ASSERT_OFFSET(ChannelPortProcs, readPixelsProc, 8);
PI_ASSERT_SLOT(ChannelPortProcs, readPixelsProc, writeBasePixelsProc, 1);
PI_ASSERT_SLOT(ChannelPortProcs, readPixelsProc, readPortForWritePortProc, 2);
PI_ASSERT_SIZE(ChannelPortProcs, 32);
#endif
