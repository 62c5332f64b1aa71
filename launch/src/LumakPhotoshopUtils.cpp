/*
 * Deals with the host application: identifies its process, hides and shows its windows, and reads
 * the preset path recorded in an action. Hiding notes the windows in sClosedHostNSWindows; showing
 * walks that list and empties it, so a second show does nothing. A recorded path goes from the
 * descriptor through GetPresetPath to PresetPathFromURLText, which takes plain paths and file
 * URLs. The answer keeps a path that is absent or unusable apart from one that is refused.
 */
#include "launch/LumakPhotoshopUtils.h"

#include <cstring>

#include "hostbridge/PIUSuites.h"
#include "platform/OpenWithDefaultApp.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "shared/LumakErrors.h"

std::list<plat::HostWindowID> LumakPhotoshopUtils::sClosedHostNSWindows;

int16_t LumakPhotoshopUtils::compareStrings(const unsigned char* a, const unsigned char* b)
{
    // ASCII has no diacritics to ignore.
    const int order = std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
    // strcmp may answer any int, and narrowing it directly could lose the order: 65536 would
    // become 0.
    return static_cast<int16_t>(order < 0 ? -1 : order > 0 ? 1 : 0);
}

int LumakPhotoshopUtils::getProcessName(unsigned char* signature, unsigned char* name)
{
    // Both outputs start with a length byte. `signature` needs room for five bytes; `name` may be
    // null and otherwise comes back empty.
    if (name)
        name[0] = 0;
    const std::optional<uint32_t> creator = plat::ProcessSignature();
    if (!creator) {
        signature[0] = 0;
        return 0;
    }
    signature[0] = 4;
    // The highest byte comes first, so 0x41424344 is written as A, B, C, D.
    for (int i = 0; i < 4; ++i)
        signature[1 + i] = static_cast<unsigned char>(*creator >> (24 - 8 * i));
    return 4;
}

int LumakPhotoshopUtils::getHostType()
{
    // A process without a signature counts as the standard host, since an empty optional equals no
    // value.
    return plat::ProcessSignature() == kLumakElementsSignature ? kLumakHostElements
                                                               : kLumakHostStandard;
}

void LumakPhotoshopUtils::showHideHostWindows(bool show, unsigned hostVersion)
{
    // The same test guards both directions, so a host whose windows are not hidden is not asked to
    // show them either.
    if (getHostType() == kLumakHostElements || hostVersion < kLumakHideWindowsMinHostVersion)
        return;
    plat::HostWindows& windows = plat::HostWindows::Shared();
    if (show)
        showHostWindows(windows);
    else
        hideHostWindows(windows);
}

void LumakPhotoshopUtils::hideHostWindows(plat::HostWindows& windows)
{
    plat::HostWindowID visibleMain = 0;
    // Copied, since ordering a window out may restack the list.
    const std::vector<plat::HostWindows::Window> ordered = windows.OrderedWindows();
    for (const plat::HostWindows::Window& window : ordered) {
        if (!window.visible)
            continue;
        if (window.id == windows.MainWindow()) {
            // Held back until the loop ends, so the main window goes out last and stands last in
            // the list.
            visibleMain = window.id;
            continue;
        }
        windows.OrderOut(window.id);
        // Put in front, so the list runs opposite to the order met: windows 1, 2, 3 with 2 as the
        // main window leave 3, 1, 2. Showing walks it from the start and so brings the main window
        // forward last.
        sClosedHostNSWindows.push_front(window.id);
    }
    windows.OrderOut(visibleMain);
    sClosedHostNSWindows.push_back(visibleMain);
}

void LumakPhotoshopUtils::showHostWindows(plat::HostWindows& windows)
{
    plat::HostWindowID newKey = 0;
    for (plat::HostWindowID id : sClosedHostNSWindows) {
        const plat::HostWindows::Window* window = windows.Find(id);
        // An id the host no longer knows, as after its window was closed, is skipped.
        if (!window)
            continue;
        // Read before OrderFront, which may restack the windows and leave `window` pointing at
        // something else.
        const bool normalLevel = window->level == plat::kNormalWindowLevel;
        windows.OrderFront(id);
        // The last window at normal level wins, so the main window becomes key if it is among
        // them; windows at other levels, such as floating panels, do not.
        if (normalLevel)
            newKey = id;
    }
    if (newKey)
        windows.MakeKeyAndOrderFront(newKey);
    sClosedHostNSWindows.clear();
}

namespace {

// The part after "file:", its authority removed; the text itself when it has no scheme.
bool StripFileScheme(std::string_view text, std::string_view& path)
{
    // A colon ends a scheme only when no slash comes before it: "/a:b" is a plain path, while
    // "http:x" has a scheme other than file and is refused.
    const size_t colon = text.find(':');
    const size_t slash = text.find('/');
    if (colon == std::string_view::npos || (slash != std::string_view::npos && slash < colon)) {
        path = text;
        return true;
    }
    if (text.substr(0, colon) != "file")
        return false;
    path = text.substr(colon + 1);
    if (path.substr(0, 2) == "//") {
        const size_t pathStart = path.find('/', 2);
        const std::string_view host = path.substr(2, pathStart - 2);
        if (!host.empty() && host != "localhost")
            return false;
        path = pathStart == std::string_view::npos ? std::string_view() : path.substr(pathStart);
    }
    return true;
}

} // namespace

bool LumakPhotoshopUtils::PresetPathFromURLText(const std::string& text, std::string& path)
{
    std::string_view encoded;
    std::string decoded;
    if (!StripFileScheme(text, encoded) || !plat::PercentDecode(encoded, decoded))
        return false;
    // Tested after decoding, because "%00" turns into a NUL only then, and DoMainDialog passes the
    // path on as a C string, which would end there.
    if (decoded.empty() || decoded.size() >= kLumakMaxPresetPath ||
        decoded.find('\0') != std::string::npos)
        return false;
    // Appended rather than assigned, so callers pass an empty string; a refused text leaves it
    // unchanged.
    path += decoded;
    return true;
}

LumakRecordedPath LumakPhotoshopUtils::GetPresetPath(PIActionDescriptor descriptor, std::string& out)
{
    if (!descriptor)
        return LumakRecordedPath::None;
    try {
        PIBoolean hasKey = false;
        if (sPSActionDescriptor->HasKey(descriptor, kKeyPath, &hasKey) != 0 || !hasKey)
            return LumakRecordedPath::None;
        // One byte more than the longest text taken: a text that fills it was cut by the host.
        char text[kLumakMaxPresetPath + 1] = {};
        const OSErr read =
            sPSActionDescriptor->GetString(descriptor, kKeyPath, text, sizeof text);
        // Ends the text even if the host filled the whole buffer; its length is then
        // kLumakMaxPresetPath, which the next test refuses.
        text[sizeof text - 1] = 0;
        if (read != 0 || std::strlen(text) >= kLumakMaxPresetPath) {
            LumakErrors::LogEntry("The recorded preset path is refused: %s\n",
                                  read != 0 ? "it cannot be read"
                                            : "it is longer than 1023 bytes");
            return LumakRecordedPath::Refused;
        }
        // A text that was read whole but is no usable file path counts as none, so the launch goes
        // on without it.
        return PresetPathFromURLText(text, out) ? LumakRecordedPath::Found : LumakRecordedPath::None;
    } catch (...) {
        // The descriptor suite could not be had.
        return LumakRecordedPath::None;
    }
}

LumakRecordedPath LumakPhotoshopUtils::GetPresetPathFilter(FilterRecord* record, std::string& out)
{
    if (!record || !record->descriptorParameters || !record->descriptorParameters->descriptor)
        return LumakRecordedPath::None;
    try {
        PIActionDescriptor descriptor = nullptr;
        if (sPSActionDescriptor->HandleToDescriptor(record->descriptorParameters->descriptor,
                                                    &descriptor) != 0)
            return LumakRecordedPath::None;
        const LumakRecordedPath found = GetPresetPath(descriptor, out);
        // The descriptor made from the handle has to be freed here. GetPresetPath catches what its
        // suite calls throw, so this line is still reached after such a failure.
        sPSActionDescriptor->Free(descriptor);
        return found;
    } catch (...) {
        return LumakRecordedPath::None;
    }
}

LumakRecordedPath LumakPhotoshopUtils::GetPresetPathActionsPluginMessage(PSActionsPlugInMessage* message,
                                                                         std::string& out)
{
    if (!message || !message->actionParameters)
        return LumakRecordedPath::None;
    // This descriptor comes straight from the message instead of being made from a handle, so it
    // is not freed.
    return GetPresetPath(message->actionParameters->descriptor, out);
}
