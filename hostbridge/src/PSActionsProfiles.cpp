/*
 * Lists the installed RGB display profiles by name and extracts the working colour profile from
 * the host's colour-settings file. The list comes from opening each file in the profile folders
 * with Little CMS. The working profile is found by turning the mode into a four-character tag,
 * looking that tag up in the table at the start of the file, and copying the block it points to.
 * Offsets and sizes from the file are checked before use, and a failed check yields an empty
 * profile.
 */
#include "hostbridge/PSActionsProfiles.h"

#include <lcms2.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "hostbridge/PSActionsShared.h"
#include "platform/BigEndian.h"
#include "platform/ReadWholeFile.h"
#include "platform/SpecialFolders.h"
#include "shared/LumakFileUtils.h"

namespace {

// ---- Installed profiles. ----

// The profile folders, the system's first; unset XDG_DATA_HOME means ~/.local/share.
std::vector<std::string> ProfileFolders()
{
    std::vector<std::string> folders{"/usr/share/color/icc"};
    std::string dataHome;
    if (plat::UserFolderPath(plat::kApplicationSupportFolder, dataHome))
        folders.push_back(dataHome + "/icc");
    if (const char* home = std::getenv("HOME"); home && *home)
        folders.push_back(std::string(home) + "/.color/icc");
    return folders;
}

// unique_ptr calls this only for a non-null pointer, so a failed open needs no close.
struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using ProfileHandle = std::unique_ptr<void, ProfileCloser>;

// The profile's description in UTF-8; empty when it has none.
std::string ProfileDescription(cmsHPROFILE profile)
{
    const cmsUInt32Number bytes = cmsGetProfileInfo(profile, cmsInfoDescription, "en", "US", nullptr, 0);
    if (bytes < sizeof(wchar_t))
        return {};
    // The size above is in bytes, not characters. The extra element stays zero and stops the loop
    // below even if no terminator was written: with a 4-byte wchar_t, 20 bytes give 6 elements.
    std::vector<wchar_t> wide(bytes / sizeof(wchar_t) + 1, L'\0');
    cmsGetProfileInfo(profile, cmsInfoDescription, "en", "US", wide.data(), bytes);
    std::vector<uint16_t> units;
    for (const wchar_t* c = wide.data(); *c != L'\0'; ++c) {
        const auto codePoint = static_cast<uint32_t>(*c);
        // Code points above 0xFFFF become a surrogate pair: 0x1F600 minus 0x10000 is 0xF600, which
        // gives 0xD83D and 0xDE00. Values over 0x10FFFF are dropped.
        if (codePoint >= 0x10000 && codePoint <= 0x10FFFF) {
            units.push_back(static_cast<uint16_t>(0xD800 + ((codePoint - 0x10000) >> 10)));
            units.push_back(static_cast<uint16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
        } else if (codePoint < 0x10000) {
            units.push_back(static_cast<uint16_t>(codePoint));
        }
    }
    std::string name;
    UTF16to8(name, units.data(), units.size());
    return name;
}

// The name under which an RGB display profile is listed; nothing for any other file.
std::optional<std::string> DisplayProfileName(const std::string& path)
{
    const ProfileHandle profile(cmsOpenProfileFromFile(path.c_str(), "r"));
    if (!profile || cmsGetDeviceClass(profile.get()) != cmsSigDisplayClass ||
        cmsGetColorSpace(profile.get()) != cmsSigRgbData)
        return std::nullopt;
    std::string name = ProfileDescription(profile.get());
    if (name.empty())
        GetFileNameFromFullPath(path, name);
    return name;
}

// ---- The host's colour-settings file. ----

constexpr size_t kMaxSettingsFileBytes = 64u << 20;
// The last word compared with a tag; its block offset would then be the next word, at 1024.
constexpr size_t kLastTableWordOffset = 1020;
// A profile is at least its header.
constexpr int32_t kICCHeaderBytes = 128;

std::optional<uint32_t> TagOfMode(int mode)
{
    switch (mode) {
    case 3:
    case 11:
    case 16:
        return PIFourCC("wRGB");
    case 1:
    case 10:
    case 17:
        return PIFourCC("wGry");
    case 4:
    case 13:
        return PIFourCC("wCMY");
    default:
        return std::nullopt;
    }
}

class SettingsBytes {
public:
    explicit SettingsBytes(std::string_view bytes) : bytes_(bytes) {}

    // The big-endian word at `offset` as a signed value; nothing past the end.
    std::optional<int32_t> Word(size_t offset) const
    {
        // Testing the offset first keeps the unsigned subtraction from wrapping. In 10 bytes,
        // offset 6 can be read and offset 7 cannot.
        if (offset > bytes_.size() || bytes_.size() - offset < 4)
            return std::nullopt;
        return static_cast<int32_t>(plat::ReadBigEndian32(Data(offset)));
    }
    size_t Size() const { return bytes_.size(); }
    const uint8_t* Data(size_t offset) const { return reinterpret_cast<const uint8_t*>(bytes_.data()) + offset; }

private:
    // A view, not a copy: the caller's bytes must outlive this object.
    std::string_view bytes_;
};

// The offset of the working profile's block; nothing when the tag is missing or its offset is
// out of range.
std::optional<size_t> ProfileBlockOffset(const SettingsBytes& file, uint32_t tag)
{
    const std::optional<int32_t> limit = file.Word(0);
    if (!limit)
        return std::nullopt;
    for (size_t offset = 4; offset <= kLastTableWordOffset; offset += 4) {
        const std::optional<int32_t> word = file.Word(offset);
        if (!word)
            return std::nullopt;
        if (static_cast<uint32_t>(*word) != tag)
            continue;
        const std::optional<int32_t> block = file.Word(offset + 4);
        // The block may not lie before its own table entry, nor at or past the limit held in the
        // file's first word. Words are signed, so one with its top bit set is negative and fails
        // the first test.
        if (!block || *block < static_cast<int32_t>(offset) || *block >= *limit)
            return std::nullopt;
        return static_cast<size_t>(*block);
    }
    return std::nullopt;
}

// A copy of the profile at `block`; empty when its size is below a profile header or runs past
// the file.
std::vector<uint8_t> ProfileAt(const SettingsBytes& file, size_t block)
{
    // The profile begins 8 bytes into the block. An ICC profile's first word is its own size, so
    // the copy starts at the size word too. Once Word has succeeded, file.Size() - start cannot
    // wrap: block 392 in a file of 1000 bytes leaves room for at most 600.
    const size_t start = block + 8;
    const std::optional<int32_t> size = file.Word(start);
    if (!size || *size < kICCHeaderBytes || static_cast<size_t>(*size) > file.Size() - start)
        return {};
    return std::vector<uint8_t>(file.Data(start), file.Data(start) + *size);
}

std::vector<uint8_t> ReadWorkingProfile(int mode)
{
    // Tested before any disk access, so a mode without a tag costs no file read.
    const std::optional<uint32_t> tag = TagOfMode(mode);
    if (!tag)
        return {};
    uint32_t hostVersion = 0;
    std::string path;
    if (GetHostVersion(hostVersion) != 0 || !GetPhotoshopSettingsFolder(static_cast<int>(hostVersion), path))
        return {};
    AppendPathComponent(path, "Color Settings.csf");
    std::string bytes;
    if (plat::ReadWholeFile(path, kMaxSettingsFileBytes, bytes) != plat::ReadFileStatus::Read)
        return {};
    return WorkingProfileFromColorSettings(bytes, mode);
}

} // namespace

std::vector<uint8_t> WorkingProfileFromColorSettings(std::string_view bytes, int mode)
{
    const std::optional<uint32_t> tag = TagOfMode(mode);
    if (!tag)
        return {};
    const SettingsBytes file(bytes);
    const std::optional<size_t> block = ProfileBlockOffset(file, *tag);
    return block ? ProfileAt(file, *block) : std::vector<uint8_t>{};
}

int32_t GetICCProfileList(std::list<std::string>& names)
{
    // Names are appended: what the list already holds stays, and a profile found in two folders is
    // listed twice.
    for (const std::string& folder : ProfileFolders()) {
        if ((FileExists(folder) & 16) == 0)
            continue;
        std::list<std::string> paths;
        GetFolderContentsFullPaths(folder, paths, true, nullptr);
        for (const std::string& path : paths)
            if (std::optional<std::string> name = DisplayProfileName(path))
                names.push_back(std::move(*name));
    }
    return 0;
}

unsigned char* GetWorkingICCProfile(int mode, unsigned long& size)
{
    size = 0;
    try {
        const std::vector<uint8_t> profile = ReadWorkingProfile(mode);
        if (profile.empty())
            return nullptr;
        // The caller owns this array and must release it with delete[].
        auto* data = new unsigned char[profile.size()];
        std::copy(profile.begin(), profile.end(), data);
        // Equals profile.size(), because ProfileAt copied exactly as many bytes as this word
        // states.
        size = plat::ReadBigEndian32(data);
        return data;
    } catch (...) {
        size = 0;
        return nullptr;
    }
}
