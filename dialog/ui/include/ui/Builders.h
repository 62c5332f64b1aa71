#pragma once
// Window definitions: a builder function registered under a nib name fills a new window with its
// controls, bound by outlet name. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ui/Window.h"

namespace ui {

// Fills the window; false when the window cannot be made.
using Builder = std::function<bool(Window&)>;

// A later registration under the same name replaces the earlier one.
void RegisterBuilder(const std::string& nibName, Builder builder);
// A new window from the named builder; null for an unknown name, a failing builder or a name
// made to fail.
std::unique_ptr<Window> LoadNib(std::string_view nibName);
// Makes the named builder fail, for the paths of windows that cannot be loaded.
void SetBuilderFailsForTesting(const std::string& nibName, bool fails);

} // namespace ui
