// Writes the seed corpora of the fuzz targets with our own writers: fuzz_write_seeds <corpus dir>
// fills <corpus dir>/<target>/seed-*. Run once when a writer changes; the seeds are kept in git.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <unistd.h>
#include <string>
#include <utility>
#include <vector>

#include "RequestWire.h"
#include "host/ActionSuites.h"
#include "host/DescriptorHandle.h"
#include "conduit/KVArgList.h"
#include "conduit/KVLaunchProxy.h"
#include "conduit/KVPaletteModel.h"
#include "editor/EditorInstall.h"
#include "engine/KVMainDialogModel.h"
#include "platform/Alias.h"
#include "platform/BigEndian.h"
#include "platform/FileRef.h"
#include "platform/Handle.h"
#include "platform/ImageProperties.h"
#include "platform/PropertyList.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "support/ImageFixtures.h"

namespace {

namespace fs = std::filesystem;

// Creates the folder on demand and opens the file without append mode, so a second run replaces a
// seed instead of adding to it. The other two overloads end here.
void Save(const fs::path& folder, const std::string& name, const void* bytes, size_t size)
{
    fs::create_directories(folder);
    std::ofstream(folder / ("seed-" + name), std::ios::binary)
        .write(static_cast<const char*>(bytes), std::streamsize(size));
}

void Save(const fs::path& folder, const std::string& name, const std::vector<uint8_t>& bytes)
{
    Save(folder, name, bytes.data(), bytes.size());
}

// Writes size() bytes and no terminator, so a text with a zero byte inside it is saved whole.
void Save(const fs::path& folder, const std::string& name, const std::string& text)
{
    Save(folder, name, text.data(), text.size());
}

// Tries each of the four kinds in each of the four types, so at most sixteen files, with names
// such as seed-rgba16.png. The images are only 9 by 5, which keeps the seeds small.
void WriteImages(const fs::path& folder)
{
    struct Kind {
        const char* name;
        int mode;
        int depth;
        int channels;
    };
    const Kind kinds[] = {{"gray8", plat::kColourModeGray, 8, 1},
                          {"rgba16", plat::kColourModeRGB, 16, 4},
                          {"rgb8", plat::kColourModeRGB, 8, 3},
                          {"cmyk8", plat::kColourModeCMYK, 8, 4}};
    const std::pair<const char*, const char*> types[] = {{plat::kImageTypeJPEG, "jpg"},
                                                         {plat::kImageTypePNG, "png"},
                                                         {plat::kImageTypeTIFF, "tif"},
                                                         {plat::kImageTypeLayeredDocument, "psd"}};
    for (const auto& [type, extension] : types)
        for (const Kind& kind : kinds) {
            plat::RasterImage image = kvtest::PatternImage(kind.mode, kind.depth, kind.channels, 9, 5);
            // The fixture is an RGB profile, so gray and CMYK images are not given it.
            if (kind.mode == plat::kColourModeRGB)
                image.iccProfile = kvtest::RgbProfile();
            image.dpiX = image.dpiY = 300;
            std::vector<uint8_t> bytes;
            // Encoding throws for a kind the type cannot hold. Saving comes after it, so such a
            // pair leaves no file and the loop goes on with the next kind.
            try {
                bytes = kvtest::EncodeFixture(image, type, kvtest::SampleMetadata());
            } catch (...) {
                continue; // a mode the format does not hold
            }
            Save(folder, std::string(kind.name) + "." + extension, bytes);
        }
}

// Stores a fresh model with two settings changed as preset XML. The property-list, preset,
// preset-import and conduit-answer seeds all draw on it, so a change here alters each of those
// corpora.
std::string PresetOf(int bugs)
{
    KVMainDialogModel model(nullptr);
    model.BlurAmount2 = 0.4f;
    model.focusBugCount = bugs;
    std::string bytes;
    model.StoreToXMLPreset(bytes, "Seed", "A seed preset", &model, nullptr);
    return bytes;
}

void WritePropertyLists(const fs::path& folder)
{
    plat::Plist dict = plat::Plist::dictionary();
    // The string holds a two-byte UTF-8 letter, an ampersand and an opening angle bracket; XML
    // text must escape the last two.
    dict.set("Text", plat::Plist::string("caf\xC3\xA9 & <tags>"));
    dict.set("Integer", plat::Plist::integer(-42));
    dict.set("Real", plat::Plist::real(0.125));
    dict.set("Flag", plat::Plist::boolean(true));
    dict.set("Data", plat::Plist::data({0, 1, 2, 0xFF}));
    plat::Plist list = plat::Plist::array();
    list.append(plat::Plist::string("one"));
    // The copy is taken before "List" is set, so the nested dictionary holds the five entries
    // above and not the list it sits in.
    list.append(dict.deepCopy());
    dict.set("List", list);
    Save(folder, "mixed.plist", plat::WritePlistXml(dict));
    Save(folder, "preset.plist", PresetOf(2));
}

void WriteDescriptor(const fs::path& folder)
{
    const PSActionDescriptorProcs& procs = gPSActionDescriptorSuite;
    PIActionDescriptor inner = nullptr;
    procs.Make(&inner);
    procs.PutString(inner, kKeyName, "inner");
    // The length is passed because the data starts with a zero byte. It counts the three bytes
    // written out, not the terminator the literal adds.
    procs.PutData(inner, PIFourCC("Blob"), 3, "\0\1\2");
    PIActionDescriptor top = nullptr;
    procs.Make(&top);
    procs.PutInteger(top, kKeyAbove, -1);
    procs.PutFloat(top, kKeyAmount, -0.125);
    procs.PutUnitFloat(top, kKeyWidth, unitDistance, 720.5);
    procs.PutBoolean(top, kKeyVisible, 1);
    procs.PutString(top, kKeyPath, "file:///tmp/a%20preset.kvp");
    procs.PutEnumerated(top, kKeyMode, kEnumTypeMode, kEnumCMYKColor);
    procs.PutObject(top, kKeyTo, kClassRectangle, inner);
    PIDescriptorHandle handle = nullptr;
    procs.AsHandle(top, &handle);
    // The pointer is used only while the handle is locked, so the bytes are saved before the
    // unlock and the dispose.
    const auto* bytes = static_cast<const uint8_t*>(plat::LockHandle(handle));
    Save(folder, "descriptor", bytes, size_t(plat::HandleSize(handle)));
    plat::UnlockHandle(handle);
    plat::DisposeHandle(handle);
    // Putting inner into top does not hand it over: both descriptors are freed here, once the
    // flattened bytes are on disk.
    procs.Free(inner);
    procs.Free(top);
}

void WriteAliasAndPaths(const fs::path& folder)
{
    PIHandleRecord* alias = nullptr;
    plat::NewAliasMinimal(plat::FileRef("/tmp"), u"a preset \u00e9.kvp", alias);
    // Without an alias only the binary seed is left out; the three text seeds below are written
    // either way.
    if (alias) {
        const auto* bytes = static_cast<const uint8_t*>(plat::LockHandle(alias));
        Save(folder, "alias", bytes, size_t(plat::HandleSize(alias)));
        plat::UnlockHandle(alias);
        plat::DisposeHandle(alias);
    }
    // Three ways to name a file: a URL with an escaped space and an escaped two-byte letter, a URL
    // that names a host, and a plain path.
    Save(folder, "url", std::string("file:///tmp/a%20preset%C3%A9.kvp"));
    Save(folder, "host-url", std::string("file://localhost/tmp/b.kvp"));
    Save(folder, "path", std::string("/tmp/c.kvp"));
}

// A colour-settings file as the host lays it out: the limit, a table of tags each followed by
// the offset of its block, and the blocks, each a profile after eight bytes.
std::vector<uint8_t> ColorSettingsFile(const std::vector<std::pair<const char*, std::vector<uint8_t>>>& profiles)
{
    // Blocks start at this fixed offset from the start of the file. It covers the four-byte limit
    // and the table, so 1020 bytes remain for entries of eight bytes: 127 at most.
    constexpr size_t kTableBytes = 1024;
    std::vector<uint8_t> table;
    std::vector<uint8_t> blocks;
    for (const auto& [tag, profile] : profiles) {
        // Four characters are copied without a check, so a tag must have at least that many.
        table.insert(table.end(), tag, tag + 4);
        // Taken before the block is added, so the offset names the block's eight leading bytes,
        // not the profile. The first entry gets 1024, the second 1024 + 8 + the size of the first
        // profile.
        plat::AppendBigEndian32(table, uint32_t(kTableBytes + blocks.size()));
        blocks.insert(blocks.end(), 8, 0);
        blocks.insert(blocks.end(), profile.begin(), profile.end());
    }
    std::vector<uint8_t> bytes;
    // The limit equals the length of the finished file, so it can be written only after the loop
    // has gathered every block.
    plat::AppendBigEndian32(bytes, uint32_t(kTableBytes + blocks.size()));
    bytes.insert(bytes.end(), table.begin(), table.end());
    // Pads the limit and the table with zeros up to 1024 bytes, so that the blocks land where the
    // offsets say.
    bytes.resize(kTableBytes, 0);
    bytes.insert(bytes.end(), blocks.begin(), blocks.end());
    return bytes;
}

void WriteColorSettings(const fs::path& folder)
{
    // With two profiles the second table entry points past the first block, which the
    // single-profile file below does not exercise.
    Save(folder, "rgb-and-gray.csf",
         ColorSettingsFile({{"wGry", kvtest::GrayProfile()}, {"wRGB", kvtest::RgbProfile()}}));
    Save(folder, "linear-rgb.csf", ColorSettingsFile({{"wRGB", kvtest::LinearRgbProfile()}}));
}

// A frame as the request wire writes it, taken off a socket pair.
template <typename Message, typename Write>
std::vector<uint8_t> FrameOf(const Message& message, Write write)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
        return {};
    // The whole frame is written before anything is read, so it must fit the socket's buffer; the
    // limit ends two seconds from now.
    write(ends[1], message, {plat::wire::Clock::now() + std::chrono::seconds(2), -1});
    // Closing the writing end makes recv return 0 after the last byte. Left open, the blocking
    // loop below would wait for more and not end.
    close(ends[1]);
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    ssize_t count;
    while ((count = recv(ends[0], buffer, sizeof buffer, 0)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + count);
    close(ends[0]);
    return bytes;
}

// Requests and replies share one folder because the target reads each input both ways.
void WriteRequestFrames(const fs::path& folder)
{
    Save(folder, "activate", FrameOf(plat::WorkspaceRequest {"activate", ""}, plat::wire::WriteRequest));
    Save(folder, "javascript",
         FrameOf(plat::WorkspaceRequest {"javascript", "open(File('~/a%20photo.tif'));"}, plat::wire::WriteRequest));
    Save(folder, "reply-succeeded", FrameOf(plat::WorkspaceReply {true, "3"}, plat::wire::WriteReply));
    Save(folder, "reply-failed", FrameOf(plat::WorkspaceReply {false, "no such file"}, plat::wire::WriteReply));
}

// A space, a two-byte letter with an ampersand and apostrophes, and the home folder itself with
// nothing after it.
const char* const kSeedPaths[] = {"/tmp/a photo.tif", "/home/fuzz/Pictures/caf\xC3\xA9 & 'quotes'.psd",
                                  "/home/fuzz"};

// Under the home folder the file URL seeds are made for (the file URL target's default).
void WriteScriptsAndURLs(const fs::path& scripts, const fs::path& urls)
{
    const char* home = std::getenv("HOME");
    // Copied before setenv, which may make the pointer from getenv invalid.
    const std::string ownHome = home ? home : "";
    setenv("HOME", "/home/fuzz", 1);
    for (int editTarget : {0, 1, 2})
        Save(scripts, "open-" + std::to_string(editTarget),
             KVLaunchProxy::OpenDocumentScript("Editor", KVLaunchProxy::ImageURL(kSeedPaths[1]), editTarget, true));
    Save(scripts, "run-plugin", KVLaunchProxy::RunPluginScript("Editor"));
    for (size_t index = 0; index < std::size(kSeedPaths); ++index) {
        Save(urls, "url-" + std::to_string(index), KVLaunchProxy::ImageURL(kSeedPaths[index]));
        // The home folder and the path are joined by a zero byte, which the text overload of Save
        // keeps.
        Save(urls, "home-and-path-" + std::to_string(index),
             std::string("/home/fuzz") + '\0' + kSeedPaths[index]);
    }
    // Puts the caller's home folder back, so the seeds written after these do not use /home/fuzz.
    setenv("HOME", ownHome.c_str(), 1);
}

void WritePathsFiles(const fs::path& folder)
{
    for (int flavour : {1, 4})
        Save(folder, "flavour-" + std::to_string(flavour),
             kveditor::EditorInstall::PathsFileText(flavour, "/home/fuzz/Applications/Editor"));
}

// The conduit's answers as it writes them for the catalogue, in the folder given.
void WriteConduitAnswers(const fs::path& folder)
{
    fs::create_directories(folder);
    // The category and the preset carry characters that are special in XML, so the saved answers
    // have names to escape. The preset is on disk before either answer is written.
    const fs::path category = fs::path(KVPaletteModel::GetPresetBasePath()) / "R&D <tests>";
    fs::create_directories(category);
    Save(category, "\"quoted\" & 'apostrophe'.kvp", PresetOf(1));
    KVPaletteModel* model = KVPaletteModel::SharedInstance();
    for (const char* name : {"settings", "preset-list"}) {
        const std::string path = (folder / (std::string("seed-") + name)).string();
        // Both saves take no path of their own, so the output path is set anew before each of
        // them.
        KVArgList::SharedInstance()->SetXMLOutputPath(path.c_str());
        if (std::string_view(name) == "settings")
            model->SaveAsXMLFile();
        else
            model->SavePresetListToXMLFile();
    }
    // Drops both shared instances, and with them the output path set above.
    KVPaletteModel::Destroy();
    KVArgList::Destroy();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_write_seeds <corpus dir>\n");
        return 2;
    }
    const fs::path corpus = argv[1];
    // The same images seed both targets, the full decoder and the header reader.
    WriteImages(corpus / "image-file");
    WriteImages(corpus / "image-header");
    WritePropertyLists(corpus / "property-list");
    for (int bugs : {0, 1, 6})
        Save(corpus / "preset", "bugs-" + std::to_string(bugs) + ".kvp", PresetOf(bugs));
    WriteDescriptor(corpus / "descriptor-handle");
    Save(corpus / "color-profile", "srgb.icc", kvtest::RgbProfile());
    Save(corpus / "color-profile", "linear.icc", kvtest::LinearRgbProfile());
    Save(corpus / "color-profile", "gray.icc", kvtest::GrayProfile());
    WriteAliasAndPaths(corpus / "alias-and-path");
    WriteColorSettings(corpus / "color-settings");
    for (int bugs : {1, 6})
        Save(corpus / "preset-import", "bugs-" + std::to_string(bugs) + ".kvp", PresetOf(bugs));
    WriteRequestFrames(corpus / "request-wire");
    // One call fills two folders, because both sets of seeds need the changed HOME.
    WriteScriptsAndURLs(corpus / "script", corpus / "file-url");
    WritePathsFiles(corpus / "paths-file");
    WriteConduitAnswers(corpus / "conduit-answer");
    return 0;
}
