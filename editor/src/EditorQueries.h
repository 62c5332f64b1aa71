#pragma once
// The editor's answers to Get: the whole object a reference names, or, when the
// reference leads with a 'Prpr' element, that property alone. A property the object does not
// have is answered with kEditorNoSuchObject, as is a reference to nothing.

#include "editor/EditorApplication.h"

namespace kveditor {

class EditorQueries {
public:
    explicit EditorQueries(EditorApplication& app) : app_(app) {}
    EditorAnswer Get(const PIActionReferenceRecord& reference);

private:
    std::optional<ActionItemList> ObjectAt(const PIActionReferenceRecord& reference, size_t at);
    ActionItemList ApplicationItems();
    ActionItemList DocumentItems(const EditorDocument& document);
    ActionItemList LayerItems(EditorDocument& document, const EditorLayer& layer);

    EditorApplication& app_;
};

} // namespace kveditor
