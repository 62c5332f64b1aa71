/*
 * Wraps the host's action and string suites so that a request reads as a plain sequence of calls.
 * The PS helpers turn a non-zero host code or an unmet condition into a thrown PSActionsFailure,
 * so a failing step skips the ones after it. The operations in the second half run those helpers
 * inside PSActionsRun and hand its code to their callers. References, descriptors and strings sit
 * in scoped holders for the length of one request.
 */
#include "hostbridge/PSActionsShared.h"

#include "hostbridge/PSActionsRequests.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "platform/Alias.h"
#include "platform/FileRef.h"
#include "platform/UnicodeText.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "shared/LumakFileUtils.h"

namespace {

// Stands for failures that bring no host code: an unmet PSRequire, a path without a slash, or an
// exception of another type.
constexpr int32_t kOtherFailure = -1;
constexpr int32_t kNameNotAString = -148;

// Longer strings than this are no name, title or path: refused rather than allocated.
constexpr uint32_t kMaxStringUnits = 1u << 26;

[[noreturn]] void Fail(int32_t result)
{
    throw PSActionsFailure{result};
}

// The folder and the name of a path, split at its last '/'; a path right below the root keeps
// "/" as its folder.
struct PathParts {
    std::string folder;
    // Points into the path given to SplitPath, unlike the copied folder, so that text must outlive
    // the parts.
    std::string_view name;
};

PathParts SplitPath(std::string_view path)
{
    // "/a/b.psd" gives "/a" and "b.psd", "/b.psd" gives "/" and "b.psd", and "/a/" gives "/a" with
    // an empty name. A bare "b.psd" has no folder to resolve and fails.
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        Fail(kOtherFailure);
    return {std::string(slash == 0 ? "/" : path.substr(0, slash)), path.substr(slash + 1)};
}

void PutApplication(PIActionReference reference)
{
    PSPutTarget(reference, kClassApplication);
}

} // namespace

// ---- Conventions. ----

void PSCheck(OSErr result)
{
    if (result != 0)
        Fail(result);
}

void PSCheckAS(ASErr result)
{
    if (result != 0)
        Fail(result);
}

void PSRequire(bool ok)
{
    if (!ok)
        Fail(kOtherFailure);
}

int32_t psactions_detail::ResultOfCurrentException() noexcept
{
    try {
        // Rethrows the exception being handled to sort it by type, so this may only be called
        // while a catch block is active; with no exception in flight, the bare throw ends the
        // process.
        throw;
    } catch (const PSActionsFailure& failure) {
        return failure.result;
    } catch (...) {
        return kOtherFailure;
    }
}

PSAutoZString::~PSAutoZString()
{
    reset();
}

ASZString* PSAutoZString::receive()
{
    reset();
    // The suite is fetched before the slot is handed out, because reset releases a string only
    // through a suite already acquired.
    sASZString.Table();
    return &string_;
}

void PSAutoZString::reset() noexcept
{
    // This also runs from the destructor and may not throw, so it checks for the suite instead of
    // acquiring it. Clearing the pointer afterwards makes a second reset harmless.
    if (string_ && sASZString.IsAcquired())
        sASZString->Release(string_);
    string_ = nullptr;
}

void PSPutTarget(PIActionReference reference, DescriptorClassID classID)
{
    PSCheck(sPSActionReference->PutEnumerated(reference, classID, kEnumTypeOrdinal, kEnumTarget));
}

void PSPutPropertyElement(PIActionReference reference, DescriptorKeyID key)
{
    PSCheck(sPSActionReference->PutProperty(reference, kClassProperty, key));
}

void PSPutLayer(PIActionReference reference, int32_t layer)
{
    // -1 gives the target layer, 0 and 1 the background layer, and 2 or more the layer with that
    // identifier. The cast to unsigned happens only where the value is above 1.
    if (layer < 0)
        PSPutTargetLayer(reference);
    else if (layer > 1)
        PSCheck(sPSActionReference->PutIdentifier(reference, kClassLayer, static_cast<uint32_t>(layer)));
    else
        PSCheck(sPSActionReference->PutProperty(reference, kClassLayer, kKeyBackground));
}

void PSPutTargetLayer(PIActionReference reference)
{
    PSPutTarget(reference, kClassLayer);
}

void PSPutInteger(PIActionDescriptor descriptor, DescriptorKeyID key, int32_t value)
{
    PSCheck(sPSActionDescriptor->PutInteger(descriptor, key, value));
}

void PSPutUnitFloat(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorUnitID unit, double value)
{
    PSCheck(sPSActionDescriptor->PutUnitFloat(descriptor, key, unit, value));
}

void PSPutBoolean(PIActionDescriptor descriptor, DescriptorKeyID key, bool value)
{
    PSCheck(sPSActionDescriptor->PutBoolean(descriptor, key, value ? 1 : 0));
}

void PSPutString(PIActionDescriptor descriptor, DescriptorKeyID key, const char* text)
{
    PSRequire(text != nullptr);
    PSCheck(sPSActionDescriptor->PutString(descriptor, key, text));
}

void PSPutEnumerated(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorEnumTypeID type,
                     DescriptorEnumID value)
{
    PSCheck(sPSActionDescriptor->PutEnumerated(descriptor, key, type, value));
}

void PSPutObject(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorClassID classID,
                 PIActionDescriptor object)
{
    PSCheck(sPSActionDescriptor->PutObject(descriptor, key, classID, object));
}

DescriptorTypeID PSStringID(const char* stringID)
{
    DescriptorTypeID typeID = 0;
    PSCheck(sPSActionControl->StringIDToTypeID(stringID, &typeID));
    return typeID;
}

void PSPlay(DescriptorEventID event, PIActionDescriptor descriptor)
{
    Auto_Desc result(false);
    PSCheck(sPSActionControl->Play(result.receive(), event, descriptor, plugInDialogSilent));
}

void PSGet(Auto_Desc& result, PIActionReference reference)
{
    PSCheck(sPSActionControl->Get(result.receive(), reference));
    // A call that succeeds but leaves no descriptor counts as a failure too, so callers can read
    // from the result without a null check.
    PSRequire(result.get() != nullptr);
}

int32_t PSGetInteger(PIActionDescriptor descriptor, DescriptorKeyID key)
{
    int32_t value = 0;
    PSCheck(sPSActionDescriptor->GetInteger(descriptor, key, &value));
    return value;
}

PIBoolean PSGetBoolean(PIActionDescriptor descriptor, DescriptorKeyID key)
{
    PIBoolean value = 0;
    PSCheck(sPSActionDescriptor->GetBoolean(descriptor, key, &value));
    return value;
}

bool PSHasKey(PIActionDescriptor descriptor, DescriptorKeyID key)
{
    PIBoolean has = 0;
    PSCheck(sPSActionDescriptor->HasKey(descriptor, key, &has));
    return has != 0;
}

// The buffer has room for the terminator whatever length the host reports, the copy is bounded,
// and a length of 0 (a text the host cannot convert) reads as an empty string.
void PSGetUTF8String(PIActionDescriptor descriptor, DescriptorKeyID key, std::string& text)
{
    PSAutoZString string;
    PSCheck(sPSActionDescriptor->GetZString(descriptor, key, string.receive()));
    const uint32_t length = sASZString->LengthAsUnicodeCString(string.get());
    // Checked before the buffer is sized; it also keeps the length + 1 passed below from wrapping.
    PSRequire(length <= kMaxStringUnits);
    std::string utf8;
    if (length > 0) {
        std::vector<uint16_t> units(size_t{length} + 1, 0);
        PSCheckAS(sASZString->AsUnicodeCString(string.get(), units.data(), length + 1, true));
        UTF16to8(utf8, units.data(), units.size());
    }
    // Appends, and only after the host calls have succeeded, so a failure there leaves the
    // caller's text as it was.
    text += utf8;
}

// ---- The shared operations. ----

int32_t PutLayerID(PIActionReference reference, int32_t layer)
{
    return PSActionsRun([&] { PSPutLayer(reference, layer); });
}

int32_t PutUTF8String(PIActionDescriptor descriptor, DescriptorKeyID key, const char* text)
{
    return PSActionsRun([&] {
        PSRequire(text != nullptr);
        // One unit per byte is enough: UTF-8 sequences of one to three bytes become one unit, and
        // four bytes become two. The extra unit leaves room for a terminator and keeps the buffer
        // non-empty for an empty text.
        std::vector<uint16_t> units(std::strlen(text) + 1);
        const size_t count = UTF8to16(units.data(), text);
        PSAutoZString string;
        PSCheckAS(sASZString->MakeFromUnicode(units.data(), count, string.receive()));
        PSCheck(sPSActionDescriptor->PutZString(descriptor, key, string.get()));
    });
}

int32_t GetUTF8String(PIActionDescriptor descriptor, DescriptorKeyID key, std::string& text)
{
    return PSActionsRun([&] { PSGetUTF8String(descriptor, key, text); });
}

int32_t CreateAliasFromPath(const char* path, Handle& alias)
{
    return PSActionsRun([&] {
        PSRequire(path != nullptr);
        const PathParts parts = SplitPath(path);
        plat::FileRef folder;
        if (const int result = plat::FileRef::Make(parts.folder, folder); result != 0)
            Fail(result);
        std::u16string name;
        if (!plat::UTF8ToUTF16Strict(parts.name, name))
            Fail(kNameNotAString);
        Handle made = nullptr;
        const int result = plat::NewAliasMinimal(folder, name, made);
        // A missing file is accepted, so an alias can be made for a file yet to be written. Other
        // codes end the run before the caller's handle is touched.
        if (result != 0 && result != plat::kFileRefNoSuchFile)
            Fail(static_cast<OSErr>(result));
        alias = made;
    });
}

int32_t GetPathFromAlias(Handle alias, std::string& path)
{
    return PSActionsRun([&] {
        plat::FileRef file;
        if (const int result = plat::ResolveAlias(alias, file); result != 0)
            Fail(result);
        std::string resolved;
        if (const int result = FSRefToFilePath(file, resolved); result != 0)
            Fail(result);
        path = std::move(resolved);
    });
}

int32_t GetHostName(std::string& name)
{
    return PSActionsRun([&] {
        Auto_Desc result(false);
        PSGetProperty(result, kKeyHostName, PutApplication);
        PSGetUTF8String(result, kKeyHostName, name);
    });
}

bool isHostPhotoshopElements()
{
    std::string name;
    // The code is dropped: a failed read leaves the name empty, and the answer is then false.
    GetHostName(name);
    return name.find("Elements") != std::string::npos;
}

int32_t GetHostVersion(uint32_t& version)
{
    // Set outside the run, so a failure at any step leaves 0.
    version = 0;
    return PSActionsRun([&] {
        const DescriptorTypeID hostVersion = PSStringID("hostVersion");
        Auto_Desc result(false);
        PSGetProperty(result, hostVersion, PutApplication);
        Auto_Desc object;
        DescriptorClassID classID = 0;
        PSCheck(sPSActionDescriptor->GetObject(result, hostVersion, &classID, object.receive()));
        const auto major = static_cast<uint32_t>(PSGetInteger(object, kKeyVersionMajor));
        const auto minor = static_cast<uint32_t>(PSGetInteger(object, kKeyVersionMinor));
        const auto fix = static_cast<uint32_t>(PSGetInteger(object, kKeyVersionFix));
        // Version 13.1.2 gives 3328 + 16 + 2 = 3346, or 0xD12. Minor and fix have four bits each,
        // so the fields stay apart only while both are below 16.
        version = (major << 8) + (minor << 4) + fix;
    });
}

int32_t RunJavaScript(const char* path)
{
    return PSActionsRun([&] {
        Auto_Alias script;
        PSMakeAlias(script, path);
        Auto_Desc descriptor;
        PSCheck(sPSActionDescriptor->PutAlias(descriptor, kKeyScript, script.get()));
        PSPutString(descriptor, kKeyScriptMessage, "true");
        // Reached only when the alias and both keys are in place, since a failing step throws past
        // it.
        PSPlay(PSStringID("AdobeScriptAutomation Scripts"), descriptor);
    });
}
