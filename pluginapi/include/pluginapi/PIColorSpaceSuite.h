#pragma once
/* Colour conversions of the host, here the conversion of colours to the monitor's RGB. */

#include "pluginapi/PIColorServices.h"
#include "pluginapi/PITypes.h"
#include "pluginapi/SPBasic.h"

#define kPSColorSpaceSuite "Photoshop ColorSpace Suite for Plug-ins"

PI_EXTERN_C_BEGIN

enum { kPSColorSpaceSuiteVersion1 = 1 };

/* One colour of 8-bit components; an RGB colour is {0, red, green, blue}. */
typedef uint8_t PIColor8[4];

/* Converts `count` colours of `colorSpace` (plugIncolorServicesRGBSpace ...) into monitor RGB,
 * {0, red, green, blue} each. */
typedef SPErr (*PIConvertToMonitorRGBProc)(int16_t colorSpace, const PIColor8* colors, PIColor8* rgb,
                                           uint32_t count);

typedef struct PSColorSpaceSuite1 {
    PIConvertToMonitorRGBProc ConvertToMonitorRGB;
} PSColorSpaceSuite1;

PI_EXTERN_C_END

PI_ASSERT_SIZE(PIColor8, 4);
PI_ASSERT_SIZE(PSColorSpaceSuite1, sizeof(void (*)(void)));
