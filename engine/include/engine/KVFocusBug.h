#pragma once
// The on-image control of the current focus zone: a body at the zone's centre, four legs whose
// length and direction set the zone's width, height and angle, two antennas for the vignette
// (left: lightness by angle, midpoint by length) and the blur (right: feather by angle, amount by
// length), a tilt handle (the body dragged with option) and a rim that works as a dial for the
// control's own opacity. Coordinates are screen pixels relative to the bug's centre, y upward.
//
// Its values are not authoritative: the preview sets them from the model before drawing and
// writes the getters' values back after a drag. Main thread only, with the preview's context
// current.

#include <cstdint>

#include "engine/LumakGLDrawUtils.h"
#include "shared/LumakGeometry.h"
#include "shared/LumakScene.h"

class KVMainDialogModel;

class KVFocusBug {
public:
    enum Part : int {
        kNothing = 0,
        kVignetteAntenna = 1,
        kBlurAntenna = 2,
        kLeftLeg = 3,   // direction angle + pi, width
        kTopLeg = 4,    // angle + pi/2, height
        kRightLeg = 5,  // angle, width
        kBottomLeg = 6, // angle + 3 pi/2, height
        kTiltHandle = 7,
        kBody = 8,
        kRim = 9,
        kFirstMarker = 10 // + the model's bug index
    };
    enum Shape : int { kRound = 0, kPlanar = 1 };
    static constexpr float kMaxLength = 120.0f;
    static constexpr float kLengthPerUnit = 60.0f;

    KVFocusBug() { Reset(); }
    virtual ~KVFocusBug() = default;

    // Every field at its initial value, the model pointer too. 0.
    int Reset();

    // --- The model's values in, the control's geometry stored -------------------------------------
    float GetApertureWidth() const { return m_widthLegLength / kLengthPerUnit; }
    void SetApertureWidth(float width);
    float GetApertureHeight() const { return m_heightLegLength / kLengthPerUnit; }
    void SetApertureHeight(float height);
    float GetApertureAngle() const { return m_angle; }
    void SetApertureAngle(float angle) { m_angle = angle; }
    float GetApertureFeatherAmount() const;
    void SetApertureFeatherAmount(float feather);
    float GetBlurAmount() const { return m_blurAntennaLength / kMaxLength; }
    void SetBlurAmount(float amount);
    float GetVignetteLightness() const;
    void SetVignetteLightness(float lightness);
    float GetVignetteMidpoint() const { return m_vignetteAntennaLength / kMaxLength; }
    void SetVignetteMidpoint(float midpoint);
    Vec2 GetApertureTiltVector() const { return m_tiltVector; }
    void SetApertureTiltVector(Vec2 tilt) { m_tiltVector = tilt; }

    // --- Drawing, hit testing, dragging ----------------------------------------------------------
    // Keeps the scene and draws the control: a shadow and a highlight pass, then the hover tip.
    virtual void Draw(LumakScene& scene);
    // The marker of a bug that is not current: a ring of half the body's radius.
    void DrawMarker();
    // The part under the pointer, which becomes the active part.
    int HitTest(float x, float y);
    // Drags the active part to the pointer.
    void Tickle(float x, float y);

    // --- Geometry ---------------------------------------------------------------------------------
    // The body's edge distance in direction `theta`: r round; for the square, r / cos of the angle
    // to the nearest axis, truncated; 0 for another shape.
    float CalcBugBodyRadius(float theta) const;
    float GetLegAngle(int leg) const;
    Vec2 GetLegGripPos(int leg) const;
    Vec2 GetAntennaGripPos(int antenna) const;
    void GetLegGripBoundingBox(int leg, VRectf& box) const;
    void GetAntennaGripBoundingBox(int antenna, VRectf& box) const;
    void GetBugBodyBoundingBox(VRectf& box) const;
    Vec2 GetBodyTipPos() const;

    void DrawBody();
    void DrawLeg(int leg);
    void DrawAntenna(int antenna);
    void DrawTiltGrid();
    void DrawBackgroundGrid(bool tilted);
    void DrawHoverTips();
    // Framed text in white on black at 0.65.
    void DrawFramedText(float x, float y, const char* text, LumakGLDrawUtils::Font font);

    // --- State ------------------------------------------------------------------------------------
    int GetShape() const { return m_shape; }
    void SetShape(int shape) { m_shape = shape; }
    int GetActivePart() const { return m_activePart; }
    void SetActivePart(int part) { m_activePart = part; }
    float GetBodyRadius() const { return m_bodyRadius; }
    float GetOpacity() const { return m_opacity; }
    void SetOpacity(float opacity) { m_opacity = opacity; }
    float GetDialAngle() const { return m_dialAngle; }
    bool GetGridFlag() const { return m_gridFlag; }
    void SetGridFlag(bool grid) { m_gridFlag = grid; }
    void SetHitBoxFlag(bool hitBox) { m_hitBoxFlag = hitBox; }
    float GetLegGripRadius() const { return m_legGripRadius; }
    float GetAntennaGripRadius() const { return m_antennaGripRadius; }
    float GetWidthLegLength() const { return m_widthLegLength; }
    float GetHeightLegLength() const { return m_heightLegLength; }
    float GetVignetteAntennaAngle() const { return m_vignetteAntennaAngle; }
    float GetBlurAntennaAngle() const { return m_blurAntennaAngle; }
    const LumakScene& GetScene() const { return m_scene; }
    void SetModel(const KVMainDialogModel* model) { m_model = model; }

private:
    void TickleAntenna(int antenna, float x, float y);
    void TickleLeg(int leg, float x, float y);
    void TickleTilt(float x, float y);
    void TickleRim(float x, float y);
    void DrawPass(bool shadow);
    void DrawGrip(Vec2 centre, float radius, bool active, bool filled);
    void DrawHitBox(const VRectf& box);
    Vec2 AntennaBase(int antenna) const;
    float LegLength(int leg) const;
    void FillZoneShape(float rx, float ry, float height, bool planar, unsigned mode);

    int32_t m_shape = kRound;
    int32_t m_activePart = kNothing;
    float m_bodyRadius = 28.0f;
    bool m_hitBoxFlag = false;
    bool m_gridFlag = false;
    float m_opacity = 1.0f;
    float m_dialAngle = 0.0f;
    float m_legGripRadius = 3.0f;
    float m_heightLegLength = 15.0f;
    float m_widthLegLength = 15.0f;
    float m_angle = 0.0f;
    float m_antennaGripRadius = 6.0f;
    float m_vignetteAntennaAngle = 0.0f;
    float m_vignetteAntennaLength = 30.0f;
    float m_blurAntennaAngle = 0.0f;
    float m_blurAntennaLength = 30.0f;
    Vec2 m_tiltVector{};
    LumakScene m_scene;
    const KVMainDialogModel* m_model = nullptr;
    float m_colour[4] = {1, 1, 1, 1};
};
