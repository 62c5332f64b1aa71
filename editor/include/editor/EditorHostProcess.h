#pragma once
// What the host program tells its plug-ins about itself while it plays one of them: its
// application class, its signature ('8ELE' for an Elements host, else '8BIM') and the document's
// window among its windows, the main one. Undone when the object goes. Main thread only.

#include <optional>
#include <string>

#include "platform/HostApplication.h"

namespace kveditor {

class EditorHostProcess {
public:
    EditorHostProcess(const std::optional<std::string>& hostName, const std::string& applicationClass,
                      plat::HostWindowID documentWindow);
    ~EditorHostProcess();
    EditorHostProcess(const EditorHostProcess&) = delete;
    EditorHostProcess& operator=(const EditorHostProcess&) = delete;

private:
    plat::HostWindowID window_;
};

} // namespace kveditor
