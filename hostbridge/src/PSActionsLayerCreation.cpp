/*
 * Builds action descriptors for layer events such as make, duplicate, delete, select, move and
 * merge, plays them in Photoshop, and reads a few layer and channel properties back. The work runs
 * in a lambda handed to PSActionsRun, whose int32_t result is what the caller gets. A descriptor
 * is filled key by key, with the object acted on usually under kKeyNull, and PSPlay comes last
 * because the event takes its arguments from the finished descriptor. The Put helpers each append
 * one kind of reference and are passed around as callables.
 */
#include "hostbridge/PSActionsLayerCreation.h"

#include "hostbridge/PSActionsRequests.h"
#include "hostbridge/PSActionsShared.h"
#include "pluginapi/PIDescriptorCodes.h"

namespace {

// A reference of one element: the class alone, for making a new object of it.
auto PutClass(DescriptorClassID classID)
{
    // The capture is by value because the returned lambda is called after this function has
    // returned, when the parameter no longer exists.
    return [classID](PIActionReference reference) {
        PSCheck(sPSActionReference->PutClass(reference, classID));
    };
}

auto PutLayer(int layer)
{
    return [layer](PIActionReference reference) { PSPutLayer(reference, layer); };
}

void PutBackground(PIActionReference reference)
{
    PSPutLayer(reference, 0);
}

// The property `key` of an object, read as a Unicode string and appended to `name`.
int32_t AppendStringProperty(std::string& name, DescriptorKeyID key, auto&& putContainer)
{
    return PSActionsRun([&] {
        Auto_Desc result(false);
        PSGetProperty(result, key, putContainer);
        PSGetUTF8String(result, key, name);
    });
}

} // namespace

int32_t NewLayer(const char* name)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PSPutReferenceKey(descriptor, kKeyNull, PutClass(kClassLayer));
        // Without a name the kKeyUsing object is left out altogether and the host names the layer
        // itself. A null pointer is therefore valid here, unlike in GroupLayers.
        if (name) {
            Auto_Desc layer;
            PSPutString(layer, kKeyName, name);
            PSPutObject(descriptor, kKeyUsing, kClassLayer, layer);
        }
        PSPlay(kEventMake, descriptor);
    });
}

int32_t DuplicateLayer(const char* name)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PSPutReferenceKey(descriptor, kKeyNull, PSPutTargetLayer);
        if (name)
            PSPutString(descriptor, kKeyName, name);
        PSPutInteger(descriptor, kKeyVersion, 2);
        PSPlay(kEventDuplicate, descriptor);
    });
}

int32_t DeleteLayer(int layer)
{
    return PSActionsRun([&] { PSPlayOnReference(kEventDelete, PutLayer(layer)); });
}

// Deletes whichever layer is the target when the event plays, so a caller that has since made or
// selected another layer loses that one. DeleteLayer takes an explicit layer instead.
int32_t DeleteCurrentLayer()
{
    return PSActionsRun([&] { PSPlayOnReference(kEventDelete, PSPutTargetLayer); });
}

int32_t SelectSingleLayer(int layer)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PSPutReferenceKey(descriptor, kKeyNull, PutLayer(layer));
        // Off, so that selecting a hidden layer does not also show it.
        PSPutBoolean(descriptor, kKeyMakeVisible, false);
        PSPlay(kEventSelect, descriptor);
    });
}

int32_t BringToFront(int layer)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PSPutReferenceKey(descriptor, kKeyNull, PutLayer(layer));
        PSPutReferenceKey(descriptor, kKeyTo, [](PIActionReference reference) {
            PSCheck(sPSActionReference->PutEnumerated(reference, kClassLayer, kEnumTypeOrdinal,
                                                      kEnumFront));
        });
        PSPlay(kEventMove, descriptor);
    });
}

int32_t StampVisible()
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        // With duplicate set, the merged pixels go to a layer of their own and the visible layers
        // stay as they are. Without it the event would merge those layers themselves.
        PSPutBoolean(descriptor, kKeyDuplicate, true);
        PSPutString(descriptor, kKeyName, "jfdljaf");
        PSPlay(kEventMergeVisible, descriptor);
    });
}

int32_t RasterizeLayer()
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PSPutReferenceKey(descriptor, kKeyNull, PSPutTargetLayer);
        PSPlay(PSStringID("rasterizeLayer"), descriptor);
    });
}

int32_t GroupLayers(const char* name)
{
    return PSActionsRun([&] {
        PSRequire(name != nullptr);
        const DescriptorClassID section = PSStringID("layerSection");
        Auto_Desc descriptor;
        PSPutReferenceKey(descriptor, kKeyNull, PutClass(section));
        // The group is made from the target layers, so the caller must have selected what belongs
        // in it beforehand.
        PSPutReferenceKey(descriptor, kKeyFrom, PSPutTargetLayer);
        Auto_Desc group;
        PSPutString(group, kKeyName, name);
        PSPutObject(descriptor, kKeyUsing, section, group);
        PSPlay(kEventMake, descriptor);
    });
}

int32_t BackgroundFromLayer()
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PSPutReferenceKey(descriptor, kKeyNull, PutClass(kClassBackgroundLayer));
        PSPutReferenceKey(descriptor, kKeyUsing, PSPutTargetLayer);
        PSPlay(kEventMake, descriptor);
    });
}

int32_t LayerFromBackground()
{
    return PSActionsRun([&] {
        Auto_Desc background(false);
        // The name is read before the set event, since afterwards there is no background layer
        // left to ask. It stays a ZString from the read to the write, without passing through a
        // char string.
        PSGetProperty(background, kKeyName, PutBackground);
        PSAutoZString name;
        PSCheck(sPSActionDescriptor->GetZString(background, kKeyName, name.receive()));
        Auto_Desc descriptor;
        PSPutReferenceKey(descriptor, kKeyNull, PutBackground);
        Auto_Desc layer;
        PSPutUnitFloat(layer, kKeyOpacity, unitPercent, 100.0);
        PSPutEnumerated(layer, kKeyMode, kEnumTypeBlendMode, kEnumNormal);
        PSCheck(sPSActionDescriptor->PutZString(layer, kKeyName, name.get()));
        PSPutObject(descriptor, kKeyTo, kClassLayer, layer);
        PSPlay(kEventSet, descriptor);
    });
}

int32_t IsSmartObject(bool& isSmartObject)
{
    return PSActionsRun([&] {
        const DescriptorKeyID smartObject = PSStringID("smartObject");
        Auto_Desc result(false);
        PSGetProperty(result, smartObject, PSPutTargetLayer);
        uint32_t count = 0;
        PSCheck(sPSActionDescriptor->GetCount(result, &count));
        bool found = false;
        // The key alone is not enough, its value must be an object. A smartObject key holding a
        // boolean gives false, and so does an empty result.
        for (uint32_t index = 0; index < count; ++index) {
            DescriptorKeyID key = 0;
            DescriptorTypeID type = 0;
            PSCheck(sPSActionDescriptor->GetKey(result, index, &key));
            PSCheck(sPSActionDescriptor->GetType(result, key, &type));
            found = found || (key == smartObject && type == typeObject);
        }
        // Assigned after the loop, so a failure part way leaves the caller's value as it was.
        isSmartObject = found;
    });
}

int32_t GetLayerName(std::string& name, int layer)
{
    return AppendStringProperty(name, kKeyName, PutLayer(layer));
}

int32_t GetChannelName(int index, std::string& name)
{
    return AppendStringProperty(name, kKeyChannelName, [index](PIActionReference reference) {
        PSCheck(sPSActionReference->PutIndex(reference, kClassChannel, static_cast<uint32_t>(index)));
    });
}
