#include "aperture/PropertySuite.h"

namespace {

constexpr OSErr kPropertyUnavailable = 1;

OSErr GetProperty(PIFourCharCode signature, PIFourCharCode key, int32_t, intptr_t* simpleProperty,
                  Handle*)
{
    if (signature != kPhotoshopSignature || key != propVersion || !simpleProperty)
        return kPropertyUnavailable;
    *simpleProperty = kHostVersionProperty;
    return 0;
}

OSErr SetProperty(PIFourCharCode, PIFourCharCode, int32_t, intptr_t, Handle)
{
    return kPropertyUnavailable;
}

} // namespace

const PSPropertySuite1 gPropertySuite = {GetProperty, SetProperty};
