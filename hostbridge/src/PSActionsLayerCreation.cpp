#include "hostbridge/PSActionsLayerCreation.h"

#include "hostbridge/PSActionsRequests.h"
#include "hostbridge/PSActionsShared.h"

namespace {

constexpr DescriptorEventID kEventMake = PIFourCC("Mk  ");
constexpr DescriptorKeyID kKeyName = PIFourCC("Nm  ");
constexpr DescriptorKeyID kKeyUsing = PIFourCC("Usng");

// A reference of one element: the class alone, for making a new object of it.
auto PutClass(DescriptorClassID classID)
{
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
        PSPutReferenceKey(descriptor, kPSKeyNull, PutClass(kPSClassLayer));
        if (name) {
            Auto_Desc layer;
            PSPutString(layer, kKeyName, name);
            PSPutObject(descriptor, kKeyUsing, kPSClassLayer, layer);
        }
        PSPlay(kEventMake, descriptor);
    });
}

int32_t DuplicateLayer(const char* name)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PSPutReferenceKey(descriptor, kPSKeyNull, PSPutTargetLayer);
        if (name)
            PSPutString(descriptor, kKeyName, name);
        PSPutInteger(descriptor, PIFourCC("Vrsn"), 2);
        PSPlay(PIFourCC("Dplc"), descriptor);
    });
}

int32_t DeleteLayer(int layer)
{
    return PSActionsRun([&] { PSPlayOnReference(PIFourCC("Dlt "), PutLayer(layer)); });
}

int32_t DeleteCurrentLayer()
{
    return PSActionsRun([&] { PSPlayOnReference(PIFourCC("Dlt "), PSPutTargetLayer); });
}

int32_t SelectSingleLayer(int layer)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PSPutReferenceKey(descriptor, kPSKeyNull, PutLayer(layer));
        PSPutBoolean(descriptor, PIFourCC("MkVs"), false);
        PSPlay(PIFourCC("slct"), descriptor);
    });
}

int32_t BringToFront(int layer)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PSPutReferenceKey(descriptor, kPSKeyNull, PutLayer(layer));
        PSPutReferenceKey(descriptor, kPSKeyTo, [](PIActionReference reference) {
            PSCheck(sPSActionReference->PutEnumerated(reference, kPSClassLayer, kPSTypeOrdinal,
                                                      PIFourCC("Frnt")));
        });
        PSPlay(PIFourCC("move"), descriptor);
    });
}

int32_t StampVisible()
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PSPutBoolean(descriptor, PIFourCC("Dplc"), true);
        PSPutString(descriptor, kKeyName, "jfdljaf");
        PSPlay(PIFourCC("MrgV"), descriptor);
    });
}

int32_t RasterizeLayer()
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PSPutReferenceKey(descriptor, kPSKeyNull, PSPutTargetLayer);
        PSPlay(PSStringID("rasterizeLayer"), descriptor);
    });
}

int32_t GroupLayers(const char* name)
{
    return PSActionsRun([&] {
        PSRequire(name != nullptr);
        const DescriptorClassID section = PSStringID("layerSection");
        Auto_Desc descriptor;
        PSPutReferenceKey(descriptor, kPSKeyNull, PutClass(section));
        PSPutReferenceKey(descriptor, PIFourCC("From"), PSPutTargetLayer);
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
        PSPutReferenceKey(descriptor, kPSKeyNull, PutClass(PIFourCC("BckL")));
        PSPutReferenceKey(descriptor, kKeyUsing, PSPutTargetLayer);
        PSPlay(kEventMake, descriptor);
    });
}

int32_t LayerFromBackground()
{
    return PSActionsRun([&] {
        Auto_Desc background(false);
        PSGetProperty(background, kKeyName, PutBackground);
        PSAutoZString name;
        PSCheck(sPSActionDescriptor->GetZString(background, kKeyName, name.receive()));
        Auto_Desc descriptor;
        PSPutReferenceKey(descriptor, kPSKeyNull, PutBackground);
        Auto_Desc layer;
        PSPutUnitFloat(layer, PIFourCC("Opct"), unitPercent, 100.0);
        PSPutEnumerated(layer, PIFourCC("Md  "), PIFourCC("BlnM"), PIFourCC("Nrml"));
        PSCheck(sPSActionDescriptor->PutZString(layer, kKeyName, name.get()));
        PSPutObject(descriptor, kPSKeyTo, kPSClassLayer, layer);
        PSPlay(PIFourCC("setd"), descriptor);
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
        for (uint32_t index = 0; index < count; ++index) {
            DescriptorKeyID key = 0;
            DescriptorTypeID type = 0;
            PSCheck(sPSActionDescriptor->GetKey(result, index, &key));
            PSCheck(sPSActionDescriptor->GetType(result, key, &type));
            found = found || (key == smartObject && type == typeObject);
        }
        isSmartObject = found;
    });
}

int32_t GetLayerName(std::string& name, int layer)
{
    return AppendStringProperty(name, kKeyName, PutLayer(layer));
}

int32_t GetChannelName(int index, std::string& name)
{
    return AppendStringProperty(name, PIFourCC("ChnN"), [index](PIActionReference reference) {
        PSCheck(sPSActionReference->PutIndex(reference, kPSClassChannel, static_cast<uint32_t>(index)));
    });
}
