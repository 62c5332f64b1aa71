#pragma once
// Every parameter of the effect for one filter run: up to six focus bugs (the zones kept sharp),
// the box-plus-radial and lens blurs, the iris, vignette, highlights, brightness and contrast,
// grain and the use of the host's selection; around them the factory defaults, the focus-bug list,
// one undo history of model snapshots, the effect images the compositor draws from, the preset
// library and the three stored forms of the parameters (preset files, preferences, recorded
// actions).
//
// Values read from any stored form are untrusted: every reader ends with ClampToAllowedRanges(),
// so a model never holds a value the dialog could not have set.
//
// Main thread only; the lens-blur workers read the fields under the lens blur's lock.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "engine/KVPreviewImageSource.h"
#include "hostbridge/LumakModel.h"
#include "platform/PropertyList.h"
#include "shared/LumakGeometry.h"

class LumakImageTile;
class LumakPSImageCache;

class KVMainDialogModel : public LumakModel {
public:
    static constexpr int kMaxFocusBugs = 6;
    static constexpr const char* kFocusBugFormat = "FocusBug %d";
    static constexpr int kMaxUndoModels = 10;
    static constexpr int kBrushStops = 37;
    // Every key of a preset file and of the preferences is this prefix and the parameter name.
    static constexpr std::string_view kKeyPrefix = "KVMainDialogModel.";
    // The number of focus bugs, stored beside the bugs so that a state without any focus bug
    // comes back as such; a stored form without it reads as before (its bugs decide the count).
    static constexpr const char* kFocusBugCountKey = "KVMainDialogModel.FocusBugCount";

    // The ranges the dialog allows.
    static constexpr int kMinIrisBlades = 3;
    static constexpr int kMaxIrisBlades = 20;
    static constexpr int kMaxPercent = 100;          // curvature, optic quality, brightness, contrast
    static constexpr int kMaxRotationDegrees = 180;  // -180..180
    static constexpr int kMaxHiliteBoost = 1000;     // 0..1000 per cent
    static constexpr float kMinApertureSize = 0.01f; // width and height; 0 would make the mask NaN
    static constexpr float kMaxApertureSize = 2.0f;
    static constexpr float kMaxTilt = 100.0f;        // -100..100 per cent

    // `record` is the host's filter record of this run, or null for snapshots and temporary copies.
    explicit KVMainDialogModel(FilterRecord* record);
    ~KVMainDialogModel() override;

    using LumakModel::Copy;
    using LumakModel::Init;

    // Image pointers, handed-over addresses and the preview forgotten without releasing them,
    // then FactoryDefaults.
    void clearAll() override;
    // The base defaults, tool 4, view mode 0, the undo history emptied, one focus bug, then the
    // pane defaults.
    void FactoryDefaults() override;
    // The layers above and below handed over by the automation plug-in; 0.
    int GetSurroundingLayers(LumakPSImageCache*& above, LumakPSImageCache*& below) override;

    // The base Init, the preset tree, the handed-over caches of the filter's descriptor and the
    // host's selection; 0 (failures on the way are logged).
    virtual int Init(int width, int height, int imageMode);
    // Takes every parameter of `other` and shares its brush masks; the preview, the effect
    // images, the handed-over caches, the preset tree and the undo state stay.
    virtual void Copy(KVMainDialogModel* other);

    // --- Factory defaults ----------------------------------------------------------------------
    void SetBlurFactoryDefaults();
    void SetVignetteFactoryDefaults();
    void SetOptionsFactoryDefaults();
    void SetMaskBrushFactoryDefaults();
    // The focus-bug defaults of a slot (negative: the current bug), named after its 1-based number.
    void SetApertureFactoryDefaults(int slot);

    // Clamps every parameter into the range the dialog allows; a field that is not a finite
    // number takes its factory default.
    void ClampToAllowedRanges();

    // --- Focus-bug list ------------------------------------------------------------------------
    // A new bug behind the current one, which becomes current; its index, or -1 with six bugs.
    int InsertFocusBug();
    // Removes the current bug; the new current index, or -1 without a valid current bug.
    int DeleteFocusBug();
    // The centre of a slot (negative: the current bug) in image pixels.
    Vec2 GetFocusBugCenter(int slot) const;
    // Stores a centre given in image pixels; answers the slot used.
    int SetFocusBugCenter(Vec2 pixels, int slot);

    // --- Lens settings and preview -------------------------------------------------------------
    // Keeps a string (anything else clears the name).
    void SetLensPresetName(const plat::Plist& name);
    const plat::Plist& GetLensPresetName() const { return lensPresetName_; }
    // Keeps data (anything else clears the preview).
    void SetPreviewImageDataRef(const plat::Plist& data);
    const plat::Plist& GetPreviewImageDataRef() const { return previewImage_; }
    // True when ANY of the compared lens settings differs (false when all are equal).
    bool SameLensSettings(const KVMainDialogModel* other) const;

    // --- Brush-size control --------------------------------------------------------------------
    // The control stop (0..36) whose size range holds `size`; 0 when none does.
    static long MaskBrushSizeToControl(long size);
    // The largest size of a stop, the stop clamped to 0..36.
    static long ControlToMaskBrushSize(long stop);

    // --- Undo ----------------------------------------------------------------------------------
    void PushModel();
    bool Undo();
    bool Redo();
    bool UndoRedo();
    // The snapshot at `index` (0 the newest), or null.
    KVMainDialogModel* GetUndoRedoModel(int index) const;
    int GetUndoPosition() const { return undoPosition_; }
    int GetUndoModelCount() const { return static_cast<int>(undoModels_.size()); }

    // --- Effect images (owned by the model; handed out without a new reference) ----------------
    int GetBoxBlurredImage(LumakPSImageCache*& out);
    int GetRadialBlurredImage(LumakPSImageCache*& out);
    int ApplyBoxBlur();
    int ApplyRadialBlur();
    // The grain texture of the filter's bundle as a 256 × 256 RGBA tile.
    int GetGrainNoiseImage(LumakImageTile& tile);
    // The texture tiled over the scene, with the host image's transparency when it has one.
    int GetGrainNoiseImage(LumakPSImageCache*& out);
    int GetMaskBrushCache(LumakPSImageCache*& out);
    int GetAutoBrushCache(LumakPSImageCache*& out);
    // Copy on write before a stroke: the model's mask becomes a copy only it holds.
    int NewMaskBrushCache(LumakPSImageCache*& out);
    int NewAutoBrushCache(LumakPSImageCache*& out);
    // The focus mask handed over by the automation plug-in, or null; 0.
    int GetFocusMaskCache(LumakPSImageCache*& out);

    // --- Preset file format --------------------------------------------------------------------
    // The preset file of `model` (author and description left out when null; a preview made
    // from `preview` when it renders). 0, 1002 or 1001.
    int StoreToXMLPreset(std::string& bytes, const char* author, const char* description,
                         KVMainDialogModel* model, KVPreviewImageSource* preview);
    // Sets the fields of `model` from a preset file; in lens-only mode only the lens, vignette,
    // highlight, adjustment, grain and selection keys. 0; 'PARM' for bytes that are no preset
    // (nothing changed); 1001.
    int LoadFromXMLPreset(std::string_view bytes, KVMainDialogModel* model, bool lensOnly);
    // The 12 focus-bug keys of a slot (negative: the current bug) added to a dictionary.
    void StoreFocusBugToDictinary(plat::Plist& dict, int slot) const;
    // One dictionary per slot from `firstSlot` to the last bug.
    plat::Plist CreateFocusBugArray(int firstSlot) const;
    // The focus-bug keys of a dictionary into a slot (negative: the current bug); a missing or
    // mistyped key leaves its field.
    void LoadFocusBugFromDictionary(const plat::Plist& dict, int slot);
    // The dictionaries of an array into consecutive slots from `firstSlot`, each slot reset
    // first, at most up to the sixth bug; the bug count follows. Not an array: nothing.
    void LoadFocusBugsFromArray(const plat::Plist& array, int firstSlot);
    // A number into `out` (an integer is converted): 0; 'PARM' for null or a non-number; 1002 for
    // a value that is not finite or beyond a float. Each failure logged; `out` written on success
    // only.
    static int CFNumberToFloat(const plat::Plist& value, float* out);
    // An integer, or a real with a whole value within the int range, into `out` (a 64-bit integer
    // gives its low 32 bits): 0; 'PARM' for null, a non-number or any other real. Logged; `out`
    // written on success only.
    static int CFNumberToInt32(const plat::Plist& value, int* out);

    // --- Preset library ------------------------------------------------------------------------
    void LoadPresets();
    plat::Plist GetPresetCategories() const;
    bool CategoryExists(const plat::Plist& name) const;
    plat::Plist CreateCategory(const plat::Plist& name);
    int DeleteCategory(const plat::Plist& category);
    bool PresetExists(const plat::Plist& category, const char* name) const;
    int LoadPreset(const std::string& path, bool flag);
    int LoadPreset(const plat::Plist& category, const char* name);
    int LoadLensPreset(const std::string& name);
    int SavePreset(const plat::Plist& category, const char* name, const char* author,
                   const char* description, KVPreviewImageSource* preview, const char* importPath);
    int RenamePreset(const plat::Plist& category, const plat::Plist& oldName, const char* newName);
    int MovePreset(const plat::Plist& fromCategory, const plat::Plist& fromName,
                   const plat::Plist& toCategory, const char* toName, const char* author,
                   const char* description);
    int DeletePreset(const plat::Plist& category, const plat::Plist& name);
    int GetMetadata(const plat::Plist& category, const plat::Plist& name, plat::Plist* author,
                    plat::Plist* description, plat::Plist* preview) const;
    int CopyAuthorAndDescription(const plat::Plist& category, const plat::Plist& name,
                                 plat::Plist* author, plat::Plist* description) const;
    int CopyPreviewData(const plat::Plist& category, const plat::Plist& name,
                        plat::Plist* preview) const;
    static void ShowPresetsFolder();
    const plat::Plist& GetPresetTree() const { return presetTree_; }
    const std::string& GetPresetName() const { return presetName_; }

    // --- Last Used presets ---------------------------------------------------------------------
    int SaveLastUsedPreset(KVPreviewImageSource* preview);

    // --- Persistent values ---------------------------------------------------------------------
    int StorePersistentValues();
    int LoadPersistentValues();
    // The stored values that no preset holds (bug opacity and grid, brush, mask channel): a dialog
    // opened on a preset in a new process shows them as they were left.
    void LoadClassWideValues();

    // --- Recorded parameters -------------------------------------------------------------------
    int WriteDescriptorParameters();
    int ReadDescriptorParameters();

    // --- Preview image -------------------------------------------------------------------------
    // A JPEG of the current effect fitted into 256 × 256, or null.
    plat::Plist PreviewImageDataFromPreview(KVPreviewImageSource* preview);

    // --- Parameters ----------------------------------------------------------------------------
    int32_t focusBugCount = 0;
    int32_t currentFocusBug = 0;

    std::string ApertureName[kMaxFocusBugs];
    bool ApertureEnabled[kMaxFocusBugs] = {};
    int32_t ApertureShape[kMaxFocusBugs] = {}; // 0 round, 1 planar, negative inactive
    float ApertureFeather[kMaxFocusBugs] = {};
    float ApertureOpacity[kMaxFocusBugs] = {};
    float ApertureWidth[kMaxFocusBugs] = {};
    float ApertureHeight[kMaxFocusBugs] = {};
    float ApertureAngle[kMaxFocusBugs] = {}; // radians
    Vec2 ApertureTiltVector[kMaxFocusBugs] = {}; // per cent
    Vec2 FocusBugCenter[kMaxFocusBugs] = {};     // fractions of the image's width and height

    float BlurAmount = 0;
    float BlurMotionBlend = 0;
    float VignetteLightness = 0;
    float VignetteMidpoint = 0;
    int32_t VignetteBlendMode = 0; // 0 normal layer, 1 overlay
    bool VignetteFollowsFocusBug = false;
    bool GrainNoiseEnabled = false;
    float GrainNoiseAmount = 0;
    int32_t BlurVersion = 0; // 1 box plus radial, 2 lens blur
    float BlurAmount2 = 0;
    int32_t BlurShape2 = 0;       // iris blades
    int32_t BlurCurvature = 0;    // per cent
    int32_t BlurRotation = 0;     // degrees
    int32_t BlurOpticQuality = 0; // per cent
    bool HiliteEnabled = false;
    int32_t HiliteBoost = 0; // per cent
    bool ImageAdjustmentsEnabled = false;
    int32_t ImageBrightness = 0;
    int32_t ImageContrast = 0;
    bool SelectionMaskAsDofMask = false;
    bool InvertSelectionMask = false;

    // --- Class-wide session values ---------------------------------------------------------------
    static inline bool m_bShowAperture = false;
    static inline bool m_bShowPreview = true;
    static inline float m_bugOpacity = 1.0f;
    static inline int32_t m_focusBugGridMode = 1;
    static inline bool m_bShowFocusBugInfo = true;
    static inline int32_t m_brushSize = 100;
    static inline int32_t m_brushOpacity = 40;
    static inline int32_t m_brushFeather = 50;
    static inline int32_t m_maskMode = 0;
    static inline bool m_brushOpacityPressure = false;
    static inline bool m_brushSizePressure = false;
    static inline bool m_hasSelectionMask = false;
    static inline Vec2 m_brushCenter = {0.5f, 0.5f};
    static inline bool m_saveMaskAsAlpha = false;
    static inline bool m_fboSupport = false;

private:
    // Every per-slot field of the source's slot `from` into slot `to`.
    void CopySlot(const KVMainDialogModel& source, int from, int to);
    int ResolveSlot(int slot) const;
    void SetFocusBugName(int slot, int number);
    void ReadHandedOverCaches();
    void ReleaseEffectImages();

    int MakeHostImageCopy(LumakPSImageCache*& image, LumakPSImageCache*& out);
    int MakeBrushMask(LumakPSImageCache*& mask, LumakPSImageCache*& out);
    int CopyBrushMask(LumakPSImageCache*& mask, LumakPSImageCache*& out);
    void CopyHostTransparency(LumakPSImageCache& grain);

    void LoadPresetGlobals(const plat::Plist& dict, bool lensOnly);
    void LoadPresetFocusBugs(const plat::Plist& dict);

    plat::Plist lensPresetName_;
    plat::Plist previewImage_;

    // Handed over by the automation plug-in; never owned.
    LumakPSImageCache* aboveImage_ = nullptr;
    LumakPSImageCache* belowImage_ = nullptr;
    LumakPSImageCache* focusMaskImage_ = nullptr;

    LumakPSImageCache* boxBlurredImage_ = nullptr;
    LumakPSImageCache* radialBlurredImage_ = nullptr;
    LumakPSImageCache* grainNoiseImage_ = nullptr;
    // Shared by reference with undo snapshots.
    LumakPSImageCache* maskBrushCache_ = nullptr;
    LumakPSImageCache* autoBrushCache_ = nullptr;

    plat::Plist presetTree_;
    std::string presetName_;

    int32_t undoPosition_ = 0;
    std::deque<std::unique_ptr<KVMainDialogModel>> undoModels_;
};
