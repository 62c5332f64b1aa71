#pragma once
/* The filter plug-in interface: the entry, its selectors, and the filter record through which
 * the host hands a filter its document tile by tile together with the host's services. */

#include "pluginapi/PIChannelPorts.h"
#include "pluginapi/PIColorServices.h"
#include "pluginapi/PIDescriptorParameters.h"
#include "pluginapi/PIPixelMap.h"
#include "pluginapi/PIPropertySuite.h"
#include "pluginapi/PITypes.h"
#include "pluginapi/SPBasic.h"

PI_EXTERN_C_BEGIN

enum {
    filterSelectorAbout = 0,
    filterSelectorParameters = 1,
    filterSelectorPrepare = 2,
    filterSelectorStart = 3,
    filterSelectorContinue = 4,
    filterSelectorFinish = 5
};

/* Image modes of the host (imageMode). */
enum {
    plugInModeBitmap = 0,
    plugInModeGrayScale = 1,
    plugInModeIndexedColor = 2,
    plugInModeRGBColor = 3,
    plugInModeCMYKColor = 4,
    plugInModeHSLColor = 5,
    plugInModeHSBColor = 6,
    plugInModeMultichannel = 7,
    plugInModeDuotone = 8,
    plugInModeLabColor = 9,
    plugInModeGray16 = 10,
    plugInModeRGB48 = 11,
    plugInModeLab48 = 12,
    plugInModeCMYK64 = 13,
    plugInModeDuotone16 = 15,
    plugInModeRGB96 = 16,
    plugInModeGray32 = 17
};

/* What the filter works on (filterCase); cases 2, 5 and 7 come with a selection mask. */
enum {
    filterCaseFlatImageNoSelection = 1,
    filterCaseFlatImageWithSelection = 2,
    filterCaseFloatingSelection = 3,
    filterCaseEditableTransparencyNoSelection = 4,
    filterCaseEditableTransparencyWithSelection = 5,
    filterCaseProtectedTransparencyNoSelection = 6,
    filterCaseProtectedTransparencyWithSelection = 7
};

/* Padding of a request that reaches outside the document (inputPadding, outputPadding,
 * maskPadding); 0 to 255 fill with that value. */
enum {
    plugInWantsEdgeReplication = -1,
    plugInDoesNotWantPadding = -2,
    plugInWantsErrorOnBoundsException = -3
};

/* samplingSupport */
enum {
    hostDoesNotSupportSampling = 0,
    hostSupportsIntegralSampling = 1
};

typedef uint8_t FilterColor[4];

/* ---- Procedures the record carries ---- */

/* Delivers the tiles the record now names (inRect, maskRect) and takes the one named by outRect. */
typedef OSErr (*AdvanceStateProc)(void);
/* True when the user asked the plug-in to stop. */
typedef PIBoolean (*TestAbortProc)(void);
typedef void (*ProgressProc)(int32_t done, int32_t total);
typedef void (*HostProc)(int16_t selector, intptr_t* data);
typedef void (*ProcessEventProc)(void* event);

/* ---- Buffers: memory the host manages for the plug-in ---- */

typedef struct PIBufferRecord* BufferID;

typedef OSErr (*AllocateBufferProc)(int32_t size, BufferID* buffer);
typedef Ptr (*LockBufferProc)(BufferID buffer, PIBoolean moveHigh);
typedef void (*UnlockBufferProc)(BufferID buffer);
typedef void (*FreeBufferProc)(BufferID buffer);
typedef int32_t (*BufferSpaceProc)(void);

enum {
    kCurrentBufferProcsVersion = 2,
    kCurrentBufferProcsCount = 5
};

typedef struct BufferProcs {
    int16_t bufferProcsVersion;
    int16_t numBufferProcs;
    AllocateBufferProc allocateProc;
    LockBufferProc lockProc;
    UnlockBufferProc unlockProc;
    FreeBufferProc freeProc;
    BufferSpaceProc spaceProc;
} BufferProcs;

/* ---- Handles: the process's one handle type ---- */

typedef Handle (*NewPIHandleProc)(int32_t size);
typedef void (*DisposePIHandleProc)(Handle handle);
typedef int32_t (*GetPIHandleSizeProc)(Handle handle);
typedef OSErr (*SetPIHandleSizeProc)(Handle handle, int32_t newSize);
typedef Ptr (*LockPIHandleProc)(Handle handle, PIBoolean moveHigh);
typedef void (*UnlockPIHandleProc)(Handle handle);
typedef void (*RecoverSpaceProc)(int32_t size);

enum {
    kCurrentHandleProcsVersion = 1,
    kCurrentHandleProcsCount = 7
};

typedef struct HandleProcs {
    int16_t handleProcsVersion;
    int16_t numHandleProcs;
    NewPIHandleProc newProc;
    DisposePIHandleProc disposeProc;
    GetPIHandleSizeProc getSizeProc;
    SetPIHandleSizeProc setSizeProc;
    LockPIHandleProc lockProc;
    UnlockPIHandleProc unlockProc;
    RecoverSpaceProc recoverSpaceProc;
} HandleProcs;

/* ---- Properties ---- */

enum {
    kCurrentPropertyProcsVersion = 1,
    kCurrentPropertyProcsCount = 2
};

typedef struct PropertyProcs {
    int16_t propertyProcsVersion;
    int16_t numPropertyProcs;
    GetPropertyProc getPropertyProc;
    SetPropertyProc setPropertyProc;
} PropertyProcs;

/* ---- Coordinates of documents beyond 16 bits ---- */

typedef struct BigDocumentStruct {
    int32_t pluginUsing32BitCoordinates;
    VPoint imageSize32;
    VRect filterRect32;
    VRect inRect32;
    VRect outRect32;
    VRect maskRect32;
    VPoint wholeSize32;
} BigDocumentStruct;

/* Services the record names but this system's hosts do not offer. */
typedef struct ResourceProcs ResourceProcs;
typedef struct ImageServicesProcs ImageServicesProcs;

/* ---- The filter record ---- */

typedef struct FilterRecord {
    Handle parameters;                 /* the plug-in's own parameters, kept by the host */
    TestAbortProc abortProc;
    ProgressProc progressProc;

    PIPoint16 imageSize;
    int16_t planes;
    PIRect16 filterRect;               /* the area to filter */
    PIRGBColor background;
    PIRGBColor foreground;
    int32_t maxSpace;

    /* Requests of the plug-in and the tiles the host delivers for them. */
    PIRect16 inRect;
    int16_t inLoPlane;
    int16_t inHiPlane;
    PIRect16 outRect;
    int16_t outLoPlane;
    int16_t outHiPlane;
    void* inData;
    int32_t inRowBytes;
    void* outData;
    int32_t outRowBytes;
    PIRect16 maskRect;
    void* maskData;
    int32_t maskRowBytes;

    FilterColor backColor;             /* in the image's colour space */
    FilterColor foreColor;
    PIFourCharCode hostSig;
    HostProc hostProc;
    int16_t imageMode;
    Fixed imageHRes;                   /* pixels per inch */
    Fixed imageVRes;
    PIPoint16 wholeSize;
    void* platformData;

    BufferProcs* bufferProcs;
    ResourceProcs* resourceProcs;
    ProcessEventProc processEvent;
    DisplayPixelsProc displayPixels;
    HandleProcs* handleProcs;

    int16_t filterCase;
    int16_t dummyPlaneValue;           /* -1: planes outside the image are not delivered */
    AdvanceStateProc advanceState;

    PIBoolean supportsPadding;
    int16_t inputPadding;
    int16_t outputPadding;
    int16_t maskPadding;
    int8_t samplingSupport;
    Fixed inputRate;                   /* source pixels per delivered pixel */
    Fixed maskRate;

    ColorServicesProc colorServices;

    /* How the delivered planes divide into layer, transparency, mask and other planes. */
    int16_t inLayerPlanes;
    int16_t inTransparencyMask;
    int16_t inLayerMasks;
    int16_t inInvertedLayerMasks;
    int16_t inNonLayerPlanes;
    int16_t outLayerPlanes;
    int16_t outTransparencyMask;
    int16_t outLayerMasks;
    int16_t outInvertedLayerMasks;
    int16_t outNonLayerPlanes;

    int16_t inTileHeight;              /* the host's preferred tile size, 0 when it has none */
    int16_t inTileWidth;

    PIDescriptorParameters* descriptorParameters;
    ChannelPortProcs* channelPortProcs;
    ReadImageDocumentDesc* documentInfo;
    const SPBasicSuite* sSPBasic;
    SPPluginRef plugInRef;
    int32_t depth;                     /* bits per sample */
    Handle iCCprofileData;
    int32_t iCCprofileSize;

    int32_t inColumnBytes;             /* bytes from one delivered pixel to the next */
    int32_t inPlaneBytes;              /* bytes from one delivered plane to the next */
    int32_t outColumnBytes;
    int32_t outPlaneBytes;

    ImageServicesProcs* imageServicesProcs;
    PropertyProcs* propertyProcs;
    BigDocumentStruct* bigDocumentData;
} FilterRecord;

typedef FilterRecord* FilterRecordPtr;

/* The filter entry: `data` is the plug-in's word kept by the host between selectors, `result`
 * receives 0 or an error code (userCanceledErr when the user cancelled). */
typedef void (*FilterPluginMainProc)(int16_t selector, FilterRecord* record, intptr_t* data, int16_t* result);

PI_EXTERN_C_END

#ifdef __cplusplus
#include <type_traits>
static_assert(std::is_trivial_v<FilterRecord>, "hosts clear the filter record as raw memory");
#endif

#if PI_LP64
PI_ASSERT_OFFSET(BufferProcs, bufferProcsVersion, 0);
PI_ASSERT_OFFSET(BufferProcs, numBufferProcs, 2);
PI_ASSERT_OFFSET(BufferProcs, allocateProc, 8);
PI_ASSERT_SLOT(BufferProcs, allocateProc, lockProc, 1);
PI_ASSERT_SLOT(BufferProcs, allocateProc, unlockProc, 2);
PI_ASSERT_SLOT(BufferProcs, allocateProc, freeProc, 3);
PI_ASSERT_SLOT(BufferProcs, allocateProc, spaceProc, 4);
PI_ASSERT_SIZE(BufferProcs, 48);
PI_ASSERT_OFFSET(HandleProcs, handleProcsVersion, 0);
PI_ASSERT_OFFSET(HandleProcs, numHandleProcs, 2);
PI_ASSERT_OFFSET(HandleProcs, newProc, 8);
PI_ASSERT_SLOT(HandleProcs, newProc, disposeProc, 1);
PI_ASSERT_SLOT(HandleProcs, newProc, getSizeProc, 2);
PI_ASSERT_SLOT(HandleProcs, newProc, setSizeProc, 3);
PI_ASSERT_SLOT(HandleProcs, newProc, lockProc, 4);
PI_ASSERT_SLOT(HandleProcs, newProc, unlockProc, 5);
PI_ASSERT_SLOT(HandleProcs, newProc, recoverSpaceProc, 6);
PI_ASSERT_SIZE(HandleProcs, 64);
PI_ASSERT_OFFSET(PropertyProcs, getPropertyProc, 8);
PI_ASSERT_SLOT(PropertyProcs, getPropertyProc, setPropertyProc, 1);
PI_ASSERT_SIZE(PropertyProcs, 24);
PI_ASSERT_OFFSET(BigDocumentStruct, pluginUsing32BitCoordinates, 0);
PI_ASSERT_OFFSET(BigDocumentStruct, imageSize32, 4);
PI_ASSERT_OFFSET(BigDocumentStruct, filterRect32, 12);
PI_ASSERT_OFFSET(BigDocumentStruct, inRect32, 28);
PI_ASSERT_OFFSET(BigDocumentStruct, outRect32, 44);
PI_ASSERT_OFFSET(BigDocumentStruct, maskRect32, 60);
PI_ASSERT_OFFSET(BigDocumentStruct, wholeSize32, 76);
PI_ASSERT_SIZE(BigDocumentStruct, 84);
PI_ASSERT_OFFSET(FilterRecord, parameters, 0);
PI_ASSERT_OFFSET(FilterRecord, abortProc, 8);
PI_ASSERT_OFFSET(FilterRecord, progressProc, 16);
PI_ASSERT_OFFSET(FilterRecord, imageSize, 24);
PI_ASSERT_OFFSET(FilterRecord, planes, 28);
PI_ASSERT_OFFSET(FilterRecord, filterRect, 30);
PI_ASSERT_OFFSET(FilterRecord, background, 38);
PI_ASSERT_OFFSET(FilterRecord, foreground, 44);
PI_ASSERT_OFFSET(FilterRecord, maxSpace, 52);
PI_ASSERT_OFFSET(FilterRecord, inRect, 56);
PI_ASSERT_OFFSET(FilterRecord, inLoPlane, 64);
PI_ASSERT_OFFSET(FilterRecord, inHiPlane, 66);
PI_ASSERT_OFFSET(FilterRecord, outRect, 68);
PI_ASSERT_OFFSET(FilterRecord, outLoPlane, 76);
PI_ASSERT_OFFSET(FilterRecord, outHiPlane, 78);
PI_ASSERT_OFFSET(FilterRecord, inData, 80);
PI_ASSERT_OFFSET(FilterRecord, inRowBytes, 88);
PI_ASSERT_OFFSET(FilterRecord, outData, 96);
PI_ASSERT_OFFSET(FilterRecord, outRowBytes, 104);
PI_ASSERT_OFFSET(FilterRecord, maskRect, 108);
PI_ASSERT_OFFSET(FilterRecord, maskData, 120);
PI_ASSERT_OFFSET(FilterRecord, maskRowBytes, 128);
PI_ASSERT_OFFSET(FilterRecord, backColor, 132);
PI_ASSERT_OFFSET(FilterRecord, foreColor, 136);
PI_ASSERT_OFFSET(FilterRecord, hostSig, 140);
PI_ASSERT_OFFSET(FilterRecord, hostProc, 144);
PI_ASSERT_OFFSET(FilterRecord, imageMode, 152);
PI_ASSERT_OFFSET(FilterRecord, imageHRes, 156);
PI_ASSERT_OFFSET(FilterRecord, imageVRes, 160);
PI_ASSERT_OFFSET(FilterRecord, wholeSize, 164);
PI_ASSERT_OFFSET(FilterRecord, platformData, 168);
PI_ASSERT_OFFSET(FilterRecord, bufferProcs, 176);
PI_ASSERT_OFFSET(FilterRecord, resourceProcs, 184);
PI_ASSERT_OFFSET(FilterRecord, processEvent, 192);
PI_ASSERT_OFFSET(FilterRecord, displayPixels, 200);
PI_ASSERT_OFFSET(FilterRecord, handleProcs, 208);
PI_ASSERT_OFFSET(FilterRecord, filterCase, 216);
PI_ASSERT_OFFSET(FilterRecord, dummyPlaneValue, 218);
PI_ASSERT_OFFSET(FilterRecord, advanceState, 224);
PI_ASSERT_OFFSET(FilterRecord, supportsPadding, 232);
PI_ASSERT_OFFSET(FilterRecord, inputPadding, 234);
PI_ASSERT_OFFSET(FilterRecord, outputPadding, 236);
PI_ASSERT_OFFSET(FilterRecord, maskPadding, 238);
PI_ASSERT_OFFSET(FilterRecord, samplingSupport, 240);
PI_ASSERT_OFFSET(FilterRecord, inputRate, 244);
PI_ASSERT_OFFSET(FilterRecord, maskRate, 248);
PI_ASSERT_OFFSET(FilterRecord, colorServices, 256);
PI_ASSERT_OFFSET(FilterRecord, inLayerPlanes, 264);
PI_ASSERT_OFFSET(FilterRecord, inTransparencyMask, 266);
PI_ASSERT_OFFSET(FilterRecord, inLayerMasks, 268);
PI_ASSERT_OFFSET(FilterRecord, inInvertedLayerMasks, 270);
PI_ASSERT_OFFSET(FilterRecord, inNonLayerPlanes, 272);
PI_ASSERT_OFFSET(FilterRecord, outLayerPlanes, 274);
PI_ASSERT_OFFSET(FilterRecord, outTransparencyMask, 276);
PI_ASSERT_OFFSET(FilterRecord, outLayerMasks, 278);
PI_ASSERT_OFFSET(FilterRecord, outInvertedLayerMasks, 280);
PI_ASSERT_OFFSET(FilterRecord, outNonLayerPlanes, 282);
PI_ASSERT_OFFSET(FilterRecord, inTileHeight, 284);
PI_ASSERT_OFFSET(FilterRecord, inTileWidth, 286);
PI_ASSERT_OFFSET(FilterRecord, descriptorParameters, 288);
PI_ASSERT_OFFSET(FilterRecord, channelPortProcs, 296);
PI_ASSERT_OFFSET(FilterRecord, documentInfo, 304);
PI_ASSERT_OFFSET(FilterRecord, sSPBasic, 312);
PI_ASSERT_OFFSET(FilterRecord, plugInRef, 320);
PI_ASSERT_OFFSET(FilterRecord, depth, 328);
PI_ASSERT_OFFSET(FilterRecord, iCCprofileData, 336);
PI_ASSERT_OFFSET(FilterRecord, iCCprofileSize, 344);
PI_ASSERT_OFFSET(FilterRecord, inColumnBytes, 348);
PI_ASSERT_OFFSET(FilterRecord, inPlaneBytes, 352);
PI_ASSERT_OFFSET(FilterRecord, outColumnBytes, 356);
PI_ASSERT_OFFSET(FilterRecord, outPlaneBytes, 360);
PI_ASSERT_OFFSET(FilterRecord, imageServicesProcs, 368);
PI_ASSERT_OFFSET(FilterRecord, propertyProcs, 376);
PI_ASSERT_OFFSET(FilterRecord, bigDocumentData, 384);
PI_ASSERT_SIZE(FilterRecord, 392);
#endif
