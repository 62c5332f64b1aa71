#pragma once
// A rectangular region of an image and the magnification at which it is seen. Scene units times
// the magnification give pixels; every pixel extent is computed by one rule, so that adjoining
// scenes cover every pixel exactly once.

class LumakScene {
public:
    LumakScene() = default;
    LumakScene(float x, float y, float width, float height, float magX = 1.0f, float magY = 1.0f);
    virtual ~LumakScene() = default;
    LumakScene(const LumakScene&) = default;
    LumakScene& operator=(const LumakScene&) = default;

    // The pixel a scene position falls in: the single-precision product, widened, plus 0.5,
    // truncated toward zero (saturated to the int range; NaN gives 0).
    static int pixelIndex(float position, float magnification);
    // pixelIndex(position + size) - pixelIndex(position), saturated to the int range.
    static int pixelExtent(float position, float size, float magnification);

    int firstPixelColumn() const { return pixelIndex(x, magX); }
    int firstPixelRow() const { return pixelIndex(y, magY); }
    int pixelWidth() const { return pixelExtent(x, width, magX); }
    int pixelHeight() const { return pixelExtent(y, height, magY); }

    // Re-expresses the scene at new magnifications, keeping the pixels it covers.
    void normalizeToMag(float newMagX, float newMagY);

    // `out` becomes the overlap of the two regions at a's magnifications (written even when empty);
    // true when it covers at least one pixel each way at those magnifications.
    static bool intersect(const LumakScene& a, const LumakScene& b, LumakScene& out);

    float magX = 1.0f;
    float magY = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};
