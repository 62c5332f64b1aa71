/*
 * Opens an image that has been read as a new document in the host, with its pixels on the first
 * layer.
 */
#include "editor/EditorOpenImage.h"

#include <filesystem>

namespace kveditor {

EditorDocument& OpenImageDocument(EditorHost& host, const std::string& path, const EditorImage& image)
{
    EditorDocument& document = host.AddDocument(image.width, image.height);
    document.title = std::filesystem::path(path).filename().string();
    // lexically_normal removes "." and ".." from the text alone and follows no symbolic links.
    document.path = std::filesystem::absolute(path).lexically_normal().string();
    document.mode = image.mode;
    document.depth = image.depth;
    host.SetLayerPixels(document.layers.front().id, image.rgba, image.depth);
    host.SetDocumentFile(document.id, image);
    return document;
}

} // namespace kveditor
