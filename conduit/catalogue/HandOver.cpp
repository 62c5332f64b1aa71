/*
 * Works out which paths the conduit is given for an image and writes the copy when one is needed.
 * DecideHandOver only chooses paths, using EditCopyPath for a free name, and writes nothing.
 * WriteHandOverCopy comes after it, for a hand-over with a copyType, and must finish before the
 * conduit is given the copy's path.
 */
#include "HandOver.h"

#include <filesystem>
#include <memory>

#include "platform/ImageDestination.h"
#include "platform/ImageProperties.h"
#include "platform/ImageSource.h"

namespace kvcatalogue {

namespace {

// Bounds the search for a free name: "-Edit-999" is the last one tried.
constexpr int kMaxCopyNumber = 999;

// This and TypeOf must choose alike, or a copy's extension would not match its contents. Format 1
// is TIFF and other values mean the layered format.
const char* ExtensionOf(int fileFormat) { return fileFormat == 1 ? ".tif" : ".psd"; }
const char* TypeOf(int fileFormat) { return fileFormat == 1 ? plat::kImageTypeTIFF : plat::kImageTypeLayeredDocument; }

} // namespace

std::string EditCopyPath(const std::string& image, int fileFormat)
{
    const std::filesystem::path source(image);
    const std::filesystem::path folder = source.parent_path();
    // Only the last extension is dropped, so "a.b.jpg" leads to "a.b-Edit".
    const std::string stem = source.stem().string() + "-Edit";
    for (int number = 1; number <= kMaxCopyNumber; ++number) {
        const std::string name = stem + (number == 1 ? "" : "-" + std::to_string(number)) + ExtensionOf(fileFormat);
        const std::filesystem::path candidate = folder.empty() ? std::filesystem::path(name) : folder / name;
        std::error_code ignored;
        // symlink_status does not follow links, so a link whose target is gone still counts as a
        // taken name.
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, ignored)))
            return candidate.string();
    }
    return {};
}

std::optional<HandOver> DecideHandOver(const std::string& image, const HandOverSettings& settings,
                                       std::string& error)
{
    // The conduit runs elsewhere: it is handed absolute paths.
    std::error_code ignored;
    // The path is normalised as text only: "/p/x/../a.jpg" becomes "/p/a.jpg" without links being
    // resolved.
    const std::string absolute = std::filesystem::absolute(image, ignored).lexically_normal().string();
    HandOver handOver;
    handOver.imagePath = absolute;
    // Target 1 replaces the image path with the copy's. Target 2 keeps the original there and uses
    // the free name for the saved edit. Other targets hand over the file itself.
    if (settings.editTarget == 1 || settings.editTarget == 2) {
        const std::string copy = EditCopyPath(absolute, settings.fileFormat);
        if (copy.empty()) {
            error = "no free name for a copy beside \"" + absolute + "\"";
            return std::nullopt;
        }
        if (settings.editTarget == 1) {
            handOver.imagePath = copy;
            handOver.copyType = TypeOf(settings.fileFormat);
        } else {
            handOver.smartObjectPath = copy;
        }
    }
    return handOver;
}

// The pixels are read from image, the original, and written to the hand-over's imagePath, which
// names the copy once copyType is set.
bool WriteHandOverCopy(const std::string& image, const HandOver& handOver, std::string& error)
{
    std::string reason;
    const std::unique_ptr<plat::ImageSource> source = plat::ImageSource::CreateWithFile(image, &reason);
    if (!source) {
        // The library's reason may name the file already.
        error = reason.find(image) != std::string::npos ? reason : "cannot read \"" + image + "\": " + reason;
        return false;
    }
    // A source that was created can still report that it is unsupported, so this is asked before
    // anything is written.
    if (!source->UnsupportedReason().empty()) {
        error = "cannot read \"" + image + "\": " + source->UnsupportedReason();
        return false;
    }
    if (!plat::WriteImageFile(*source, handOver.imagePath, handOver.copyType, source->CopyProperties(0), &reason)) {
        error = "cannot write the copy \"" + handOver.imagePath + "\": " + reason;
        return false;
    }
    return true;
}

} // namespace kvcatalogue
