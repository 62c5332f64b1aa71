/*
 * Turns the four-letter spelling of Photoshop's action descriptor codes into numbers at compile
 * time. Code packs one literal into a uint32_t, and the constants are its results, grouped by the
 * part they play in a descriptor. They share no state and are fixed before the program starts, so
 * initialisers of static objects can use them too.
 */
#pragma once
// The four-character codes of the events, classes, keys and enumerations the editor
// understands.

#include "pluginapi/PIActions.h"

namespace kveditor::codes {

// A reference to an array of five admits only a literal of four characters plus its terminator:
// "T" or "Layer" would not compile. Shorter codes are padded with spaces, as in "T   ", and both
// the padding and the letter case are part of the value.
inline constexpr uint32_t Code(const char (&text)[5])
{
    return PI_FOURCC(text[0], text[1], text[2], text[3]);
}

// Classes
inline constexpr uint32_t kApplication = Code("capp");
inline constexpr uint32_t kDocument = Code("Dcmn");
inline constexpr uint32_t kLayer = Code("Lyr ");
inline constexpr uint32_t kChannel = Code("Chnl");
inline constexpr uint32_t kProperty = Code("Prpr");
inline constexpr uint32_t kBackgroundLayer = Code("BckL");
inline constexpr uint32_t kSnapshot = Code("SnpS");
inline constexpr uint32_t kHistoryState = Code("HstS");
inline constexpr uint32_t kPath = Code("Path");
inline constexpr uint32_t kRectangle = Code("Rctn");

// Keys
inline constexpr uint32_t kNull = Code("null");
inline constexpr uint32_t kTo = Code("T   ");
inline constexpr uint32_t kUsing = Code("Usng");
inline constexpr uint32_t kNew = Code("Nw  ");
inline constexpr uint32_t kAt = Code("At  ");
inline constexpr uint32_t kFrom = Code("From");
inline constexpr uint32_t kName = Code("Nm  ");
inline constexpr uint32_t kDuplicate = Code("Dplc");
inline constexpr uint32_t kOpacity = Code("Opct");
inline constexpr uint32_t kVisible = Code("Vsbl");
inline constexpr uint32_t kBackground = Code("Bckg");
inline constexpr uint32_t kLayerID = Code("LyrI");
inline constexpr uint32_t kLayerCount = Code("NmbL");
inline constexpr uint32_t kProtectTransparency = Code("PrsT");
inline constexpr uint32_t kUserMask = Code("UsrM");
inline constexpr uint32_t kSelection = Code("fsel");
inline constexpr uint32_t kTitle = Code("Ttl ");
inline constexpr uint32_t kDepth = Code("Dpth");
inline constexpr uint32_t kDirty = Code("IsDr");
inline constexpr uint32_t kFormat = Code("Fmt ");
inline constexpr uint32_t kDocumentID = Code("DocI");
inline constexpr uint32_t kDocumentCount = Code("NmbD");
inline constexpr uint32_t kFileReference = Code("FilR");
inline constexpr uint32_t kMode = Code("Md  ");
inline constexpr uint32_t kResolution = Code("Rslt");
inline constexpr uint32_t kWidth = Code("Wdth");
inline constexpr uint32_t kHeight = Code("Hght");
inline constexpr uint32_t kChannelCount = Code("NmbO");
inline constexpr uint32_t kChannelName = Code("ChnN");
inline constexpr uint32_t kHostName = Code("HstN");
// Names a property whose value is an object; kMaximumStates and kNonLinear are keys inside that
// object.
inline constexpr uint32_t kHistoryPreferences = Code("HstP");
inline constexpr uint32_t kMaximumStates = Code("MxmS");
inline constexpr uint32_t kNonLinear = Code("NnLn");
inline constexpr uint32_t kCurrentHistoryState = Code("CrnH");
inline constexpr uint32_t kHistoryStates = Code("HsSt");
inline constexpr uint32_t kIn = Code("In  ");
inline constexpr uint32_t kAs = Code("As  ");
inline constexpr uint32_t kJpegQuality = Code("EQlt");
inline constexpr uint32_t kLZWCompression = Code("LZWC");

// Enumerations
inline constexpr uint32_t kOrdinal = Code("Ordn");
inline constexpr uint32_t kTarget = Code("Trgt");
inline constexpr uint32_t kFront = Code("Frnt");
inline constexpr uint32_t kBack = Code("Bck ");
inline constexpr uint32_t kNone = Code("None");
inline constexpr uint32_t kAll = Code("Al  ");
inline constexpr uint32_t kMask = Code("Msk ");
inline constexpr uint32_t kTransparency = Code("Trsp");
inline constexpr uint32_t kRevealAll = Code("RvlA");
// A unit tags a floating-point value, which means nothing until the unit is checked: 50 with
// kUnitPercent is a half, while 72 with kUnitPoints is one inch, or 300 pixels at 300 pixels per
// inch.
inline constexpr uint32_t kUnitPercent = Code("#Prc");
inline constexpr uint32_t kUnitPoints = Code("#Rlt");
inline constexpr uint32_t kUnitPixels = Code("#Pxl");
inline constexpr uint32_t kUnitResolution = Code("#Rsl");

} // namespace kveditor::codes
