/*
 * Gives the current process an editor's identity for as long as one object lives: the constructor
 * sets the process signature and the application class name and registers the document window as
 * the main one, and the destructor takes these back.
 */
#include "editor/EditorHostProcess.h"

#include "pluginapi/PITypes.h"

namespace kveditor {

namespace {

constexpr uint32_t kEditorSignature = PIFourCC("8BIM");
constexpr uint32_t kElementsSignature = PIFourCC("8ELE");

} // namespace

EditorHostProcess::EditorHostProcess(const std::optional<std::string>& hostName, const std::string& applicationClass,
                                     plat::HostWindowID documentWindow)
    : window_(documentWindow)
{
    // A host name containing "Elements", in exactly that case, selects 8ELE; any other name, or
    // none, selects 8BIM.
    const bool elements = hostName && hostName->find("Elements") != std::string::npos;
    plat::SetProcessSignature(elements ? kElementsSignature : kEditorSignature);
    plat::SetApplicationClassName(applicationClass);
    plat::HostWindows::Shared().Add({window_, true, plat::kNormalWindowLevel});
    plat::HostWindows::Shared().SetMainWindow(window_);
}

EditorHostProcess::~EditorHostProcess()
{
    plat::HostWindows::Shared().Remove(window_);
    plat::SetApplicationClassName("");
    plat::SetProcessSignature(std::nullopt);
}

} // namespace kveditor
