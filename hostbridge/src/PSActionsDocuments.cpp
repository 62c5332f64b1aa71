#include "hostbridge/PSActionsDocuments.h"

#include <array>

#include "hostbridge/PSActionsRequests.h"

namespace {

constexpr DescriptorKeyID kKeyDepth = PIFourCC("Dpth");
constexpr DescriptorKeyID kKeyMode = PIFourCC("Md  ");
constexpr DescriptorKeyID kKeyDocumentID = PIFourCC("DocI");
constexpr DescriptorKeyID kKeyWidth = PIFourCC("Wdth");
constexpr DescriptorKeyID kKeyHeight = PIFourCC("Hght");
constexpr DescriptorKeyID kKeyResolution = PIFourCC("Rslt");
constexpr DescriptorKeyID kKeyNew = PIFourCC("Nw  ");
constexpr DescriptorUnitID kUnitPixels = PIFourCC("#Pxl");
constexpr DescriptorUnitID kUnitPoints = PIFourCC("#Rlt");
constexpr DescriptorUnitID kUnitResolution = PIFourCC("#Rsl");
constexpr double kPointsPerInch = 72.0;

void PutTargetDocument(PIActionReference reference)
{
    PSPutTarget(reference, kPSClassDocument);
}

void GetTargetDocumentProperty(Auto_Desc& result, DescriptorKeyID key)
{
    PSGetProperty(result, key, PutTargetDocument);
}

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
    if (length.unit == kUnitPixels)
        return static_cast<int>(length.value + 0.5);
    PSRequire(length.unit == kUnitPoints);
    return static_cast<int>(resolution * length.value / kPointsPerInch + 0.5);
}

struct ModeBits {
    DescriptorEnumID mode;
    std::array<unsigned int, 3> bitByFactor; // depth / 8 of 1, 2 and 4
};

constexpr std::array<ModeBits, 5> kModeBits{{
    {PIFourCC("Gryc"), {2u, 1024u, 131072u}},
    {PIFourCC("RGBC"), {8u, 2048u, 65536u}},
    {PIFourCC("ECMY"), {16u, 8192u, 0u}},
    {PIFourCC("Dtn "), {256u, 32768u, 0u}},
    {PIFourCC("LbCl"), {512u, 4096u, 0u}},
}};
constexpr std::array<uint32_t, 3> kDepthFactors{1u, 2u, 4u};

// Matches (depth / 8) × mode against the table's products, in wrapping 32-bit arithmetic.
unsigned int ModeBitOf(DescriptorEnumID mode, int32_t depth)
{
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
    return PSActionsRun([&] { dirty = ReadTargetDocumentBoolean(PIFourCC("IsDr")); });
}

int32_t GetDocumentHasSelection(unsigned char& hasSelection)
{
    return PSActionsRun([&] { hasSelection = ReadTargetDocumentBoolean(PIFourCC("fsel")); });
}

int32_t GetDocumentFormat(std::string& format)
{
    return PSActionsRun([&] {
        constexpr DescriptorKeyID kKeyFormat = PIFourCC("Fmt ");
        Auto_Desc result(false);
        GetTargetDocumentProperty(result, kKeyFormat);
        format = PSGetShortString(result, kKeyFormat);
    });
}

int32_t GetCurrentDocumentID(int& id)
{
    id = -1;
    return PSActionsRun([&] { id = ReadTargetDocumentInteger(kKeyDocumentID); });
}

int32_t GetDocumentID(int index, int& id)
{
    id = -1;
    return PSActionsRun([&] {
        Auto_Desc result(false);
        PSGetProperty(result, kKeyDocumentID, [&](PIActionReference reference) {
            PSCheck(sPSActionReference->PutIndex(reference, kPSClassDocument,
                                                 static_cast<uint32_t>(index)));
        });
        id = PSGetInteger(result, kKeyDocumentID);
    });
}

int32_t GetDocumentCount(int& count)
{
    count = 0;
    return PSActionsRun([&] {
        constexpr DescriptorKeyID kKeyDocumentCount = PIFourCC("NmbD");
        Auto_Desc result(false);
        PSGetProperty(result, kKeyDocumentCount, [](PIActionReference reference) {
            PSPutTarget(reference, kPSClassApplication);
        });
        count = PSGetInteger(result, kKeyDocumentCount);
    });
}

int32_t GetDocumentPath(std::string& path)
{
    return PSActionsRun([&] {
        constexpr DescriptorKeyID kKeyFile = PIFourCC("FilR");
        Auto_Desc result(false);
        GetTargetDocumentProperty(result, kKeyFile);
        Auto_Alias alias;
        PSCheck(sPSActionDescriptor->GetAlias(result, kKeyFile, &alias.receive()));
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
        PSRequire(resolutionRead.unit == kUnitResolution);
        width = PixelsOf(widthRead, resolution);
        height = PixelsOf(heightRead, resolution);
    });
}

int32_t CloseDocument()
{
    return PSActionsRun([] {
        Auto_Desc descriptor;
        PSCheck(sPSActionDescriptor->PutEnumerated(descriptor, PIFourCC("Svng"), PIFourCC("YsN "),
                                                   PIFourCC("N   ")));
        PSPlay(PIFourCC("Cls "), descriptor);
    });
}

int32_t SetImageDepth(int depth)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PSCheck(sPSActionDescriptor->PutInteger(descriptor, kKeyDepth, depth));
        PSPlay(PIFourCC("CnvM"), descriptor);
    });
}

int32_t SetCurrentDocumentID(int id)
{
    return PSActionsRun([&] {
        PSPlayOnReference(PIFourCC("slct"), [&](PIActionReference reference) {
            PSCheck(sPSActionReference->PutIdentifier(reference, kPSClassDocument, static_cast<uint32_t>(id)));
        });
    });
}

int32_t NewDocument(int width, int height, int depth, unsigned int modeClass, unsigned int fill)
{
    return PSActionsRun([&] {
        constexpr DescriptorKeyID kKeyFill = PIFourCC("Fl  ");
        Auto_Desc document;
        PSCheck(sPSActionDescriptor->PutClass(document, kKeyMode, modeClass));
        PSCheck(sPSActionDescriptor->PutUnitFloat(document, kKeyWidth, kUnitPoints, width));
        PSCheck(sPSActionDescriptor->PutUnitFloat(document, kKeyHeight, kUnitPoints, height));
        PSCheck(sPSActionDescriptor->PutUnitFloat(document, kKeyResolution, kUnitResolution,
                                                  kPointsPerInch));
        PSCheck(sPSActionDescriptor->PutEnumerated(document, kKeyFill, kKeyFill, fill));
        PSCheck(sPSActionDescriptor->PutInteger(document, kKeyDepth, depth));
        Auto_Desc descriptor;
        PSCheck(sPSActionDescriptor->PutObject(descriptor, kKeyNew, kPSClassDocument, document));
        PSPlay(PIFourCC("Mk  "), descriptor);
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
        PSCheck(sPSActionDescriptor->PutAlias(descriptor, kPSKeyNull, alias.get()));
        PSPlay(PIFourCC("Opn "), descriptor);
        PSRequire(countDocuments() != countBefore);
    });
}
