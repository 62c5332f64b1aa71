/*
 * Reads the properties of open documents and creates, opens, selects, converts and closes them.
 * The getters build a reference to a document or the application, request one property and read
 * the same key from the answer; the ReadTargetDocument helpers do this for the current document.
 * The other calls fill a descriptor or reference and play an event. Bodies run inside
 * PSActionsRun, so a failed step ends the body and becomes the returned code, with 0 for success.
 */
#include "hostbridge/PSActionsDocuments.h"

#include <array>

#include "hostbridge/PSActionsRequests.h"
#include "pluginapi/PIDescriptorCodes.h"

namespace {

constexpr double kPointsPerInch = 72.0;

void PutTargetDocument(PIActionReference reference)
{
    PSPutTarget(reference, kClassDocument);
}

void GetTargetDocumentProperty(Auto_Desc& result, DescriptorKeyID key)
{
    PSGetProperty(result, key, PutTargetDocument);
}

// The key is used twice, to request the property and to find it in the answer, because the host
// returns a descriptor holding the property under its own key.
int32_t ReadTargetDocumentInteger(DescriptorKeyID key)
{
    Auto_Desc result(false);
    GetTargetDocumentProperty(result, key);
    return PSGetInteger(result, key);
}

PIBoolean ReadTargetDocumentBoolean(DescriptorKeyID key)
{
    Auto_Desc result(false);
    GetTargetDocumentProperty(result, key);
    return PSGetBoolean(result, key);
}

// The unit travels with the value because the host chooses it; PixelsOf and GetDocumentSize check
// it before relying on the number.
struct UnitValue {
    DescriptorUnitID unit = 0;
    double value = 0.0;
};

UnitValue ReadTargetDocumentUnitFloat(DescriptorKeyID key)
{
    Auto_Desc result(false);
    GetTargetDocumentProperty(result, key);
    UnitValue read;
    PSCheck(sPSActionDescriptor->GetUnitFloat(result, key, &read.unit, &read.value));
    return read;
}

// A length in pixels or points, in whole pixels (half away from zero for positive lengths).
int PixelsOf(const UnitValue& length, double resolution)
{
    // Adding 0.5 before the truncating cast rounds to the nearest whole pixel, so 99.6 becomes
    // 100.
    if (length.unit == unitPixels)
        return static_cast<int>(length.value + 0.5);
    PSRequire(length.unit == unitDistance);
    // Points become inches and then pixels: 36 points at a resolution of 300 give 300 * 36 / 72 =
    // 150. Any unit other than pixels or points has already failed the check above.
    return static_cast<int>(resolution * length.value / kPointsPerInch + 0.5);
}

// One row per colour mode, with one result bit for each supported depth. A 0 marks a depth that
// the mode has no bit for, and ModeBitOf skips it.
struct ModeBits {
    DescriptorEnumID mode;
    std::array<unsigned int, 3> bitByFactor; // depth / 8 of 1, 2 and 4
};

constexpr std::array<ModeBits, 5> kModeBits{{
    {kEnumGrayscale, {2u, 1024u, 131072u}},
    {kEnumRGBColor, {8u, 2048u, 65536u}},
    {kEnumCMYKColor, {16u, 8192u, 0u}},
    {kEnumDuotone, {256u, 32768u, 0u}},
    {kEnumLabColor, {512u, 4096u, 0u}},
}};
constexpr std::array<uint32_t, 3> kDepthFactors{1u, 2u, 4u};

// Matches (depth / 8) × mode against the table's products, in wrapping 32-bit arithmetic.
unsigned int ModeBitOf(DescriptorEnumID mode, int32_t depth)
{
    // Integer division gives 1, 2 and 4 for depths 8, 16 and 32. RGB at 16 bits gives 2 *
    // kEnumRGBColor, which matches the second column and answers 2048. A depth of 1 divides to 0,
    // matches no row and answers 0.
    const uint32_t key = static_cast<uint32_t>(depth / 8) * mode;
    for (const ModeBits& row : kModeBits)
        for (size_t i = 0; i < kDepthFactors.size(); ++i)
            if (row.bitByFactor[i] != 0 && kDepthFactors[i] * row.mode == key)
                return row.bitByFactor[i];
    return 0;
}

} // namespace

int32_t GetImageDepth(int& depth)
{
    return PSActionsRun([&] { depth = ReadTargetDocumentInteger(kKeyDepth); });
}

int32_t GetIsDirty(unsigned char& dirty)
{
    return PSActionsRun([&] { dirty = ReadTargetDocumentBoolean(kKeyIsDirty); });
}

int32_t GetDocumentHasSelection(unsigned char& hasSelection)
{
    return PSActionsRun([&] { hasSelection = ReadTargetDocumentBoolean(kKeySelection); });
}

int32_t GetDocumentFormat(std::string& format)
{
    return PSActionsRun([&] {
        Auto_Desc result(false);
        GetTargetDocumentProperty(result, kKeyFormat);
        format = PSGetShortString(result, kKeyFormat);
    });
}

int32_t GetCurrentDocumentID(int& id)
{
    // Set before the request, so a failure leaves -1 and not an ID from an earlier call.
    id = -1;
    return PSActionsRun([&] { id = ReadTargetDocumentInteger(kKeyDocumentID); });
}

int32_t GetDocumentID(int index, int& id)
{
    id = -1;
    return PSActionsRun([&] {
        Auto_Desc result(false);
        PSGetProperty(result, kKeyDocumentID, [&](PIActionReference reference) {
            // The document is addressed by its index and not as the current one, so its ID can be
            // read without activating it.
            PSCheck(sPSActionReference->PutIndex(reference, kClassDocument,
                                                 static_cast<uint32_t>(index)));
        });
        id = PSGetInteger(result, kKeyDocumentID);
    });
}

int32_t GetDocumentCount(int& count)
{
    count = 0;
    return PSActionsRun([&] {
        Auto_Desc result(false);
        PSGetProperty(result, kKeyNumberOfDocuments, [](PIActionReference reference) {
            PSPutTarget(reference, kClassApplication);
        });
        count = PSGetInteger(result, kKeyNumberOfDocuments);
    });
}

int32_t GetDocumentPath(std::string& path)
{
    return PSActionsRun([&] {
        Auto_Desc result(false);
        GetTargetDocumentProperty(result, kKeyFileReference);
        Auto_Alias alias;
        PSCheck(sPSActionDescriptor->GetAlias(result, kKeyFileReference, &alias.receive()));
        // Resolved into a local first, so path keeps its old content if the alias cannot be read
        // or turned into a path.
        std::string resolved;
        PSCheckMember(GetPathFromAlias(alias.get(), resolved));
        path = resolved;
    });
}

int32_t GetDocumentMode(unsigned int& mode)
{
    mode = 0;
    return PSActionsRun([&] {
        Auto_Desc modeResult(false);
        GetTargetDocumentProperty(modeResult, kKeyMode);
        DescriptorEnumTypeID type = 0;
        DescriptorEnumID value = 0;
        PSCheck(sPSActionDescriptor->GetEnumerated(modeResult, kKeyMode, &type, &value));
        const int32_t depth = ReadTargetDocumentInteger(kKeyDepth);
        // A combination outside the table, such as CMYK at 32 bits, gives mode 0 while the call
        // still succeeds. Callers have to test mode as well as the result.
        mode = ModeBitOf(value, depth);
    });
}

int32_t GetDocumentSize(int& width, int& height, double& resolution)
{
    return PSActionsRun([&] {
        const UnitValue resolutionRead = ReadTargetDocumentUnitFloat(kKeyResolution);
        resolution = resolutionRead.value;
        const UnitValue widthRead = ReadTargetDocumentUnitFloat(kKeyWidth);
        const UnitValue heightRead = ReadTargetDocumentUnitFloat(kKeyHeight);
        // The resolution's unit is checked before PixelsOf uses the number. By then resolution has
        // already been written, so it may have changed even when the call fails, while width and
        // height have not.
        PSRequire(resolutionRead.unit == unitResolution);
        width = PixelsOf(widthRead, resolution);
        height = PixelsOf(heightRead, resolution);
    });
}

int32_t CloseDocument()
{
    return PSActionsRun([] {
        Auto_Desc descriptor;
        // Answering No to saving closes the document without keeping unsaved changes.
        PSCheck(sPSActionDescriptor->PutEnumerated(descriptor, kKeySaving, kEnumTypeYesNo,
                                                   kEnumNo));
        PSPlay(kEventClose, descriptor);
    });
}

int32_t SetImageDepth(int depth)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        // Depth is the one key sent, so the event asks for no change of colour mode.
        PSCheck(sPSActionDescriptor->PutInteger(descriptor, kKeyDepth, depth));
        PSPlay(kEventConvertMode, descriptor);
    });
}

int32_t SetCurrentDocumentID(int id)
{
    return PSActionsRun([&] {
        PSPlayOnReference(kEventSelect, [&](PIActionReference reference) {
            PSCheck(sPSActionReference->PutIdentifier(reference, kClassDocument, static_cast<uint32_t>(id)));
        });
    });
}

int32_t NewDocument(int width, int height, int depth, unsigned int modeClass, unsigned int fill)
{
    return PSActionsRun([&] {
        Auto_Desc document;
        PSCheck(sPSActionDescriptor->PutClass(document, kKeyMode, modeClass));
        // Width and height are sent as points, but the resolution below is 72 per inch, so one
        // point is one pixel. A width of 800 therefore makes a document 800 pixels wide.
        PSCheck(sPSActionDescriptor->PutUnitFloat(document, kKeyWidth, unitDistance, width));
        PSCheck(sPSActionDescriptor->PutUnitFloat(document, kKeyHeight, unitDistance, height));
        PSCheck(sPSActionDescriptor->PutUnitFloat(document, kKeyResolution, unitResolution,
                                                  kPointsPerInch));
        PSCheck(sPSActionDescriptor->PutEnumerated(document, kKeyFill, kEnumTypeFill, fill));
        PSCheck(sPSActionDescriptor->PutInteger(document, kKeyDepth, depth));
        Auto_Desc descriptor;
        // The document's properties form an object of their own, nested under the key for the new
        // element of the make event.
        PSCheck(sPSActionDescriptor->PutObject(descriptor, kKeyNew, kClassDocument, document));
        PSPlay(kEventMake, descriptor);
    });
}

int32_t OpenDocument(const char* path)
{
    return PSActionsRun([&] {
        const auto countDocuments = [] {
            int count = 0;
            PSCheckMember(GetDocumentCount(count));
            return count;
        };
        const int countBefore = countDocuments();
        Auto_Alias alias;
        PSMakeAlias(alias, path);
        Auto_Desc descriptor;
        PSCheck(sPSActionDescriptor->PutAlias(descriptor, kKeyNull, alias.get()));
        PSPlay(kEventOpen, descriptor);
        // A play that reports success is not enough: the number of open documents must have
        // changed as well. An open that leaves the count as it was is answered as a failure.
        PSRequire(countDocuments() != countBefore);
    });
}
