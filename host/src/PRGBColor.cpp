/*
 * Converts a colour by swapping the bytes of its three components.
 */
#include "host/PRGBColor.h"

#include "shared/LumakUtils.h"

PRGBColor::operator PIRGBColor() const
{
    return {LumakUtils::byteSwap(red), LumakUtils::byteSwap(green), LumakUtils::byteSwap(blue)};
}
