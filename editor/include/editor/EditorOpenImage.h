#pragma once
// A file opened as the editor opens it: a new target document of the image's size, mode and depth,
// titled with the file's name and holding its path, whose background layer shows the pixels; the
// file's profile and metadata go into the document's saves. Main thread only.

#include <string>

#include "editor/EditorHost.h"

namespace kveditor {

EditorDocument& OpenImageDocument(EditorHost& host, const std::string& path, const EditorImage& image);

} // namespace kveditor
