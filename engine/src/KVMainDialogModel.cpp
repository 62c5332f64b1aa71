/*
 * Holds the dialog's settings together with the images that belong to them, and covers their
 * defaults, copying and release. Construction and clearAll both end up in FactoryDefaults, which
 * resets the focus slots and then each group of settings. Brush masks are reference-counted and
 * can be shared between models through Copy, whereas the box-blurred, radial-blurred and grain
 * images are not passed on there. Init runs after construction, once the image size is known, and
 * loads presets, handed-over caches and the selection mask state.
 */
#include "engine/KVMainDialogModel.h"

#include "engine/KVParameterUnits.h"
#include "hostbridge/PIUSuites.h"
#include "pluginapi/PIResultCodes.h"
#include "shared/KVFilterBuild.h"
#include "shared/LumakMemoryAllocator.h"
#include "shared/LumakPSImageCache.h"

namespace {

constexpr int32_t kModelTool = 4;
constexpr int32_t kModelViewMode = 0;

// Takes a reference on `from`'s image before giving up the holder's, so that sharing an image
// with oneself keeps it alive.
void ShareImage(LumakPSImageCache*& holder, LumakPSImageCache* from)
{
    // A null `from` adds no reference and leaves the holder empty.
    if (from)
        ++from->refCount;
    LumakPSImageCache::Release(holder);
    holder = from;
}

} // namespace

namespace {

// In the builds that take their buffers from the host: the host's buffer suite handed to the
// allocator. Throws the host's code as an unsigned int, 'Parm' without a basic suite.
void HandHostBufferSuiteToAllocator(const FilterRecord& record)
{
    // Other builds leave the allocator as it is.
    if (!KVFilterBuild::Current().hostBufferMemoryFirst)
        return;
    // The allocator is initialised before it is given the suite.
    LumakMemoryAllocator::Init();
    // The basic suite is needed only while the buffer suite has not been acquired yet, so a later
    // model can do without it.
    if (!sPSBuffer.IsAcquired() && !record.sSPBasic)
        throw static_cast<unsigned>(kSPNoBasicSuiteError);
    LumakMemoryAllocator::SetPSBufferSuite(sPSBuffer.operator->());
}

} // namespace

KVMainDialogModel::KVMainDialogModel(FilterRecord* record)
    : LumakModel(record)
{
    // During construction this runs this class's version, even if a derived class overrides it.
    FactoryDefaults();
    presetTree_ = plat::Plist::array();
    // A null record is accepted and skips the hand-over. The hand-over can throw, and then this
    // class's destructor does not run, so nothing that relies on that destructor for its release
    // should be acquired above this point.
    if (record)
        HandHostBufferSuiteToAllocator(*record);
}

KVMainDialogModel::~KVMainDialogModel()
{
    ReleaseEffectImages();
    previewImage_ = {};
    presetTree_ = {};
    lensPresetName_ = {};
    FactoryDefaults();
}

void KVMainDialogModel::ReleaseEffectImages()
{
    // Drops this model's reference to each image. A brush mask that another model took through
    // Copy stays alive for that model, because ShareImage counted a reference of its own.
    LumakPSImageCache::Release(boxBlurredImage_);
    LumakPSImageCache::Release(radialBlurredImage_);
    LumakPSImageCache::Release(grainNoiseImage_);
    LumakPSImageCache::Release(maskBrushCache_);
    LumakPSImageCache::Release(autoBrushCache_);
}

void KVMainDialogModel::clearAll()
{
    LumakModel::clearAll();
    // These assignments forget the pointers without giving up references, so images still held
    // have to go through ReleaseEffectImages beforehand.
    boxBlurredImage_ = nullptr;
    radialBlurredImage_ = nullptr;
    grainNoiseImage_ = nullptr;
    maskBrushCache_ = nullptr;
    autoBrushCache_ = nullptr;
    aboveImage_ = nullptr;
    belowImage_ = nullptr;
    focusMaskImage_ = nullptr;
    previewImage_ = {};
    FactoryDefaults();
}

void KVMainDialogModel::FactoryDefaults()
{
    // The base goes first, so that the tool and view mode set below replace whatever it chose.
    LumakModel::FactoryDefaults();
    tool = kModelTool;
    viewMode = kModelViewMode;
    // List and position are reset together, since a position left over from the old list would
    // point past the end of the empty one.
    undoModels_.clear();
    undoPosition_ = 0;
    // The count is zeroed and every slot reset before InsertFocusBug runs, so the first focus bug
    // goes into an empty list with default values, not leftovers from earlier use.
    focusBugCount = 0;
    currentFocusBug = 0;
    for (int slot = 0; slot < kMaxFocusBugs; ++slot)
        SetApertureFactoryDefaults(slot);
    InsertFocusBug();
    SetBlurFactoryDefaults();
    SetVignetteFactoryDefaults();
    SetOptionsFactoryDefaults();
    SetMaskBrushFactoryDefaults();
}

void KVMainDialogModel::SetBlurFactoryDefaults()
{
    BlurAmount = 0.3f;
    BlurMotionBlend = 0.5f;
    BlurVersion = 2;
    BlurAmount2 = 0.3f;
    BlurShape2 = 6;
    BlurCurvature = 0;
    BlurRotation = 0;
    BlurOpticQuality = 0;
    lensPresetName_ = {};
}

void KVMainDialogModel::SetVignetteFactoryDefaults()
{
    VignetteLightness = 0.5f;
    VignetteMidpoint = 0.5f;
    VignetteBlendMode = 1;
    VignetteFollowsFocusBug = true;
}

void KVMainDialogModel::SetOptionsFactoryDefaults()
{
    HiliteEnabled = true;
    HiliteBoost = 100;
    ImageAdjustmentsEnabled = true;
    ImageBrightness = 0;
    ImageContrast = 0;
    GrainNoiseEnabled = false;
    GrainNoiseAmount = 0.35f;
}

void KVMainDialogModel::SetMaskBrushFactoryDefaults()
{
    SelectionMaskAsDofMask = true;
    InvertSelectionMask = false;
}

void KVMainDialogModel::Copy(KVMainDialogModel* other)
{
    // The undo list, preset tree, preview and blurred or grain images are not assigned in this
    // override; the settings and the two brush masks are.
    LumakModel::Copy(other);
    focusBugCount = other->focusBugCount;
    currentFocusBug = other->currentFocusBug;
    // Copies all slots, including those past focusBugCount, so unused slots match as well.
    for (int slot = 0; slot < kMaxFocusBugs; ++slot)
        CopySlot(*other, slot, slot);
    BlurAmount = other->BlurAmount;
    BlurMotionBlend = other->BlurMotionBlend;
    VignetteLightness = other->VignetteLightness;
    VignetteMidpoint = other->VignetteMidpoint;
    VignetteBlendMode = other->VignetteBlendMode;
    VignetteFollowsFocusBug = other->VignetteFollowsFocusBug;
    GrainNoiseEnabled = other->GrainNoiseEnabled;
    GrainNoiseAmount = other->GrainNoiseAmount;
    BlurVersion = other->BlurVersion;
    BlurAmount2 = other->BlurAmount2;
    BlurShape2 = other->BlurShape2;
    BlurCurvature = other->BlurCurvature;
    BlurRotation = other->BlurRotation;
    BlurOpticQuality = other->BlurOpticQuality;
    SetLensPresetName(other->lensPresetName_);
    HiliteEnabled = other->HiliteEnabled;
    HiliteBoost = other->HiliteBoost;
    ImageAdjustmentsEnabled = other->ImageAdjustmentsEnabled;
    ImageBrightness = other->ImageBrightness;
    ImageContrast = other->ImageContrast;
    // Shares the pixels instead of duplicating them: both models now point at one mask.
    // NewMaskBrushCache and NewAutoBrushCache give a model its own copy, which is needed before
    // changing pixels that the other should keep.
    ShareImage(maskBrushCache_, other->maskBrushCache_);
    ShareImage(autoBrushCache_, other->autoBrushCache_);
    SelectionMaskAsDofMask = other->SelectionMaskAsDofMask;
    InvertSelectionMask = other->InvertSelectionMask;
}

void KVMainDialogModel::SetLensPresetName(const plat::Plist& name)
{
    // A value that is not a string clears the name; the previous one is not kept.
    lensPresetName_ = name.type() == plat::PlistType::String ? name : plat::Plist();
}

void KVMainDialogModel::SetPreviewImageDataRef(const plat::Plist& data)
{
    // As with the preset name, a value of the wrong type empties the field.
    previewImage_ = data.type() == plat::PlistType::Data ? data : plat::Plist();
}

bool KVMainDialogModel::SameLensSettings(const KVMainDialogModel* other) const
{
    using KVParameterUnits::FractionToPercent;
    return FractionToPercent(BlurAmount2) != FractionToPercent(other->BlurAmount2) ||
           BlurShape2 != other->BlurShape2 || BlurCurvature != other->BlurCurvature ||
           BlurRotation != other->BlurRotation || BlurOpticQuality != other->BlurOpticQuality ||
           HiliteEnabled != other->HiliteEnabled || HiliteBoost != other->HiliteBoost ||
           ImageAdjustmentsEnabled != other->ImageAdjustmentsEnabled ||
           ImageBrightness != other->ImageBrightness || ImageContrast != other->ImageContrast ||
           GrainNoiseEnabled != other->GrainNoiseEnabled ||
           FractionToPercent(GrainNoiseAmount) != FractionToPercent(other->GrainNoiseAmount) ||
           FractionToPercent(VignetteLightness) != FractionToPercent(other->VignetteLightness) ||
           FractionToPercent(VignetteMidpoint) != FractionToPercent(other->VignetteMidpoint) ||
           VignetteBlendMode != other->VignetteBlendMode ||
           VignetteFollowsFocusBug != other->VignetteFollowsFocusBug;
}

int KVMainDialogModel::GetSurroundingLayers(LumakPSImageCache*& above, LumakPSImageCache*& below)
{
    // Hands out the model's own pointers without adding a reference. The result is 0 even when
    // they are null, so a caller has to test the pointers.
    above = aboveImage_;
    below = belowImage_;
    return 0;
}

int KVMainDialogModel::GetFocusMaskCache(LumakPSImageCache*& out)
{
    // The same contract as GetSurroundingLayers: no added reference, and 0 even for a null image.
    out = focusMaskImage_;
    return 0;
}

int KVMainDialogModel::Init(int width, int height, int imageMode)
{
    // The base receives the size and mode before anything else is loaded.
    LumakModel::Init(width, height, imageMode);
    LoadPresets();
    ReadHandedOverCaches();
    // Starts as null so that a GetSelectionMask call that leaves it untouched counts as having no
    // mask. Its result code is not looked at; the pointer alone decides.
    LumakPSImageCache* mask = nullptr;
    GetSelectionMask(mask);
    m_hasSelectionMask = mask != nullptr;
    return 0;
}
