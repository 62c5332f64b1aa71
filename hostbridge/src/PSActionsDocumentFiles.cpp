/*
 * Saves, duplicates and resizes the current document by playing host events. Duplicating and
 * resizing carry the selection along by parking it in a channel named kTempChannelName, loading it
 * back and deleting the channel, in that order. These steps act on whichever document is current,
 * so the order of document switches matters. The document IDs, format and depth come from the
 * functions of PSActionsDocuments.
 */
#include "hostbridge/PSActionsDocumentFiles.h"

#include <string>

#include "hostbridge/PSActionsDocuments.h"
#include "hostbridge/PSActionsSelection.h"
#include "hostbridge/PSActionsRequests.h"
#include "pluginapi/PIDescriptorCodes.h"

const char* const kTempChannelName = "__Lumak_Temp__";

namespace {

constexpr unsigned int kFormatBMP = PIFourCC("BMPF");
// The host's answer when there is no selection to park.
constexpr int32_t kResultNoSelection = -25920;

void PutBoolean(PIActionDescriptor descriptor, DescriptorKeyID key, bool value)
{
    PSCheck(sPSActionDescriptor->PutBoolean(descriptor, key, value));
}

void PutSelectionKey(PIActionDescriptor descriptor)
{
    PSPutReferenceKey(descriptor, kKeyNull, PSPutSelection);
}

void PutTempChannelKey(PIActionDescriptor descriptor, DescriptorKeyID key)
{
    PSPutReferenceKey(descriptor, key,
                      [](PIActionReference reference) { PSPutChannelByName(reference, kTempChannelName); });
}

// Plays silently and answers the host's result instead of ending on it.
int32_t PlayForResult(DescriptorEventID event, PIActionDescriptor descriptor)
{
    // The inner PSActionsRun turns a failed play into a return value, which lets ParkSelection
    // tell "no selection" from real errors.
    return PSActionsRun([&] { PSPlay(event, descriptor); });
}

// Parks the selection in the temporary channel, of the duplicate `intoDocument` when given.
// Answers 0 or the "no selection" result; any other failure throws.
int32_t ParkSelection(const int* intoDocument)
{
    Auto_Desc descriptor;
    PutSelectionKey(descriptor);
    // Without a target document the key is left out, and the channel is made in the document that
    // owns the selection.
    if (intoDocument) {
        Auto_Ref duplicate;
        PSCheck(sPSActionReference->PutIdentifier(duplicate, kClassDocument,
                                                  static_cast<uint32_t>(*intoDocument)));
        PSCheck(sPSActionDescriptor->PutReference(descriptor, kKeyTo, duplicate));
    }
    PSCheck(sPSActionDescriptor->PutString(descriptor, kKeyName, kTempChannelName));
    const int32_t result = PlayForResult(kEventDuplicate, descriptor);
    // The missing selection is let through because callers treat it as normal: no channel was
    // made, so they skip loading and deleting.
    if (result != kResultNoSelection)
        PSCheckMember(result);
    return result;
}

void LoadSelectionFromTempChannel()
{
    Auto_Desc descriptor;
    PutSelectionKey(descriptor);
    PutTempChannelKey(descriptor, kKeyTo);
    PSPlay(kEventSet, descriptor);
}

void DeleteTempChannel()
{
    PSPlayOnReference(kEventDelete,
                      [](PIActionReference reference) { PSPutChannelByName(reference, kTempChannelName); });
}

int CurrentDocumentID()
{
    int id = -1;
    PSCheckMember(GetCurrentDocumentID(id));
    return id;
}

// A format of 0 stays the document's own, except that a BMP document is named for the host.
unsigned int ResolvedFormat(unsigned int format)
{
    if (format != 0)
        return format;
    std::string name;
    // The result is not checked: a failed read leaves name empty, which resolves to 0 like any
    // format other than BMP.
    GetDocumentFormat(name);
    return name == "BMP" ? kFormatBMP : 0;
}

// The meaning of option depends on the format: for TIFF its lowest bit turns LZW compression on,
// for JPEG the whole value is the quality, and elsewhere it is ignored.
void PutFormatOptions(PIActionDescriptor options, unsigned int format, unsigned int option)
{
    switch (format) {
    case kSaveFormatLayered:
        PutBoolean(options, PSStringID("maximizeCompatibility"), true);
        break;
    case kSaveFormatTIFF:
        PSCheck(sPSActionDescriptor->PutEnumerated(options, kKeyByteOrder, kEnumTypePlatform,
                                                   kEnumBigEndianPlatform));
        PutBoolean(options, kKeyLZWCompression, (option & 1u) != 0);
        break;
    case kSaveFormatJPEG:
        // JPEG holds 8 bits per channel, so the depth is converted before the save is played. The
        // conversion acts on the open document itself.
        PSCheckMember(SetImageDepth(8));
        PSCheck(sPSActionDescriptor->PutInteger(options, kKeyQuality, static_cast<int32_t>(option)));
        PSCheck(sPSActionDescriptor->PutEnumerated(options, kKeyMatteColor, kEnumTypeMatteColor,
                                                   kEnumNone));
        break;
    default:
        break;
    }
}

} // namespace

int32_t SaveDocument(const char* path, unsigned int format, unsigned int option, unsigned int flags)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        Auto_Desc options;
        const unsigned int saveFormat = ResolvedFormat(format);
        PutFormatOptions(options, saveFormat, option);
        // With a format of 0 the key is left out, and the options built above go unused.
        if (saveFormat != 0)
            PSCheck(sPSActionDescriptor->PutObject(descriptor, kKeyAs, saveFormat, options));
        Auto_Alias alias;
        PSMakeAlias(alias, path);
        PSCheck(sPSActionDescriptor->PutAlias(descriptor, kKeyIn, alias.get()));
        PutBoolean(descriptor, kKeyCopy, true);
        PutBoolean(descriptor, kKeyLowerCase, true);
        // Bit 1 (value 2) asks for layers and bit 0 (value 1) for embedded profiles. The
        // host-default value sends neither key, which differs from sending both as false.
        if (flags != kSaveFlagsHostDefault) {
            PutBoolean(descriptor, kKeyLayers, (flags & 2u) != 0);
            PutBoolean(descriptor, kKeyEmbedProfiles, (flags & 1u) != 0);
        }
        PSPlay(kEventSave, descriptor);
    });
}

int32_t DuplicateDocument()
{
    return PSActionsRun([] {
        const int sourceID = CurrentDocumentID();
        PSPlayOnReference(kEventDuplicate,
                          [](PIActionReference reference) { PSPutTarget(reference, kClassDocument); });
        // The host makes the new duplicate current, so reading the current ID again yields the
        // duplicate's ID.
        const int duplicateID = CurrentDocumentID();
        // The selection to park is the source's, so the source must be current while ParkSelection
        // runs. The duplicate is then made current again before the parked result is tested, so
        // that it ends up current with or without a selection.
        PSCheckMember(SetCurrentDocumentID(sourceID));
        const int32_t parked = ParkSelection(&duplicateID);
        PSCheckMember(SetCurrentDocumentID(duplicateID));
        if (parked != 0)
            return;
        // The duplicate stands even when its selection cannot be restored.
        PSActionsRun(LoadSelectionFromTempChannel);
        PSActionsRun(DeleteTempChannel);
    });
}

int32_t ResizeDocument(int width, int height, double resolution)
{
    return PSActionsRun([&] {
        const int32_t parked = ParkSelection(nullptr);
        {
            // The block releases this descriptor before the selection is restored.
            Auto_Desc descriptor;
            PSCheck(sPSActionDescriptor->PutUnitFloat(descriptor, kKeyWidth, unitPixels, width));
            PSCheck(sPSActionDescriptor->PutUnitFloat(descriptor, kKeyHeight, unitPixels, height));
            PSCheck(sPSActionDescriptor->PutUnitFloat(descriptor, kKeyResolution, unitResolution,
                                                      resolution));
            PutBoolean(descriptor, PSStringID("scaleStyles"), true);
            PSCheck(sPSActionDescriptor->PutEnumerated(descriptor, kKeyInterpolation, kEnumTypeInterpolation,
                                                       kEnumBicubic));
            PSPlay(kEventImageSize, descriptor);
        }
        if (parked != 0)
            return;
        // Unlike in DuplicateDocument, a failure to restore the selection or delete the channel is
        // reported as the result of the whole call, although the resize has already happened.
        LoadSelectionFromTempChannel();
        DeleteTempChannel();
    });
}
