/*
 * Tells whether a conduit application is running or processing an image, and saves and closes the
 * current document for it. Session state and the fallback path come from KVSessionPrefs. The
 * extension of the path picks the save format.
 */
#include "hostbridge/KVConduitUtils.h"

#include <algorithm>
#include <cstdint>

#include "hostbridge/PSActionsDocumentFiles.h"
#include "hostbridge/PSActionsDocuments.h"
#include "hostbridge/PSActionsImage.h"
#include "platform/PropertyList.h"
#include "platform/RunningApplications.h"
#include "shared/KVSessionPrefs.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

namespace {

constexpr unsigned kEmbedProfile = 1;
constexpr unsigned kKeepLayersAndProfile = 3;
constexpr unsigned kBestJpegQuality = 12;

int Logged(int code)
{
    if (code != 0)
        LUMAK_LOG_ERROR(code);
    return code;
}

// The last three characters, compared exactly: ".jpeg" and ".Tif" are no copies' extensions.
std::string Extension(const std::string& path)
{
    // A path under three characters yields an empty string, which matches no format and so ends in
    // the plain save.
    return path.size() >= 3 ? path.substr(path.size() - 3) : std::string();
}

int SaveByExtension(const std::string& path)
{
    const std::string extension = Extension(path);
    if (extension == "jpg" || extension == "JPG") {
        // Flattening comes first, and its failure returns before anything is written.
        if (const int flattened = Logged(FlattenImage()))
            return flattened;
        return Logged(SaveDocument(path.c_str(), kSaveFormatJPEG, kBestJpegQuality, kEmbedProfile));
    }
    if (extension == "psd" || extension == "PSD")
        return Logged(SaveDocument(path.c_str(), kSaveFormatLayered, 0, kKeepLayersAndProfile));
    if (extension == "tif" || extension == "TIF") {
        if (const int flattened = Logged(FlattenImage()))
            return flattened;
        return Logged(SaveDocument(path.c_str(), kSaveFormatTIFF, 0, kEmbedProfile));
    }
    // Any other extension saves the document as it is, without flattening or a new path.
    return Logged(SaveDocument());
}

} // namespace

bool KVConduitUtils::IsAnyConduitRunning()
{
    const auto running = plat::RunningApplications();
    return std::any_of(running.begin(), running.end(), [](const plat::RunningApplication& application) {
        return application.bundleIdentifier == KVSessionPrefs::kDomain;
    });
}

bool KVConduitUtils::IsConduitProcessingImage()
{
    // Stored state counts only while a conduit runs, since a preference can outlast the process
    // that wrote it.
    if (!IsAnyConduitRunning())
        return false;
    KVSessionPrefs session;
    int32_t state = -1;
    return session.getInt(KVSessionPrefs::kSessionState, state) == 0 && state == KVSessionPrefs::kStateProcessing;
}

int KVConduitUtils::GetSmartObjectFilePathFromConduit(std::string& path)
{
    try {
        KVSessionPrefs session;
        plat::Plist value;
        int result = session.getString(KVSessionPrefs::kSmartObjectFilePath, value);
        if (result == 0 && value.stringValue().empty())
            result = kLumakErrPrefsMissing;
        if (result != 0)
            return Logged(result);
        const std::string& text = value.stringValue();
        // The extra one is room for the terminating null: a path of exactly kPathCapacity
        // characters is refused, one shorter passes.
        if (text.size() + 1 > kPathCapacity)
            return Logged(kErrTooLong);
        path = text;
        return 0;
    } catch (...) {
        return Logged(kLumakErrParam);
    }
}

int KVConduitUtils::SaveDocumentForConduit()
{
    std::string path;
    // A document without a path of its own falls back to the smart object path from the
    // preferences.
    if (GetDocumentPath(path) != 0 || path.empty()) {
        if (const int missing = GetSmartObjectFilePathFromConduit(path))
            return missing;
    }
    if (const int saved = SaveByExtension(path))
        return saved;
    // Reached only after a successful save, so a failed one leaves the document open.
    CloseDocument();
    return 0;
}
