/*
 * Keeps the palette's settings and writes the XML answers that go back to the catalogue. The
 * shared instance starts from the factory defaults, lays the stored preferences over them and then
 * builds the preset model. Load and Store walk the same two key tables, so a setting added there
 * is both read and written. The two XML writers take their output path from the shared argument
 * list, which must be filled first, and check free text before they build an answer.
 */
#include "conduit/KVPaletteModel.h"

#include <exception>
#include <new>
#include <string_view>

#include "KVPathsFile.h"
#include "KVXMLAnswer.h"
#include "conduit/KVArgList.h"
#include "engine/KVPresetFiles.h"
#include "shared/KVSessionPrefs.h"
#include "shared/LumakErrors.h"
#include "shared/LumakFileUtils.h"

namespace {

constexpr int kUnexpectedFailure = 1001;
constexpr int kNoArgumentList = 1016;
constexpr int kAnswerNotWritten = 1002;
constexpr const char* kDefaultPresetName = "Last Used 1";
// The flavours tried, newest first, when no stored choice could be loaded.
constexpr int kFlavorFallbackOrder[] = {4, 5, 2, 3, 1, 0};

KVPaletteModel* gInstance = nullptr;

// Brings stored numbers into 0 to 2: 7 becomes 2 and -3 becomes 0.
int ClampToThreeChoices(int value) { return value > 1 ? 2 : value == 1 ? 1 : 0; }
int ClampBitDepth(int value) { return value > 0 ? 1 : 0; }
// Keeps flavours within 0 to 5: 9 becomes 5, -1 becomes 0 and 4 stays 4.
int ClampFlavor(int value) { return value > 4 ? 5 : value < 1 ? 0 : value; }

// Ties a preference key to a model field. The rule is applied on loading only; Store writes the
// field as it stands.
struct IntKey {
    const char* name;
    int KVPaletteModel::*field;
    int (*loadRule)(int);
};

struct BoolKey {
    const char* name;
    bool KVPaletteModel::*field;
};

// Read and written in this order: the ints, then the bools.
constexpr IntKey kIntKeys[] = {
    {"EditTarget", &KVPaletteModel::EditTarget, ClampToThreeChoices},
    {"FileFormat", &KVPaletteModel::FileFormat, ClampToThreeChoices},
    {"ColorSpace", &KVPaletteModel::ColorSpace, ClampToThreeChoices},
    {"BitDepth", &KVPaletteModel::BitDepth, ClampBitDepth},
    {"EditWithApp", &KVPaletteModel::EditWithApp, ClampFlavor},
};
constexpr BoolKey kBoolKeys[] = {
    {"StackWithOriginal", &KVPaletteModel::StackWithOriginal},
    {"EditAsSmartObject", &KVPaletteModel::EditAsSmartObject},
};

std::string KeyOf(const char* name) { return std::string(KVSessionPrefs::kPaletteModelPrefix) + name; }

template <size_t N>
const char* NameOf(const char* const (&names)[N], int index)
{
    // An index outside the table gives an empty text, not a read past its end. In the seven-entry
    // application table 6 gives "Unknown" and 7 gives "".
    return index >= 0 && static_cast<size_t>(index) < N ? names[index] : "";
}

const char* TrueOrFalse(bool flag) { return flag ? "true" : "false"; }

// Refuses, logged, a value the answer could not carry.
bool CheckValue(const char* writer, const char* what, const std::string& value)
{
    std::string problem;
    if (KVXMLAnswer::CanHold(value, problem))
        return true;
    LUMAK_LOG_ERROR(kAnswerNotWritten);
    // The refused value goes through Printable because it may hold the very characters that XML
    // cannot carry.
    LumakErrors::LogEntry("%s> The %s \"%s\" cannot be written in XML: %s\n", writer, what,
                          KVXMLAnswer::Printable(value).c_str(), problem.c_str());
    return false;
}

// A tree name the preset-list answer can carry; any other is skipped, logged.
bool IsListableName(const plat::Plist& name, const char* kind, std::string& text)
{
    // The type is tested before the text is read, as a tree entry may lack a name or have one that
    // is not a string.
    if (name.type() != plat::PlistType::String) {
        LumakErrors::LogEntry("KVPaletteModel::SavePresetListToXMLFile> Skipped a %s without a name\n", kind);
        return false;
    }
    text = name.stringValue();
    std::string problem;
    if (KVXMLAnswer::CanHold(text, problem))
        return true;
    LumakErrors::LogEntry("KVPaletteModel::SavePresetListToXMLFile> Skipped the %s \"%s\": its name is %s\n", kind,
                          KVXMLAnswer::Printable(text).c_str(), problem.c_str());
    return false;
}

// A category whose name cannot be listed is dropped with all its presets, while a bad preset name
// costs only that preset. Names are tested before their opening tag is appended, so a skipped
// entry leaves no half-written element.
void AppendCategory(KVXMLAnswer& answer, const plat::Plist& category)
{
    // The tree's layout: a category is a dictionary with "name" and "children", a preset one
    // with "name" (its file name without the extension).
    std::string name;
    if (!IsListableName(category.get("name"), "category", name))
        return;
    answer.Append("   <Category name=\"");
    answer.AppendValue(name);
    answer.Append("\">\n");
    const plat::Plist presets = category.get("children");
    for (size_t index = 0; index < presets.count(); ++index) {
        std::string presetName;
        if (!IsListableName(presets.at(index).get("name"), "preset", presetName))
            continue;
        answer.Append("      <Preset name=\"");
        answer.AppendValue(presetName);
        answer.Append("\"></Preset>\n");
    }
    answer.Append("   </Category>\n");
}

} // namespace

KVPaletteModel* KVPaletteModel::SharedInstance()
{
    if (!gInstance) {
        // With nothrow a failed allocation of the object gives null, which callers test for.
        gInstance = new (std::nothrow) KVPaletteModel();
        if (gInstance)
            gInstance->Init();
    }
    return gInstance;
}

void KVPaletteModel::Destroy()
{
    delete gInstance;
    gInstance = nullptr;
}

KVPaletteModel::KVPaletteModel() { FactoryDefaults(); }

KVPaletteModel::~KVPaletteModel() = default;

void KVPaletteModel::Init()
{
    // Any failed key leads here, even when EditWithApp itself was read, and the first installed
    // flavour then replaces it. With 4 missing and 5 installed the choice is 5; with none
    // installed the value stays as it was.
    if (Load() != 0) {
        for (int flavour : kFlavorFallbackOrder) {
            if (PhotoshopFlavorExists(flavour)) {
                EditWithApp = flavour;
                break;
            }
        }
    }
    presetModel_ = std::make_unique<LKVPresetModel>();
}

// Stops at the first key that cannot be read and returns its code. Fields before it then hold
// stored values and those after it keep what they had. Exceptions end here as 1001.
int KVPaletteModel::Load()
{
    try {
        const KVSessionPrefs store;
        for (const IntKey& key : kIntKeys) {
            int32_t value = 0;
            if (const int result = store.getInt(KeyOf(key.name), value); result != 0) {
                LUMAK_LOG_ERROR(result);
                return result;
            }
            this->*key.field = key.loadRule(value);
        }
        for (const BoolKey& key : kBoolKeys) {
            bool value = false;
            if (const int result = store.getBool(KeyOf(key.name), value); result != 0) {
                LUMAK_LOG_ERROR(result);
                return result;
            }
            this->*key.field = value;
        }
        return 0;
    } catch (...) {
        LUMAK_LOG_ERROR(kUnexpectedFailure);
        return kUnexpectedFailure;
    }
}

// Stops at the first failure, so earlier keys may already have been put, and synchronize is
// reached only when all of them went through.
int KVPaletteModel::Store()
{
    try {
        KVSessionPrefs store;
        for (const IntKey& key : kIntKeys) {
            if (const int result = store.putInt(KeyOf(key.name), this->*key.field); result != 0) {
                LUMAK_LOG_ERROR(result);
                return result;
            }
        }
        for (const BoolKey& key : kBoolKeys) {
            if (const int result = store.putBool(KeyOf(key.name), this->*key.field); result != 0) {
                LUMAK_LOG_ERROR(result);
                return result;
            }
        }
        store.synchronize();
        return 0;
    } catch (...) {
        LUMAK_LOG_ERROR(kUnexpectedFailure);
        return kUnexpectedFailure;
    }
}

// In the terms of SaveAsXMLFile these numbers mean a copy with adjustments, PSD, AdobeRGB, 8 bits
// and PhotoshopCS5. The constructor runs this before Init, so a key that fails to load still has a
// usable value.
void KVPaletteModel::FactoryDefaults()
{
    EditTarget = 1;
    FileFormat = 0;
    ColorSpace = 0;
    BitDepth = 0;
    EditWithApp = 4;
    StackWithOriginal = true;
    UsePreset = true;
    ShowUI = false;
    EditAsSmartObject = false;
    presetPath_.clear();
    sessionID_.clear();
}

void KVPaletteModel::SetEditMode(int mode)
{
    EditTarget = mode;
    // Mode 2 has no format choice, so a TIFF setting left from mode 1 is put back to PSD. The
    // other modes keep the format.
    if (mode == 2)
        FileFormat = 0;
}

// Null is taken as an empty path, which SaveAsXMLFile later replaces with the default preset.
void KVPaletteModel::SetPreset(const char* path) { presetPath_ = path ? path : ""; }

void KVPaletteModel::SetSessionID(const char* id) { sessionID_ = id ? id : ""; }

bool KVPaletteModel::PhotoshopFlavorExists(int flavour) { return KVPathsFile::NamesInstalledApplication(flavour); }

std::string KVPaletteModel::GetDefaultPreset() { return GetLastUsedPresetPath(); }

std::string KVPaletteModel::GetPresetBasePath()
{
    std::string folder;
    GetPresetFolderPath(folder);
    return folder;
}

std::unique_ptr<LKVPresetDataSource> KVPaletteModel::NewPresetDataSource() const
{
    // Without a preset model the source gets an empty array, so the list shows no rows.
    return std::make_unique<LKVPresetDataSource>(presetModel_ ? presetModel_->Categories() : plat::Plist::array());
}

// Returns 0 or the code of the step that failed; a missing argument list gives 1016 and a value
// that XML cannot hold gives 1002. Such a value stops the method before WriteTo is called.
int KVPaletteModel::SaveAsXMLFile()
{
    static constexpr const char* kWriter = "KVPaletteModel::SaveAsXMLFile";
    static constexpr const char* kEditModes[] = {"EditOriginal", "EditCopyWithAdjustments", "EditAsSmartObject"};
    static constexpr const char* kColorSpaces[] = {"AdobeRGB", "ProPhotoRGB", "sRGB"};
    static constexpr const char* kBitDepths[] = {"8", "16"};
    static constexpr const char* kApplications[] = {"PhotoshopCS2", "PhotoshopCS3",    "PhotoshopCS4", "PhotoshopCS4_64",
                                                    "PhotoshopCS5", "PhotoshopCS5_64", "Unknown"};
    const KVArgList* arguments = KVArgList::SharedInstance();
    if (!arguments) {
        LUMAK_LOG_ERROR(kNoArgumentList);
        return kNoArgumentList;
    }
    const std::string defaultPreset = GetDefaultPreset();
    if (presetPath_.empty())
        presetPath_ = defaultPreset;
    // Only these three are free text; the values further down come from fixed tables or literals
    // and need no check.
    if (!CheckValue(kWriter, "preset path", presetPath_) || !CheckValue(kWriter, "default preset", defaultPreset) ||
        !CheckValue(kWriter, "session ID", sessionID_))
        return kAnswerNotWritten;

    KVXMLAnswer answer;
    answer.Append("<KestrovaneConduit>\n");
    answer.AppendElementLine("PresetKVN", presetPath_);
    answer.AppendElementLine("DefaultPresetKVN", defaultPreset);
    answer.AppendElementLine("SessionID", sessionID_);
    answer.AppendElementLine("EditMode", NameOf(kEditModes, EditTarget));
    // Only 1 means TIFF. A stored 2 passes the load rule and is written as PSD.
    answer.AppendElementLine("FileFormat", FileFormat == 1 ? "TIFF" : "PSD");
    answer.AppendElementLine("ColorSpace", NameOf(kColorSpaces, ColorSpace));
    answer.AppendElementLine("BitDepth", NameOf(kBitDepths, BitDepth));
    answer.AppendElementLine("EditWithApp", NameOf(kApplications, EditWithApp));
    answer.AppendElementLine("StackWithOriginal", TrueOrFalse(StackWithOriginal));
    answer.AppendElementLine("UsePreset", TrueOrFalse(UsePreset));
    answer.AppendElementLine("ShowUI", TrueOrFalse(ShowUI));
    answer.AppendElementLine("EditAsSmartObject", TrueOrFalse(EditAsSmartObject));
    answer.Append("</KestrovaneConduit>\n");
    return answer.WriteTo(arguments->XMLOutputPath(), kWriter);
}

// Writes the preset tree for the catalogue, with what it needs to turn a name into a path: base
// folder, separator and suffix. One bad name does not fail the list, but a bad base folder does,
// with 1002.
int KVPaletteModel::SavePresetListToXMLFile()
{
    static constexpr const char* kWriter = "KVPaletteModel::SavePresetListToXMLFile";
    const KVArgList* arguments = KVArgList::SharedInstance();
    if (!arguments) {
        LUMAK_LOG_ERROR(kNoArgumentList);
        return kNoArgumentList;
    }
    const std::string basePath = GetPresetBasePath();
    if (!CheckValue(kWriter, "preset folder", basePath))
        return kAnswerNotWritten;

    KVXMLAnswer answer;
    answer.Append("<KestrovanePresets basePath=\"");
    answer.AppendValue(basePath);
    answer.Append("\" defaultPreset=\"");
    answer.AppendValue(kDefaultPresetName);
    answer.Append("\" presetSuffix=\"");
    answer.AppendValue(kPresetExtension);
    answer.Append("\" presetSeparator=\"");
    answer.AppendValue(GetPathSeparator());
    answer.Append("\">\n");
    // With no preset model the answer is still written, as a root element without categories.
    if (presetModel_) {
        const plat::Plist categories = presetModel_->GetPresetCategories();
        for (size_t index = 0; index < categories.count(); ++index)
            AppendCategory(answer, categories.at(index));
    }
    answer.Append("</KestrovanePresets>\n");
    return answer.WriteTo(arguments->XMLOutputPath(), kWriter);
}
