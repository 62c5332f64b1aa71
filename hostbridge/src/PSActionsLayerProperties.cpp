/*
 * Reads and writes the properties of layers, finds layers by name, index or identifier, and moves
 * or selects them. Getters ask the host for one property through GetPropertyAs, while most setters
 * build a descriptor around a layer reference and play an event. Functions that combine several
 * others wrap each call in PSCheckMember, so the first nonzero result ends the whole sequence
 * inside PSActionsRun. Many events act on or change the target layer, which is state shared with
 * the host, so the order of calls matters, most of all in InvertLayerTransparency.
 */
#include "hostbridge/PSActionsLayerProperties.h"

#include <string>

#include "hostbridge/PSActionsImage.h"
#include "hostbridge/PSActionsLayerCreation.h"
#include "hostbridge/PSActionsRequests.h"
#include "hostbridge/PSActionsShared.h"
#include "pluginapi/PIDescriptorCodes.h"

namespace {

// Opacity is read as an integer on this scale: 128 becomes 128 / 255, about 0.502. Writing does
// not use it, as SetLayerOpacity sends percent, so 0.5 goes out as 50.0.
constexpr double kHostOpacityScale = 255.0;

auto PutLayer(int layer)
{
    return [layer](PIActionReference reference) { PSPutLayer(reference, layer); };
}

auto PutLayerAtIndex(uint32_t index)
{
    return [index](PIActionReference reference) {
        PSCheck(sPSActionReference->PutIndex(reference, kClassLayer, index));
    };
}

// Reads the property `key` of the object `putContainer` names, as `read(result, key)` gives it.
template <typename PutContainer, typename Read>
auto GetPropertyAs(DescriptorKeyID key, PutContainer&& putContainer, Read&& read)
{
    // The value is read while `result` still lives, so `read` must not return anything that points
    // into the descriptor. The return value has no room for an error code, so failures leave as
    // exceptions and callers must be inside PSActionsRun.
    Auto_Desc result(false);
    PSGetProperty(result, key, putContainer);
    return read(result.get(), key);
}

PIBoolean GetLayerBoolean(DescriptorKeyID key, int layer)
{
    return GetPropertyAs(key, PutLayer(layer), PSGetBoolean);
}

int32_t GetInteger(DescriptorKeyID key, auto&& putContainer)
{
    return GetPropertyAs(key, putContainer, PSGetInteger);
}

// 'setd' of the layer with 'T   ' = a layer object whose items `fill(object)` puts.
template <typename Fill>
int32_t SetLayerObject(int layer, Fill&& fill)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PSPutReferenceKey(descriptor, kKeyNull, PutLayer(layer));
        Auto_Desc object;
        fill(object.get());
        PSPutObject(descriptor, kKeyTo, kClassLayer, object);
        PSPlay(kEventSet, descriptor);
    });
}

} // namespace

int32_t GetLayerVisible(unsigned char& visible, int layer)
{
    return PSActionsRun([&] { visible = GetLayerBoolean(kKeyVisible, layer); });
}

int32_t GetLayerIsBackground(unsigned char& background, int layer)
{
    return PSActionsRun([&] { background = GetLayerBoolean(kKeyBackground, layer); });
}

int32_t GetLayerOpacity(double& opacity, int layer)
{
    return PSActionsRun([&] { opacity = GetInteger(kKeyOpacity, PutLayer(layer)) / kHostOpacityScale; });
}

int32_t GetLayerIsGroup(unsigned char& isGroup, int layer)
{
    isGroup = 0;
    return PSActionsRun([&] {
        const DescriptorKeyID section = PSStringID("layerSection");
        const DescriptorEnumID start = PSStringID("layerSectionStart");
        const DescriptorEnumID end = PSStringID("layerSectionEnd");
        const DescriptorEnumID value =
            GetPropertyAs(section, PutLayer(layer), [](PIActionDescriptor result, DescriptorKeyID key) {
                DescriptorEnumTypeID type = 0;
                DescriptorEnumID read = 0;
                PSCheck(sPSActionDescriptor->GetEnumerated(result, key, &type, &read));
                return read;
            });
        // Both section marks count as a group, the start and the end; any other value gives 0.
        isGroup = value == start || value == end ? 1 : 0;
    });
}

int32_t GetLayerTransparencyProtected(unsigned char& isProtected, int layer)
{
    return PSActionsRun([&] {
        // The background query writes straight into isProtected. When that is nonzero the answer
        // is already yes, and the transparency property is not read.
        PSCheckMember(GetLayerIsBackground(isProtected, layer));
        if (!isProtected)
            isProtected = GetLayerBoolean(kKeyPreserveTransparency, layer);
    });
}

int32_t GetLayerID(const char* name, int& id)
{
    return PSActionsRun([&] {
        PSRequire(name != nullptr);
        id = GetInteger(kKeyLayerID, [name](PIActionReference reference) {
            PSCheck(sPSActionReference->PutName(reference, kClassLayer, name));
        });
    });
}

int32_t GetLayerID(int index, int& id)
{
    return PSActionsRun([&] { id = GetInteger(kKeyLayerID, PutLayerAtIndex(static_cast<uint32_t>(index))); });
}

int32_t GetLayerCount(int& count)
{
    count = 0;
    return PSActionsRun([&] {
        count = GetInteger(kKeyNumberOfLayers, [](PIActionReference reference) {
            PSPutTarget(reference, kClassDocument);
        });
    });
}

int32_t GetTargetLayerID(int& id)
{
    id = 0;
    return PSActionsRun([&] { id = GetInteger(kKeyLayerID, PSPutTargetLayer); });
}

int32_t SetLayerOpacity(double opacity, int layer)
{
    return SetLayerObject(layer, [opacity](PIActionDescriptor object) {
        PSPutUnitFloat(object, kKeyOpacity, unitPercent, opacity * 100.0);
    });
}

int32_t SetLayerName(const char* name, int layer)
{
    return SetLayerObject(layer, [name](PIActionDescriptor object) {
        PSPutString(object, kKeyName, name);
    });
}

int32_t SetLayerVisible(unsigned char visible, int layer)
{
    return PSActionsRun(
        [&] { PSPlayOnReference(visible ? kEventShow : kEventHide, PutLayer(layer)); });
}

int32_t SelectLayer(int layer, bool add)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PSPutReferenceKey(descriptor, kKeyNull, PutLayer(layer));
        const DescriptorKeyID modifier = PSStringID("selectionModifier");
        // Passing false takes the layer out of the selection; it does not make it the sole
        // selection. SelectSingleLayer, which sends no modifier, is for that.
        const DescriptorEnumID value = PSStringID(add ? "addToSelection" : "removeFromSelection");
        const DescriptorEnumTypeID type = PSStringID("selectionModifierType");
        PSPutEnumerated(descriptor, modifier, type, value);
        PSPlay(kEventSelect, descriptor);
    });
}

int32_t SetTargetLayerID(int layer, bool show)
{
    return PSActionsRun([&] {
        unsigned char visible = 1;
        // Read before the select event, so this is the state the caller left. It is read even when
        // `show` is false, so a failure here also prevents the selection.
        PSCheckMember(GetLayerVisible(visible, layer));
        Auto_Desc descriptor;
        PSPutReferenceKey(descriptor, kKeyNull, PutLayer(layer));
        PSPlay(kEventSelect, descriptor);
        if (show && !visible)
            PSPlay(kEventShow, descriptor);
    });
}

int32_t MoveLayerPosition(int layer, unsigned long index)
{
    return PSActionsRun([&] {
        PSCheckMember(SelectSingleLayer(layer));
        Auto_Desc descriptor;
        PSPutReferenceKey(descriptor, kKeyNull, PutLayer(layer));
        PSPutReferenceKey(descriptor, kKeyTo, PutLayerAtIndex(static_cast<uint32_t>(index)));
        PSPutBoolean(descriptor, kKeyAdjustments, false);
        PSPlay(kEventMove, descriptor);
    });
}

int32_t MoveLayer(int dx, int dy)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PSPutReferenceKey(descriptor, kKeyNull, PSPutTargetLayer);
        Auto_Desc offset;
        PSPutUnitFloat(offset, kKeyHorizontal, unitPixels, dx);
        PSPutUnitFloat(offset, kKeyVertical, unitPixels, dy);
        PSPutObject(descriptor, kKeyTo, kClassOffset, offset);
        PSPlay(kEventMove, descriptor);
    });
}

int32_t GetLayerIndex(int id, int& index)
{
    int count = 0;
    int32_t result = GetLayerCount(count);
    index = -1;
    // Positions 1 to count are tried first and 0 last: with a count of 3 the order is 1, 2, 3, 0.
    // Each step queries the host, and the first match ends the search.
    for (int i = 1; i <= count && result == 0; ++i) {
        int found = 0;
        result = GetLayerID(i, found);
        if (result == 0 && found == id) {
            index = i;
            return 0;
        }
    }
    int found = 0;
    result = GetLayerID(0, found);
    if (result == 0 && found == id)
        index = 0;
    // A return of 0 does not prove the layer was found: if the last query succeeds with another
    // identifier, index stays -1. Callers must test both.
    return result;
}

int32_t GetLayerIDs(std::list<int>& ids)
{
    ids.clear();
    int count = 0;
    int32_t result = GetLayerCount(count);
    // Identifiers come in index order from 1; index 0 is not asked for, unlike in GetLayerIndex. A
    // failed query stops the loop and leaves those already read in the list.
    for (int i = 1; i <= count && result == 0; ++i) {
        int id = 0;
        result = GetLayerID(i, id);
        if (result == 0)
            ids.push_back(id);
    }
    return result;
}

// The target layer is resolved to its identifier first: once the new layer exists it is the
// target, and deleting "the target" would delete it instead of the original.
int32_t InvertLayerTransparency(int layer)
{
    return PSActionsRun([&] {
        int original = layer;
        if (original < 0)
            PSCheckMember(GetTargetLayerID(original));
        // The name has to be read now, because the original is deleted before the new layer is
        // renamed.
        std::string name;
        PSCheckMember(GetLayerName(name, original));
        PSCheckMember(SelectSingleLayer(original));
        // The selection must come from the original while it is still the target; NewLayer below
        // changes the target.
        PSCheckMember(SelectLayerTransparency());
        PSCheckMember(InvertSelected());
        PSCheckMember(NewLayer(nullptr));
        int created = 0;
        PSCheckMember(GetTargetLayerID(created));
        PSCheckMember(FillWithBlack());
        PSCheckMember(Deselect());
        // The original goes only after the fill has succeeded, since PSCheckMember throws at the
        // first nonzero result. Steps already played are not undone here.
        PSCheckMember(DeleteLayer(original));
        PSCheckMember(SetLayerName(name.c_str(), created));
        PSCheckMember(SelectSingleLayer(created));
    });
}
