#pragma once
// What the skinned controls share: the state letter and image names of their pieces, and the
// three-slice bezel drawn from a left cap, a stretched middle and a right cap, and the skin's
// pictures as Qt images.

#include <string>

#include <QImage>
#include <QRectF>

class QPainter;

// The skin's picture of the name (ui/Skin.h); null when it has none. Converted once per source,
// since the skinned controls draw their pictures at every paint.
const QImage& KV2SkinImage(const std::string& name);

// "D" disabled, else "P" while pressed, else "N".
std::string KV2StateLetter(bool enabled, bool highlighted);
// "Checkbox" + "On"/"Off" + state letter + ".tiff".
std::string KV2CheckboxImageName(bool on, const std::string& letter);

struct KV2BezelImages {
    std::string left, fill, right;
};
// The three pieces of the "Button" or "PopUp" bezel in a state.
KV2BezelImages KV2BezelImageNames(const std::string& prefix, const std::string& letter);

// Where the pieces go in a cell (top-down coordinates): each piece's left edge, the middle's
// width, and the common lower edge. Half a cap's width stays free at each end.
struct KV2ThreeSlice {
    double leftX = 0, middleX = 0, middleWidth = 0, rightX = 0, bottom = 0;
};
KV2ThreeSlice KV2ThreeSliceLayout(const QRectF& cell, double leftWidth, double leftHeight, double rightWidth);

// Draws the bezel of the prefix's images in the cell; missing images draw nothing and count as 0.
void KV2DrawBezel(QPainter& painter, const QRectF& cell, const KV2BezelImages& images);
