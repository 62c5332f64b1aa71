#pragma once
/* The host's colour services: converting one colour between colour spaces (and, in hosts that
 * have one, choosing a colour). */

#include "pluginapi/PITypes.h"

PI_EXTERN_C_BEGIN

enum {
    plugIncolorServicesChooseColor = 0,
    plugIncolorServicesConvertColor = 1
};

enum {
    plugIncolorServicesRGBSpace = 0,
    plugIncolorServicesHSBSpace = 1,
    plugIncolorServicesCMYKSpace = 2,
    plugIncolorServicesLabSpace = 3,
    plugIncolorServicesGraySpace = 4,
    plugIncolorServicesHSLSpace = 5
};

/* Components hold 8-bit values in their low bytes; CMYK 255 means no ink. */
typedef struct ColorServicesInfo {
    int16_t selector;
    int16_t sourceSpace;
    int16_t resultSpace;
    int16_t colorComponents[4];
} ColorServicesInfo;

typedef OSErr (*ColorServicesProc)(ColorServicesInfo* info);

PI_EXTERN_C_END

PI_ASSERT_OFFSET(ColorServicesInfo, selector, 0);
PI_ASSERT_OFFSET(ColorServicesInfo, sourceSpace, 2);
PI_ASSERT_OFFSET(ColorServicesInfo, resultSpace, 4);
PI_ASSERT_OFFSET(ColorServicesInfo, colorComponents, 6);
PI_ASSERT_SIZE(ColorServicesInfo, 14);
