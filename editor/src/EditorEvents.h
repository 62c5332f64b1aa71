#pragma once
// The editor's answers to Play: each event it knows changes the documents as the host
// would; an event or a reference it cannot follow is refused and noted in `unhandled`.
//
//   'slct'  layers (alone, or "selectionModifier" "addToSelection"/"removeFromSelection"),
//           documents, channels (by name, index, composite 'RGB ', the mask 'Msk '), snapshots
//           by name, history states by offset
//   'Mk  '  layers ('Usng' object's name), groups ("layerSection"), background from layer
//           ('BckL'), snapshots, documents and channels ('Nw  ' object), layer masks ('Nw  '
//           class 'Chnl' 'At  ' the mask; 'Usng' an enumeration or another layer's mask), vector
//           masks ('null' class 'Path')
//   'Dlt '  layers, channels (by index or name), layer and vector masks, snapshots, the current history state;
//           without a descriptor the selected pixels of the target layer
//   'Dplc'  layers (above, named 'Nm  ' or "<name> copy"), documents (with their selection), the
//           selection into a new alpha channel 'Nm  ' of the document 'T   ' (kEditorNoSelection
//           without one)
//   'setd'  the selection ('Chnl' prop 'fsel'; 'T   ' may name an alpha channel), layer properties ('Nm  ', 'Opct' percent,
//           'Vsbl'; a background made a layer), history preferences
//   'Shw ' 'Hd '  layers; 'move' layers to the front or an index, or by an offset
//   'Mrg2'  the selected layers (one: with the layer below) into the topmost of them
//   'MrgV'  the visible layers into one; with 'Dplc' stamped into the target layer instead
//   'FltI'  all layers into one background; "rasterizeLayer"; 'GrpL' (clipping mask)
//   'Cls '  the target document; 'Opn ' an alias (through aliasPath); 'save'; 'Invs'; 'copy';
//           'past'; 'CnvM' depth; 'CnvS' canvas; 'ImgS' image size; 'Cler' history;
//           "convertToProfile", "assignProfile"; filters, fills and transforms (noted in `edits`)

#include "editor/EditorApplication.h"

namespace kveditor {

class EditorEvents {
public:
    explicit EditorEvents(EditorApplication& app) : app_(app) {}
    EditorAnswer Play(DescriptorEventID event, const ActionItemList* descriptor);

private:
    OSErr Dispatch(DescriptorEventID event, const ActionItemList& items);
    OSErr Select(const ActionItemList& items);
    OSErr SelectLayer(EditorDocument& document, const EditorLayer& layer, const ActionItemList& items);
    OSErr Make(const ActionItemList& items);
    OSErr MakeLayer(const ActionItemList& items);
    OSErr MakeGroup(const ActionItemList& items);
    OSErr MakeMask(const ActionItemList& items);
    OSErr Delete(const ActionItemList& items, bool hasDescriptor);
    OSErr Duplicate(const ActionItemList& items);
    OSErr SaveSelection(const ActionItemList& items);
    OSErr Set(const ActionItemList& items);
    OSErr SetLayer(EditorLayer& layer, const ActionItemList& items);
    OSErr Show(const ActionItemList& items, bool visible);
    OSErr Move(const ActionItemList& items);
    OSErr MergeSelected();
    OSErr MergeVisible(const ActionItemList& items);
    OSErr Flatten();
    OSErr Close();
    OSErr Open(const ActionItemList& items);
    OSErr Save(const ActionItemList& items);
    OSErr Edit(DescriptorEventID event, const ActionItemList& items);
    void ApplyDocumentChange(EditorDocument& document, DescriptorEventID event, const ActionItemList& items);

    EditorDocument* Document() { return app_.TargetDocument(); }
    const PIActionReferenceRecord* Reference(const ActionItemList& items, DescriptorKeyID key) const;
    OSErr Refuse(const std::string& why);

    EditorApplication& app_;
};

} // namespace kveditor
