// The user's last settings between runs, in the filter's preferences domain. Values read back are
// untrusted: they are converted without ever turning a non-number into an integer, then clamped to
// the ranges the dialog allows.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/KVMainDialogModel.h"
#include "engine/KVParameterUnits.h"
#include "shared/KVPreferences.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

namespace {

using KVParameterUnits::DegreesToRadians;
using KVParameterUnits::PercentToFraction;

// Limits for brush settings read back from the store. Size starts at 1, whereas feather and
// opacity may go down to 0.
constexpr int kMinBrushSize = 1;
constexpr int kMaxBrushSize = 1000;
constexpr int kMaxBrushPercent = 100;

std::string Key(std::string_view name)
{
    return std::string(KVMainDialogModel::kKeyPrefix) + std::string(name);
}

// Writes one key after another; the first failure is kept and everything after it is skipped.
class PreferenceWriter {
public:
    explicit PreferenceWriter(KVPreferences& store) : store_(store) {}

    // Takes any callable that returns an error code, so values without a helper of their own, such
    // as strings and property lists, join the same chain and stop at the same first failure.
    template <typename Write>
    void Put(Write&& write)
    {
        if (result_ == 0)
            result_ = write(store_);
    }
    void Float(std::string_view name, float value)
    {
        Put([&](KVPreferences& s) { return s.putFloat(Key(name), value); });
    }
    void Int(std::string_view name, int32_t value)
    {
        Put([&](KVPreferences& s) { return s.putInt(Key(name), value); });
    }
    void Bool(std::string_view name, bool value)
    {
        Put([&](KVPreferences& s) { return s.putBool(Key(name), value); });
    }
    // 0 means that all writes so far succeeded, or that there were none.
    int Result() const { return result_; }

private:
    // Held by reference: the store must outlive the writer.
    KVPreferences& store_;
    int result_ = 0;
};

// Typed reads that leave the field alone when the key is missing or unreadable.
class PreferenceReader {
public:
    explicit PreferenceReader(const KVPreferences& store) : store_(store) {}

    void Float(std::string_view name, float& field) const
    {
        // The finite test matters because a later clamp does not stop a NaN: comparisons with it
        // are false, so std::clamp would hand it through.
        if (const auto value = Stored(name, &KVPreferences::getFloat); value && std::isfinite(*value))
            field = *value;
    }
    void Int(std::string_view name, int32_t& field) const
    {
        if (const auto value = Stored(name, &KVPreferences::getInt))
            field = *value;
    }
    void Bool(std::string_view name, bool& field) const
    {
        if (const auto value = Stored(name, &KVPreferences::getBool))
            field = *value;
    }
    // A fraction stored for whole per cent, rounded half away from zero.
    void Percent(std::string_view name, int32_t& field) const
    {
        Converted(name, field, KVParameterUnits::FractionToPercent);
    }
    // The highlight boost has always been read as 100 × value + 0.5 truncated toward zero (the
    // rounding below only checks that the result fits).
    void TruncatedPercent(std::string_view name, int32_t& field) const
    {
        // A stored 0.25 gives 25.5 and then 25, as Percent would. Below zero the two differ: -0.25
        // becomes -24.5 and then -24, where rounding gives -25. Non-finite values are refused
        // before the arithmetic.
        Converted(name, field, [](float value) -> std::optional<int> {
            if (!std::isfinite(value))
                return std::nullopt;
            return KVParameterUnits::RoundHalfAwayFromZero(std::trunc(double(100.0f * value) + 0.5));
        });
    }
    void Degrees(std::string_view name, int32_t& field) const
    {
        // The counterpart of the DegreesToRadians call in StorePersistentValues: the store holds
        // radians, the field whole degrees.
        Converted(name, field, KVParameterUnits::RadiansToDegrees);
    }
    void ClampedInt(std::string_view name, int32_t& field, int lo, int hi) const
    {
        // Starts from the field, so a missing key keeps the present value, which is then clamped
        // as well. A stored 5000 with the range 1 to 1000 gives 1000.
        int32_t value = field;
        Int(name, value);
        field = std::clamp(value, lo, hi);
    }

private:
    // The value under the key, when it reads.
    template <typename T>
    std::optional<T> Stored(std::string_view name,
                            int (LumakPreferences::*get)(std::string_view, T&) const) const
    {
        // The member pointer lets one body serve the float, int and bool getters, with T deduced
        // from the getter. Whatever a failed call may have written to `value` is dropped.
        T value{};
        if ((store_.*get)(Key(name), value) != 0)
            return std::nullopt;
        return value;
    }
    // A stored float through `convert`, which answers nothing for a value that does not fit.
    template <typename Convert>
    void Converted(std::string_view name, int32_t& field, Convert convert) const
    {
        // The field is kept in two cases: when nothing can be read, and when the value was read
        // but `convert` refuses it.
        if (const auto stored = Stored(name, &KVPreferences::getFloat))
            if (const auto converted = convert(*stored))
                field = *converted;
    }

    const KVPreferences& store_;
};

} // namespace

int KVMainDialogModel::StorePersistentValues()
{
    KVPreferences store;
    PreferenceWriter put(store);
    // Starts at slot 0, so the array holds all the bugs. Presets differ: they keep the first bug
    // in top-level keys and start their array at 1.
    const plat::Plist bugs = CreateFocusBugArray(0);
    if (bugs)
        put.Put([&](KVPreferences& s) { return s.putPropertyList(Key("FocusBugs"), bugs); });
    // The array's length is not enough: loading an empty array leaves the model's count untouched,
    // so only this number brings back a state without bugs.
    put.Put([&](KVPreferences& s) { return s.putInt(kFocusBugCountKey, focusBugCount); });
    put.Float("BlurAmount", BlurAmount);
    put.Float("BlurMotionBlend", BlurMotionBlend);
    put.Int("BlurVersion", BlurVersion);
    if (lensPresetName_)
        put.Put([&](KVPreferences& s) { return s.putString(Key("LensPresetName"), lensPresetName_); });
    put.Float("BlurAmount2", BlurAmount2);
    put.Int("BlurShape2", BlurShape2);
    // Whole per cent and degrees are stored as fractions and radians: a curvature of 25 is written
    // as 0.25. The reads in LoadPersistentValues must convert the same fields back.
    put.Float("BlurCurvature", PercentToFraction(BlurCurvature));
    put.Float("BlurRotation", DegreesToRadians(BlurRotation));
    put.Float("BlurOpticQuality", PercentToFraction(BlurOpticQuality));
    put.Float("VignetteLightness", VignetteLightness);
    put.Float("VignetteMidpoint", VignetteMidpoint);
    put.Int("VignetteBlendMode", VignetteBlendMode);
    put.Bool("VignetteFollowsFocusBug", VignetteFollowsFocusBug);
    put.Bool("HiliteEnabled", HiliteEnabled);
    put.Float("HiliteBoost", PercentToFraction(HiliteBoost));
    put.Bool("ImageAdjustmentsEnabled", ImageAdjustmentsEnabled);
    put.Float("ImageBrightness", PercentToFraction(ImageBrightness));
    put.Float("ImageContrast", PercentToFraction(ImageContrast));
    put.Bool("GrainNoiseEnabled", GrainNoiseEnabled);
    put.Float("GrainNoiseAmount", GrainNoiseAmount);
    put.Float("FocusBugOpacity", m_bugOpacity);
    put.Int("FocusBugGridMode", m_focusBugGridMode);
    put.Bool("FocusBugShowInfo", m_bShowFocusBugInfo);
    put.Int("BrushSize", m_brushSize);
    put.Int("BrushFeather", m_brushFeather);
    put.Int("BrushOpacity", m_brushOpacity);
    put.Bool("BrushSizePressure", m_brushSizePressure);
    put.Bool("BrushOpacityPressure", m_brushOpacityPressure);
    put.Bool("SelectionMaskAsDofMask", SelectionMaskAsDofMask);
    put.Bool("InvertSelectionMask", InvertSelectionMask);
    put.Bool("SaveMaskAsAlpha", m_saveMaskAsAlpha);
    // One check covers the whole chain, because the writer skips everything after its first
    // failure. In that case synchronize is not reached.
    if (put.Result() != 0) {
        LUMAK_LOG_ERROR(put.Result());
        return put.Result();
    }
    store.synchronize();
    return 0;
}

// Reads only the display, brush and mask-saving preferences, so it can run without touching the
// focus bugs or the blur settings. LoadPersistentValues uses it for its own share of these keys.
void KVMainDialogModel::LoadClassWideValues()
{
    const KVPreferences store;
    const PreferenceReader read(store);
    // Read into a local first, so that the field never holds a value outside 0 to 1.
    float bugOpacity = m_bugOpacity;
    read.Float("FocusBugOpacity", bugOpacity);
    m_bugOpacity = std::clamp(bugOpacity, 0.0f, 1.0f);
    read.Int("FocusBugGridMode", m_focusBugGridMode);
    read.Bool("FocusBugShowInfo", m_bShowFocusBugInfo);
    read.ClampedInt("BrushSize", m_brushSize, kMinBrushSize, kMaxBrushSize);
    read.ClampedInt("BrushFeather", m_brushFeather, 0, kMaxBrushPercent);
    read.ClampedInt("BrushOpacity", m_brushOpacity, 0, kMaxBrushPercent);
    read.Bool("BrushSizePressure", m_brushSizePressure);
    read.Bool("BrushOpacityPressure", m_brushOpacityPressure);
    read.Bool("SaveMaskAsAlpha", m_saveMaskAsAlpha);
}

int KVMainDialogModel::LoadPersistentValues()
{
    // These three are not stored, so each load starts them from the same values.
    m_bShowAperture = false;
    m_bShowPreview = true;
    m_maskMode = 0;

    const KVPreferences store;
    const PreferenceReader read(store);
    plat::Plist bugs;
    if (store.getPropertyList(Key("FocusBugs"), bugs) == 0)
        LoadFocusBugsFromArray(bugs, 0);
    // A stored count below the bugs read drops the rest: zero keeps a state without any bug.
    int32_t storedCount = focusBugCount;
    // Must follow the array, whose loading sets focusBugCount. With 4 bugs read, a stored 2 leaves
    // 2, a stored 9 still leaves 4 and a negative number is ignored.
    if (store.getInt(kFocusBugCountKey, storedCount) == 0 && storedCount >= 0)
        focusBugCount = std::min(focusBugCount, storedCount);
    // The selection is not stored; the first slot is valid whatever the count has become.
    currentFocusBug = 0;

    read.Float("BlurAmount", BlurAmount);
    read.Float("BlurMotionBlend", BlurMotionBlend);
    read.Int("BlurVersion", BlurVersion);
    plat::Plist lensPresetName;
    store.getString(Key("LensPresetName"), lensPresetName);
    SetLensPresetName(lensPresetName);
    read.Float("BlurAmount2", BlurAmount2);
    read.Int("BlurShape2", BlurShape2);
    read.Percent("BlurCurvature", BlurCurvature);
    read.Degrees("BlurRotation", BlurRotation);
    read.Percent("BlurOpticQuality", BlurOpticQuality);
    read.Float("VignetteLightness", VignetteLightness);
    read.Float("VignetteMidpoint", VignetteMidpoint);
    read.Int("VignetteBlendMode", VignetteBlendMode);
    read.Bool("VignetteFollowsFocusBug", VignetteFollowsFocusBug);
    read.Bool("HiliteEnabled", HiliteEnabled);
    // Preset files read the same setting with plain rounding, so the two readers must not be
    // merged.
    read.TruncatedPercent("HiliteBoost", HiliteBoost);
    read.Bool("ImageAdjustmentsEnabled", ImageAdjustmentsEnabled);
    read.Percent("ImageBrightness", ImageBrightness);
    read.Percent("ImageContrast", ImageContrast);
    read.Bool("GrainNoiseEnabled", GrainNoiseEnabled);
    read.Float("GrainNoiseAmount", GrainNoiseAmount);
    LoadClassWideValues();
    read.Bool("SelectionMaskAsDofMask", SelectionMaskAsDofMask);
    read.Bool("InvertSelectionMask", InvertSelectionMask);
    // The reads above check types and conversions but mostly not ranges; this call brings the
    // settings within limits.
    ClampToAllowedRanges();

    // Runs after the stored values are in place and clamped, so that whatever it sets stands over
    // them. The push comes last to include both.
    ReadDescriptorParameters();
    PushModel();
    return 0;
}
