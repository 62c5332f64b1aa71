/*
 * Converts the model to and from the XML property list of a preset file, and supplies the
 * focus-bug arrays that the preferences use too. A preset keeps its first bug in top-level keys
 * and the others in the "FocusBugs" array, so loading handles slot 0 first and then continues at
 * slot 1. Reads change a field only when its key converts, which lets incomplete files load over
 * the present state. Ranges are not checked key by key but by one clamp at the end of a load.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "engine/KVMainDialogModel.h"
#include "engine/KVParameterUnits.h"
#include "engine/KVPresetFiles.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

namespace {

using plat::Plist;
using plat::PlistType;

std::string Key(std::string_view name)
{
    std::string key(KVMainDialogModel::kKeyPrefix);
    key += name;
    return key;
}

Plist Real(float value)
{
    return Plist::real(value);
}

Plist Integer(int32_t value)
{
    return Plist::integer(value);
}

// Flags are written as the integers 1 and 0, because PresetReader::Flag reads them through
// CFNumberToInt32, which refuses booleans.
Plist Flag(bool value)
{
    return Plist::integer(value ? 1 : 0);
}

int Fail(int code)
{
    LUMAK_LOG_ERROR(code);
    return code;
}

// Typed reads of one key of a preset dictionary; a missing or mistyped key (logged by the number
// conversion) leaves the field as it was.
class PresetReader {
public:
    explicit PresetReader(const Plist& dict) : dict_(dict) {}

    // A missing key comes back as a value that the number conversions refuse, so the readers below
    // need no test for presence.
    Plist Value(std::string_view name) const { return dict_.get(Key(name)); }

    void Float(std::string_view name, float& field) const
    {
        KVMainDialogModel::CFNumberToFloat(Value(name), &field);
    }

    void Int(std::string_view name, int32_t& field) const
    {
        KVMainDialogModel::CFNumberToInt32(Value(name), &field);
    }

    void Flag(std::string_view name, bool& field) const
    {
        // An integer local is needed because the conversion writes an int; any number other than 0
        // then counts as true.
        int value = 0;
        if (KVMainDialogModel::CFNumberToInt32(Value(name), &value) == 0)
            field = value != 0;
    }

    void Percent(std::string_view name, int32_t& field) const
    {
        Converted(name, field, KVParameterUnits::FractionToPercent);
    }

    void Rotation(std::string_view name, int32_t& field) const
    {
        Converted(name, field, KVParameterUnits::RadiansToDegrees);
    }

    // Both values of a pair, or neither.
    void Pair(std::string_view nameX, std::string_view nameY, Vec2& field) const
    {
        // Collected in a local, so that a file with a good X but no usable Y does not leave a
        // point mixed from old and new values.
        Vec2 value;
        if (KVMainDialogModel::CFNumberToFloat(Value(nameX), &value.x) == 0 &&
            KVMainDialogModel::CFNumberToFloat(Value(nameY), &value.y) == 0)
            field = value;
    }

private:
    template <typename Convert>
    void Converted(std::string_view name, int32_t& field, Convert convert) const
    {
        float stored = 0;
        // Either failure leaves the field alone: the key is no usable number, or `convert` finds
        // that the result does not fit.
        if (KVMainDialogModel::CFNumberToFloat(Value(name), &stored) != 0)
            return;
        if (const auto value = convert(stored))
            field = *value;
    }

    // A reference, not a copy: the dictionary must live as long as the reader.
    const Plist& dict_;
};

} // namespace

int KVMainDialogModel::CFNumberToFloat(const Plist& value, float* out)
{
    double number = 0;
    // Integers are welcome here too, as a whole number may have been written without a fraction.
    // `*out` is assigned only on success, which the readers rely on to keep old values.
    if (!value.isNumber() || !value.getReal(number))
        return Fail(kLumakErrParam);
    // A number that cannot be narrowed to a float gets a different code from a value that is no
    // number at all.
    const auto narrowed = KVParameterUnits::NarrowToFloat(number);
    if (!narrowed)
        return Fail(kLumakErrOutOfMemory);
    *out = *narrowed;
    return 0;
}

int KVMainDialogModel::CFNumberToInt32(const Plist& value, int* out)
{
    if (value.type() == PlistType::Real) {
        double number = 0;
        value.getReal(number);
        // A real passes only if it is whole and within range: 2.0 becomes 2, while 2.5 is refused.
        // The range must be tested before the cast, since casting a double that does not fit is
        // undefined behaviour.
        const bool whole = std::isfinite(number) && std::trunc(number) == number &&
                           number >= std::numeric_limits<int32_t>::min() &&
                           number <= std::numeric_limits<int32_t>::max();
        if (!whole)
            return Fail(kLumakErrParam);
        *out = static_cast<int32_t>(number);
        return 0;
    }
    // Unlike reals, integers wider than 32 bits are not refused: their low 32 bits are kept, so
    // 4294967297 becomes 1 and 4294967295 becomes -1. The casts go through unsigned types to cut
    // the upper half off.
    int64_t number = 0;
    if (value.type() != PlistType::Integer || !value.getInteger(number))
        return Fail(kLumakErrParam);
    *out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(number)));
    return 0;
}

void KVMainDialogModel::StoreFocusBugToDictinary(Plist& dict, int slot) const
{
    slot = ResolveSlot(slot);
    dict.set(Key("ApertureName"), Plist::string(ApertureName[slot]));
    // A true boolean, unlike the model's other flags; LoadFocusBugFromDictionary reads it back
    // with getBool to match.
    dict.set(Key("ApertureEnabled"), Plist::boolean(ApertureEnabled[slot]));
    dict.set(Key("ApertureShape"), Integer(ApertureShape[slot]));
    dict.set(Key("ApertureFeather"), Real(ApertureFeather[slot]));
    dict.set(Key("ApertureOpacity"), Real(ApertureOpacity[slot]));
    dict.set(Key("ApertureWidth"), Real(ApertureWidth[slot]));
    dict.set(Key("ApertureHeight"), Real(ApertureHeight[slot]));
    dict.set(Key("ApertureAngle"), Real(ApertureAngle[slot]));
    dict.set(Key("ApertureTiltVectorX"), Real(ApertureTiltVector[slot].x));
    dict.set(Key("ApertureTiltVectorY"), Real(ApertureTiltVector[slot].y));
    dict.set(Key("FocusBugCenterX"), Real(FocusBugCenter[slot].x));
    dict.set(Key("FocusBugCenterY"), Real(FocusBugCenter[slot].y));
}

Plist KVMainDialogModel::CreateFocusBugArray(int firstSlot) const
{
    Plist array = Plist::array();
    // A negative start must become 0 here, because ResolveSlot would take a negative slot for the
    // current bug and store that one instead.
    for (int slot = std::max(firstSlot, 0); slot < focusBugCount; ++slot) {
        Plist dict = Plist::dictionary();
        StoreFocusBugToDictinary(dict, slot);
        array.append(dict);
    }
    return array;
}

void KVMainDialogModel::LoadFocusBugFromDictionary(const Plist& dict, int slot)
{
    if (dict.type() != PlistType::Dictionary)
        return;
    slot = ResolveSlot(slot);
    const PresetReader read(dict);
    // Read directly rather than through PresetReader::Flag, which accepts numbers only and would
    // refuse the boolean written for this key.
    read.Value("ApertureEnabled").getBool(ApertureEnabled[slot]);
    read.Int("ApertureShape", ApertureShape[slot]);
    read.Float("ApertureFeather", ApertureFeather[slot]);
    read.Float("ApertureOpacity", ApertureOpacity[slot]);
    read.Float("ApertureWidth", ApertureWidth[slot]);
    read.Float("ApertureHeight", ApertureHeight[slot]);
    read.Float("ApertureAngle", ApertureAngle[slot]);
    read.Pair("ApertureTiltVectorX", "ApertureTiltVectorY", ApertureTiltVector[slot]);
    read.Pair("FocusBugCenterX", "FocusBugCenterY", FocusBugCenter[slot]);
}

void KVMainDialogModel::LoadFocusBugsFromArray(const Plist& array, int firstSlot)
{
    if (array.type() != PlistType::Array)
        return;
    // `slot` advances only for dictionaries, so a foreign element leaves no gap: starting at 1,
    // the elements dictionary, string, dictionary fill slots 1 and 2. Elements beyond
    // kMaxFocusBugs are dropped.
    int slot = std::max(firstSlot, 0);
    for (size_t i = 0; i < array.count() && slot < kMaxFocusBugs; ++i) {
        const Plist element = array.at(i);
        if (element.type() != PlistType::Dictionary)
            continue;
        // Defaults go in first, so that keys missing from the element do not inherit values of the
        // bug that used this slot before. They also supply the name.
        SetApertureFactoryDefaults(slot);
        LoadFocusBugFromDictionary(element, slot);
        // The count follows each loaded bug and is not touched when there is none, so an empty
        // array keeps the caller's count.
        focusBugCount = ++slot;
    }
}

int KVMainDialogModel::StoreToXMLPreset(std::string& bytes, const char* author,
                                        const char* description, KVMainDialogModel* model,
                                        KVPreviewImageSource* preview)
{
    if (!model)
        return Fail(kLumakErrParam);
    try {
        Plist dict = Plist::dictionary();
        if (author)
            dict.set(Key("Author"), Plist::string(author));
        if (description)
            dict.set(Key("Description"), Plist::string(description));
        // The first bug goes straight into the preset's own dictionary, where LoadPresetFocusBugs
        // looks for slot 0.
        model->StoreFocusBugToDictinary(dict, 0);
        // A state without focus bugs must not come back as one sharp zone, not even in a reader
        // that knows only the first bug's keys.
        if (model->focusBugCount == 0)
            dict.set(Key("ApertureEnabled"), Plist::boolean(false));
        // Written for every state, but the preset loader acts only on a 0; otherwise it counts the
        // bugs that it finds.
        dict.set(kFocusBugCountKey, Integer(model->focusBugCount));
        dict.set(Key("BlurAmount"), Real(model->BlurAmount));
        dict.set(Key("BlurMotionBlend"), Real(model->BlurMotionBlend));
        dict.set(Key("BlurVersion"), Integer(model->BlurVersion));
        if (model->lensPresetName_)
            dict.set(Key("LensPresetName"), model->lensPresetName_);
        dict.set(Key("BlurAmount2"), Real(model->BlurAmount2));
        dict.set(Key("BlurShape2"), Integer(model->BlurShape2));
        dict.set(Key("BlurCurvature"), Real(KVParameterUnits::PercentToFraction(model->BlurCurvature)));
        dict.set(Key("BlurRotation"), Real(KVParameterUnits::DegreesToRadians(model->BlurRotation)));
        dict.set(Key("BlurOpticQuality"),
                 Real(KVParameterUnits::PercentToFraction(model->BlurOpticQuality)));
        // The key is left out when no picture could be made, which LoadPresetGlobals accepts
        // without an error.
        if (const Plist previewData = model->PreviewImageDataFromPreview(preview))
            dict.set(Key("PreviewImage"), previewData);
        dict.set(Key("VignetteLightness"), Real(model->VignetteLightness));
        dict.set(Key("VignetteMidpoint"), Real(model->VignetteMidpoint));
        dict.set(Key("VignetteBlendMode"), Integer(model->VignetteBlendMode));
        dict.set(Key("VignetteFollowsFocusBug"), Flag(model->VignetteFollowsFocusBug));
        dict.set(Key("HiliteEnabled"), Flag(model->HiliteEnabled));
        dict.set(Key("HiliteBoost"), Real(KVParameterUnits::PercentToFraction(model->HiliteBoost)));
        dict.set(Key("ImageAdjustmentsEnabled"), Flag(model->ImageAdjustmentsEnabled));
        dict.set(Key("ImageBrightness"), Real(KVParameterUnits::PercentToFraction(model->ImageBrightness)));
        dict.set(Key("ImageContrast"), Real(KVParameterUnits::PercentToFraction(model->ImageContrast)));
        dict.set(Key("GrainNoiseEnabled"), Flag(model->GrainNoiseEnabled));
        dict.set(Key("GrainNoiseAmount"), Real(model->GrainNoiseAmount));
        dict.set(Key("SelectionMaskAsDofMask"), Flag(model->SelectionMaskAsDofMask));
        dict.set(Key("InvertSelectionMask"), Flag(model->InvertSelectionMask));
        // From slot 1, since slot 0 is already in the top-level keys; starting at 0 would bring
        // the first bug back twice.
        dict.set(Key("FocusBugs"), model->CreateFocusBugArray(1));

        std::string error;
        std::string xml = plat::WritePlistXml(dict, &error);
        if (xml.empty()) {
            LumakErrors::LogEntry("The preset cannot be written: %s\n", error.c_str());
            return Fail(kLumakErrOutOfMemory);
        }
        // The caller's string changes only here, so a failed call leaves its old content.
        bytes = std::move(xml);
        return 0;
    } catch (const std::bad_alloc&) {
        // No exception leaves this function: callers get a code, with memory shortage kept apart
        // from the rest.
        return Fail(kLumakErrOutOfMemory);
    } catch (...) {
        return Fail(kLumakErrUnexpected);
    }
}

void KVMainDialogModel::LoadPresetFocusBugs(const Plist& dict)
{
    // No defaults are set for slot 0, so a key missing at the top level keeps that slot's present
    // value.
    LoadFocusBugFromDictionary(dict, 0);
    // Must come before the array, which raises the count only for bugs it loads: with two entries
    // it ends at 3, with none it stays 1.
    focusBugCount = 1;
    currentFocusBug = 0;
    LoadFocusBugsFromArray(dict.get(Key("FocusBugs")), 1);
    // Written only by files that know a state without focus bugs; older files keep their count.
    int64_t storedCount = -1;
    // Starts at -1, so that a missing or unreadable count is not mistaken for a stored 0.
    if (dict.get(kFocusBugCountKey).getInteger(storedCount) && storedCount == 0)
        focusBugCount = 0;
}

void KVMainDialogModel::LoadPresetGlobals(const Plist& dict, bool lensOnly)
{
    const PresetReader read(dict);
    // A lens preset must not disturb what the user has set up around the lens: the bugs, blur
    // amount, motion blend, lens name and preview picture are read only from full presets.
    if (!lensOnly) {
        LoadPresetFocusBugs(dict);
        read.Float("BlurAmount", BlurAmount);
        read.Float("BlurMotionBlend", BlurMotionBlend);
    }
    read.Int("BlurVersion", BlurVersion);
    if (!lensOnly)
        SetLensPresetName(read.Value("LensPresetName"));
    read.Float("BlurAmount2", BlurAmount2);
    read.Int("BlurShape2", BlurShape2);
    read.Percent("BlurCurvature", BlurCurvature);
    read.Rotation("BlurRotation", BlurRotation);
    read.Percent("BlurOpticQuality", BlurOpticQuality);
    if (!lensOnly) {
        const Plist previewData = read.Value("PreviewImage");
        // The format leaves the picture out when none could be made: only a wrong kind is an error.
        if (previewData.type() == PlistType::Data)
            SetPreviewImageDataRef(previewData);
        else if (previewData.type() != PlistType::Null)
            LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
    }
    // From here on, lens presets are read like full ones; a key that the file does not have leaves
    // its setting alone.
    read.Float("VignetteLightness", VignetteLightness);
    read.Float("VignetteMidpoint", VignetteMidpoint);
    read.Int("VignetteBlendMode", VignetteBlendMode);
    read.Flag("VignetteFollowsFocusBug", VignetteFollowsFocusBug);
    read.Flag("HiliteEnabled", HiliteEnabled);
    // Rounds to the nearest per cent, unlike the truncating read of the same setting from the
    // preferences.
    read.Percent("HiliteBoost", HiliteBoost);
    read.Flag("ImageAdjustmentsEnabled", ImageAdjustmentsEnabled);
    read.Percent("ImageBrightness", ImageBrightness);
    read.Percent("ImageContrast", ImageContrast);
    read.Flag("GrainNoiseEnabled", GrainNoiseEnabled);
    read.Float("GrainNoiseAmount", GrainNoiseAmount);
    read.Flag("SelectionMaskAsDofMask", SelectionMaskAsDofMask);
    read.Flag("InvertSelectionMask", InvertSelectionMask);
}

int KVMainDialogModel::LoadFromXMLPreset(std::string_view bytes, KVMainDialogModel* model, bool lensOnly)
{
    if (bytes.empty() || !model)
        return Fail(kLumakErrParam);
    try {
        std::string error;
        plat::PlistReadLimits limits;
        limits.maxBytes = kMaxPresetFileBytes;
        const Plist dict = plat::ReadPlistXml(bytes, &error, limits);
        // The root is tested before the model is touched, so a file that is no preset changes
        // nothing. The log tells two cases apart: XML that could not be read, and a readable root
        // of the wrong kind.
        if (dict.type() != PlistType::Dictionary) {
            LumakErrors::LogEntry("Not a preset: %s\n", dict ? "its root is no dictionary" : error.c_str());
            return Fail(kLumakErrParam);
        }
        model->LoadPresetGlobals(dict, lensOnly);
        // Values from the file are stored as read, so the model may hold numbers outside the
        // dialog's ranges until this call.
        model->ClampToAllowedRanges();
        return 0;
    } catch (const std::bad_alloc&) {
        return Fail(kLumakErrOutOfMemory);
    } catch (...) {
        return Fail(kLumakErrUnexpected);
    }
}
