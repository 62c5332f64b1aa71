#pragma once
// The chooser of files to open, over a window. Main thread only.

#include <string>
#include <vector>

namespace ui {

class Window;

// Asks for existing files matching the name filter (as "Description (*.ext)"), starting in the
// home folder and titled as the window; the paths chosen, none when the user cancels. Headless
// nobody can answer: none.
std::vector<std::string> ChooseFilesToOpen(const Window& window, const std::string& nameFilter);

} // namespace ui
