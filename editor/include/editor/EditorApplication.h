#pragma once
// The image editor's application: its documents and the answers to the events and queries that
// the host-scripting library plays. Events change the documents so that tests check outcomes;
// events and references it does not understand are answered with an error and noted.
//
// References it reads: layers by target ('Ordn' 'Trgt'), identifier, index (1 = bottom), name,
// the background property ('Lyr ' prop 'Bckg'), front ('Ordn' 'Frnt'); documents by target,
// identifier and index (1 = first opened); channels by index (1 = first component), name and
// composite; a leading 'Prpr' element names a property, whose Get answers that key alone.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/EditorDocument.h"
#include "editor/EditorAnswer.h"
#include "editor/StringIDMap.h"

namespace kveditor {

// What the editor answers for what it does not have or understand.
inline constexpr OSErr kEditorNoSuchObject = -1728;
inline constexpr OSErr kEditorEventNotHandled = -1708;
// What the host answers when an event needs a selection and there is none.
inline constexpr OSErr kEditorNoSelection = -25920;
// What a save answers when its file cannot be written.
inline constexpr OSErr kEditorWriteFailed = -36;

class EditorApplication {
public:
    explicit EditorApplication(StringIDMap& strings);

    std::string hostName = "Kestrovane Test Host";
    int32_t versionMajor = 12;
    int32_t versionMinor = 0;
    int32_t versionFix = 1;
    int32_t maxHistory = 20;
    bool nonLinearHistory = false;
    std::vector<EditorDocument> documents; // in the order opened
    int32_t targetDocument = 0;          // identifier; 0: none
    std::string clipboard;               // what was copied: "image"
    // How alias bytes turn into paths and back: the platform's alias records, of existing files
    // only. When unset, 'Opn ' and saving into a file are refused and documents have no 'FilR'.
    std::function<std::optional<std::string>(const std::vector<uint8_t>&)> aliasPath;
    // The same for the file a save writes, which may not exist yet; aliasPath when unset.
    std::function<std::optional<std::string>(const std::vector<uint8_t>&)> saveAliasPath;
    std::function<std::vector<uint8_t>(const std::string&)> pathAlias;
    // Events and references it could not answer, as texts (for failing tests' messages).
    std::vector<std::string> unhandled;

    // A new document made the target, with a background layer when asked.
    EditorDocument& AddDocument(const std::string& title, bool withBackground = true);
    // A new layer on top of the document's stack, made the target layer.
    EditorLayer& AddLayer(EditorDocument& document, const std::string& name,
                        EditorLayer::Kind kind = EditorLayer::Kind::Pixel);
    EditorDocument* TargetDocument();
    EditorDocument* FindDocument(int32_t id);

    // The objects a reference names, starting at element `at` (the elements after it are its
    // containers; without a document element the target document is meant). Null when none.
    EditorDocument* ResolveDocument(const PIActionReferenceRecord& reference, size_t at);
    EditorLayer* ResolveLayer(const PIActionReferenceRecord& reference, size_t at);
    // A channel's name ("Red", ..., an alpha channel's name, "Mask" for the target layer's mask);
    // nullopt when there is none.
    std::optional<std::string> ResolveChannel(const PIActionReferenceRecord& reference, size_t at);
    // The names of the target document's channels: the mode's components, then alpha channels.
    std::vector<std::string> ChannelNames(const EditorDocument& document) const;

    EditorAnswer Play(DescriptorEventID event, const ActionItemList* descriptor);
    EditorAnswer Get(const PIActionReferenceRecord& reference);

private:
    StringIDMap& strings_;
    int32_t nextDocumentID_ = 1;
    int32_t nextLayerID_ = 2;

    int32_t NewLayerID() { return nextLayerID_++; }
    int32_t NewDocumentID() { return nextDocumentID_++; }
    // The document named by the first 'Dcmn' element at or after `at`, else the target document.
    EditorDocument* ContainerDocument(const PIActionReferenceRecord& reference, size_t at);

    friend class EditorEvents;
    friend class EditorQueries;
};

} // namespace kveditor
