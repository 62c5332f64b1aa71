/*
 * Draws and edits an on-screen control whose leg and antenna lengths and angles stand for the
 * settings of a focus zone. HitTest records the part under the pointer in m_activePart, and Tickle
 * then turns pointer positions into new values for that part, so HitTest must run first. Draw
 * keeps the scene, which later marker hit tests, the grid and the tips use. Coordinates are
 * relative to the body's centre with y upward. The grid, the markers and some tips read the model
 * instead of the control's own fields.
 */
#include "engine/KVFocusBug.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/KVMainDialogModel.h"
#include "platform/BitmapFont.h"
#include "shared/LumakUtils.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr float kPiF = std::numbers::pi_v<float>;
const float kCosThreeFourthsPi = float(std::cos(3.0 * kPi / 4.0));
const float kSinThreeFourthsPi = float(std::sin(3.0 * kPi / 4.0));
const float kCosPiOverFour = float(std::cos(kPi / 4.0));
const float kSinPiOverFour = float(std::sin(kPi / 4.0));

constexpr int kEllipsePoints = 60;
constexpr int kGridLines = 61;
constexpr float kTipOffset = 11.0f;
constexpr float kBodyTipGap = 15.0f;
constexpr float kShadowAlpha = 0.7f;
constexpr float kGridShadowAlpha = 0.25f;
constexpr float kGridHighlightAlpha = 0.5f;
constexpr float kTipFrameAlpha = 0.65f;

float Degrees(double radians)
{
    return float(radians * 180.0 / kPi);
}

// A grip's tip sits up and to the right of it.
Vec2 Offset(Vec2 grip)
{
    return Vec2{grip.x + kTipOffset, grip.y + kTipOffset};
}

// Adding 0.5 and truncating toward zero.
int Rounded(double value)
{
    return int(value + 0.5);
}

// The pointer's angle about the centre: acos(x / D), negated below the x axis.
double PointerAngle(double x, double y, double distance)
{
    // Rounding can push the quotient just past 1, where acos gives NaN, hence the clamp. The
    // distance must not be 0. The result lies in -pi..pi.
    const double angle = std::acos(std::clamp(x / distance, -1.0, 1.0));
    return y < 0.0 ? -angle : angle;
}

void BeginOverlay()
{
    glEnable(GL_LINE_SMOOTH);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Only blending is undone between parts; line smoothing and texturing stay as BeginOverlay left
// them until the end of Draw.
void EndOverlay()
{
    glDisable(GL_BLEND);
}

} // namespace

int KVFocusBug::Reset()
{
    m_shape = kRound;
    m_activePart = kNothing;
    m_bodyRadius = 28.0f;
    m_hitBoxFlag = false;
    m_gridFlag = false;
    m_opacity = 1.0f;
    m_dialAngle = 0.0f;
    m_legGripRadius = 3.0f;
    m_heightLegLength = 15.0f;
    m_widthLegLength = 15.0f;
    m_angle = 0.0f;
    m_antennaGripRadius = 6.0f;
    // Halfway between left and upright, which GetVignetteLightness reads as 0.5; the blur
    // antenna's pi/4 likewise reads as a feather of 0.5.
    m_vignetteAntennaAngle = 3.0f * kPiF / 4.0f;
    m_vignetteAntennaLength = 30.0f;
    m_blurAntennaAngle = kPiF / 4.0f;
    m_blurAntennaLength = 30.0f;
    m_tiltVector = Vec2{};
    m_scene = LumakScene();
    // The model must be set again after a reset: without one there are no markers, grid or tips.
    m_model = nullptr;
    return 0;
}

// --- Accessors ---------------------------------------------------------------------------------------

void KVFocusBug::SetApertureWidth(float width)
{
    m_widthLegLength = std::clamp(width, 0.0f, 2.0f) * kLengthPerUnit;
}

void KVFocusBug::SetApertureHeight(float height)
{
    m_heightLegLength = std::clamp(height, 0.0f, 2.0f) * kLengthPerUnit;
}

float KVFocusBug::GetApertureFeatherAmount() const
{
    // An antenna lying to the right reads 0, an upright one 1, and one at 45 degrees 0.5.
    return m_blurAntennaAngle / (kPiF / 2.0f);
}

void KVFocusBug::SetApertureFeatherAmount(float feather)
{
    m_blurAntennaAngle = std::clamp(feather, 0.0f, 1.0f) * kPiF / 2.0f;
}

void KVFocusBug::SetBlurAmount(float amount)
{
    m_blurAntennaLength = std::clamp(amount, 0.0f, 1.0f) * kMaxLength;
}

float KVFocusBug::GetVignetteLightness() const
{
    // Runs the other way from the feather: pointing left (pi) is 0 and upright (pi/2) is 1.
    // SetVignetteLightness inverts this, so 0.25 gives 7 pi / 8.
    return (kPiF - m_vignetteAntennaAngle) * 2.0f / kPiF;
}

void KVFocusBug::SetVignetteLightness(float lightness)
{
    m_vignetteAntennaAngle = kPiF - lightness * kPiF / 2.0f;
}

void KVFocusBug::SetVignetteMidpoint(float midpoint)
{
    m_vignetteAntennaLength = std::clamp(midpoint, 0.0f, 1.0f) * kMaxLength;
}

// --- Geometry ----------------------------------------------------------------------------------------

float KVFocusBug::CalcBugBodyRadius(float theta) const
{
    // Distance from the centre to the body's edge in direction theta, where legs and antennas
    // begin. A circle has the same distance everywhere; a planar body is an unrotated square of
    // half side m_bodyRadius, so its distance grows toward the corners.
    if (m_shape == kRound)
        return m_bodyRadius;
    if (m_shape != kPlanar)
        return 0.0f;
    double a = std::fabs(double(theta));
    if (a > 2.0 * kPi)
        a = std::fmod(a, 2.0 * kPi);
    // The square repeats each quarter turn, so the angle is folded into 0..pi/2 and then measured
    // from the nearer axis.
    while (a >= kPi / 2.0)
        a -= kPi / 2.0;
    const double toAxis = a <= kPi / 4.0 ? a : kPi / 2.0 - a;
    const double cosine = std::cos(toAxis);
    if (cosine == 0.0)
        return m_bodyRadius;
    // Truncated to a whole number: with radius 28 a corner direction gives 28 / 0.7071 = 39.6, so
    // 39.
    return float(std::abs(int(double(m_bodyRadius) / cosine)));
}

float KVFocusBug::GetLegAngle(int leg) const
{
    // The right leg lies at m_angle and the others follow counterclockwise in quarter turns. The
    // sum may exceed a full turn, which CalcBugBodyRadius and the trigonometry accept.
    switch (leg) {
    case kLeftLeg:
        return m_angle + kPiF;
    case kTopLeg:
        return m_angle + kPiF / 2.0f;
    case kBottomLeg:
        return m_angle + 3.0f * kPiF / 2.0f;
    default:
        return m_angle;
    }
}

float KVFocusBug::LegLength(int leg) const
{
    return leg == kLeftLeg || leg == kRightLeg ? m_widthLegLength : m_heightLegLength;
}

Vec2 KVFocusBug::GetLegGripPos(int leg) const
{
    const float direction = GetLegAngle(leg);
    // The grip's centre lies one grip radius past the leg's end, so the circle touches the line. A
    // round body after Reset gives 28 + 15 + 3 = 46; TickleLeg subtracts the same terms.
    const float distance = CalcBugBodyRadius(direction) + LegLength(leg) + m_legGripRadius;
    return Vec2{distance * std::cos(direction), distance * std::sin(direction)};
}

Vec2 KVFocusBug::AntennaBase(int antenna) const
{
    // The bases stay on the diagonals whatever m_angle is. By symmetry the edge distance at 45
    // degrees also serves the one at 135.
    const float edge = CalcBugBodyRadius(kPiF / 4.0f);
    return antenna == kVignetteAntenna ? Vec2{edge * kCosThreeFourthsPi, edge * kSinThreeFourthsPi}
                                       : Vec2{edge * kCosPiOverFour, edge * kSinPiOverFour};
}

Vec2 KVFocusBug::GetAntennaGripPos(int antenna) const
{
    const Vec2 base = AntennaBase(antenna);
    const bool vignette = antenna == kVignetteAntenna;
    const float angle = vignette ? m_vignetteAntennaAngle : m_blurAntennaAngle;
    // Measured from the base on the body's edge, not from the centre, with the grip's radius added
    // so that the circle starts where the line ends.
    const float reach = (vignette ? m_vignetteAntennaLength : m_blurAntennaLength) + m_antennaGripRadius;
    return Vec2{base.x + reach * std::cos(angle), base.y + reach * std::sin(angle)};
}

namespace {

VRectf SquareAround(Vec2 centre, float halfSide)
{
    // The initialisers run y, x, y, x with the smaller values first, so top is the lower y even
    // though y points up here.
    return VRectf{centre.y - halfSide, centre.x - halfSide, centre.y + halfSide, centre.x + halfSide};
}

} // namespace

void KVFocusBug::GetLegGripBoundingBox(int leg, VRectf& box) const
{
    // One unit wider than the grip on each side, which makes it easier to catch.
    box = SquareAround(GetLegGripPos(leg), m_legGripRadius + 1.0f);
}

void KVFocusBug::GetAntennaGripBoundingBox(int antenna, VRectf& box) const
{
    box = SquareAround(GetAntennaGripPos(antenna), m_antennaGripRadius + 1.0f);
}

void KVFocusBug::GetBugBodyBoundingBox(VRectf& box) const
{
    box = VRectf{-m_bodyRadius, -m_bodyRadius, m_bodyRadius, m_bodyRadius};
}

Vec2 KVFocusBug::GetBodyTipPos() const
{
    const float distance = m_bodyRadius + kBodyTipGap;
    return Vec2{distance * std::cos(kPiF / 6.0f), distance * std::sin(kPiF / 6.0f)};
}

// --- Hit test and drag -----------------------------------------------------------------------------

int KVFocusBug::HitTest(float x, float y)
{
    const Vec2 pointer{x, y};
    VRectf box;
    // Grips are tested before the body, and legs before antennas, so the earlier one wins where
    // their boxes overlap.
    for (int leg : {kLeftLeg, kTopLeg, kRightLeg, kBottomLeg}) {
        GetLegGripBoundingBox(leg, box);
        if (LumakUtils::pointInRectf(pointer, box, 1))
            return m_activePart = leg;
    }
    for (int antenna : {kVignetteAntenna, kBlurAntenna}) {
        GetAntennaGripBoundingBox(antenna, box);
        if (LumakUtils::pointInRectf(pointer, box, 1))
            return m_activePart = antenna;
    }
    const double distance = std::sqrt(double(int(x * x + y * y)));
    // With radius 28, distances up to 27 are the body, those above 27 and up to 29 the rim. Option
    // turns the body into the tilt handle.
    if (distance <= m_bodyRadius - 1.0f)
        return m_activePart = LumakUtils::isModifierKeyPressed(kLumakModifierOption) ? kTiltHandle : kBody;
    if (distance <= m_bodyRadius + 1.0f) {
        // The starting angle for the drag: TickleRim measures its first turn from here.
        m_dialAngle = float(PointerAngle(x, y, distance));
        return m_activePart = kRim;
    }
    if (m_model) {
        const float mag = std::max(m_scene.magX, m_scene.magY);
        const Vec2 centre = m_model->GetFocusBugCenter(-1);
        // Pointer offsets are screen pixels, so they are divided by the magnification; y changes
        // sign because image rows run downward. The scene is the one from the last Draw.
        const Vec2 image{centre.x + x / mag, centre.y - y / mag};
        for (int i = 0; i < m_model->focusBugCount; ++i) {
            // The current one's own parts were already tested above.
            if (i == m_model->currentFocusBug)
                continue;
            const Vec2 other = m_model->GetFocusBugCenter(i);
            const float dx = image.x - other.x;
            const float dy = image.y - other.y;
            // The marker's reach, as the preview has always hit-tested it.
            if (dx * dx + dy * dy <= 0.25f * m_bodyRadius * m_bodyRadius / mag)
                return m_activePart = kFirstMarker + i;
        }
    }
    // Recording the miss also makes a following Tickle do nothing.
    return m_activePart = kNothing;
}

void KVFocusBug::Tickle(float x, float y)
{
    switch (m_activePart) {
    case kVignetteAntenna:
    case kBlurAntenna:
        TickleAntenna(m_activePart, x, y);
        break;
    case kLeftLeg:
    case kTopLeg:
    case kRightLeg:
    case kBottomLeg:
        TickleLeg(m_activePart, x, y);
        break;
    case kTiltHandle:
        TickleTilt(x, y);
        break;
    case kRim:
        TickleRim(x, y);
        break;
    // The body and the markers change nothing here.
    default:
        break;
    }
}

namespace {

bool Exactly(int keys)
{
    // Compares the whole set of keys, so Command with Shift does not count as Shift alone.
    return LumakUtils::modifierKeys() == keys;
}

} // namespace

void KVFocusBug::TickleAntenna(int antenna, float x, float y)
{
    const bool vignette = antenna == kVignetteAntenna;
    // The pointer held to the antenna's quadrant: upper left for the vignette, upper right for
    // the blur.
    const double px = vignette ? std::min(x, 0.0f) : std::max(x, 0.0f);
    const double py = std::max(y, 0.0f);
    const double distance = std::hypot(px, py);
    // A pointer outside the quadrant can be held to the centre itself, which has no direction; the
    // antenna then stays as it is.
    if (distance == 0.0)
        return;
    float& angle = vignette ? m_vignetteAntennaAngle : m_blurAntennaAngle;
    float& length = vignette ? m_vignetteAntennaLength : m_blurAntennaLength;
    // What remains after the body's edge and the grip: at distance 64 on a round body with radius
    // 28 and grip 6, the length is 30.
    const float newLength =
        std::clamp(float(distance) - CalcBugBodyRadius(kPiF / 4.0f) - m_antennaGripRadius, 0.0f, kMaxLength);
    // Command with Shift keeps the length and changes only the angle; Shift alone does the
    // reverse. Otherwise both follow the pointer.
    if (!Exactly(kLumakModifierCommand | kLumakModifierShift))
        length = newLength;
    if (!Exactly(kLumakModifierShift))
        angle = float(std::acos(px / distance));
}

void KVFocusBug::TickleLeg(int leg, float x, float y)
{
    const double distance = std::hypot(double(x), double(y));
    if (distance == 0.0)
        return;
    // Opposite legs share one length, so dragging the left leg also moves the right one.
    const bool widthLeg = leg == kLeftLeg || leg == kRightLeg;
    float& length = widthLeg ? m_widthLegLength : m_heightLegLength;
    float& other = widthLeg ? m_heightLegLength : m_widthLegLength;
    // Saved because length is a reference and the proportion below needs the value from before the
    // drag.
    const float oldLength = length;
    float newLength = std::clamp(float(distance) - CalcBugBodyRadius(0.0f) - m_legGripRadius, 0.0f, kMaxLength);
    if (Exactly(kLumakModifierCommand | kLumakModifierShift))
        newLength = oldLength;
    // Option keeps the zone's proportions; a leg of no length has none to keep.
    if (Exactly(kLumakModifierOption) && oldLength > 0.0f)
        other = std::clamp(other * newLength / oldLength, 0.0f, kMaxLength);
    length = newLength;
    if (!Exactly(kLumakModifierShift)) {
        // Indexed by the leg constant itself, so the entries must follow the enum's numbering.
        // They are the turns GetLegAngle adds; subtracting one yields m_angle, so the top leg
        // dragged straight up gives 0.
        const double offsets[] = {0.0, 0.0, 0.0, kPi, kPi / 2.0, 0.0, 3.0 * kPi / 2.0};
        m_angle = float(PointerAngle(x, y, distance) - offsets[leg]);
    }
}

void KVFocusBug::TickleTilt(float x, float y)
{
    if (m_shape != kRound && m_shape != kPlanar)
        return;
    const double c = std::cos(double(m_angle));
    const double s = std::sin(double(m_angle));
    // The pointer turned back by m_angle, so that the tilt is held in the control's own axes: at
    // 90 degrees, (0, 20) becomes (20, 0).
    m_tiltVector = Vec2{float(x * c + y * s), float(y * c - x * s)};
}

void KVFocusBug::TickleRim(float x, float y)
{
    const double distance = std::hypot(double(x), double(y));
    if (distance == 0.0)
        return;
    const double angle = PointerAngle(x, y, distance);
    // The turn since the last position, never a jump across the negative x axis.
    double turn = angle - double(m_dialAngle);
    // From 170 to -170 degrees the raw difference is -340; adding a full turn gives the true 20,
    // which lowers the opacity by 20 / 180.
    while (turn > kPi)
        turn -= 2.0 * kPi;
    while (turn <= -kPi)
        turn += 2.0 * kPi;
    // Turning counterclockwise fades the control, half a turn being worth 1. The floor of 0.1
    // keeps it from vanishing.
    m_opacity = std::clamp(float(m_opacity - turn / kPi), 0.1f, 1.0f);
    // Stored even when the opacity is at a limit, so turning back takes effect at once.
    m_dialAngle = float(angle);
}

// --- Drawing -------------------------------------------------------------------------------------------

void KVFocusBug::Draw(LumakScene& scene)
{
    // Kept before drawing because the grid and tips need its size, and HitTest its magnification.
    // The caller's transform must already put the origin at the body's centre.
    m_scene = scene;
    // The wide dark pass goes first, so the thin white lines lie on top and stay readable over any
    // image.
    DrawPass(true);
    DrawPass(false);
    DrawHoverTips();
    // Undoes what BeginOverlay left behind, for the drawing that follows.
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LINE_SMOOTH);
}

void KVFocusBug::DrawPass(bool shadow)
{
    const float grey = shadow ? 0.0f : 1.0f;
    glLineWidth(shadow ? 3.0f : 1.0f);
    // The grid has its own fainter alpha and uses the current colour, so it is drawn before the
    // colour of the other parts is set.
    glColor4f(grey, grey, grey, m_opacity * (shadow ? kGridShadowAlpha : kGridHighlightAlpha));
    DrawTiltGrid();
    // Kept in a field so that DrawGrip can return to it after its blue fill.
    m_colour[0] = m_colour[1] = m_colour[2] = grey;
    m_colour[3] = m_opacity * (shadow ? kShadowAlpha : 1.0f);
    glColor4fv(m_colour);
    DrawAntenna(kVignetteAntenna);
    DrawAntenna(kBlurAntenna);
    DrawLeg(kLeftLeg);
    DrawLeg(kRightLeg);
    if (m_shape == kRound) {
        DrawLeg(kTopLeg);
        DrawLeg(kBottomLeg);
    }
    DrawBody();
}

void KVFocusBug::DrawMarker()
{
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    glLineWidth(3.0f);
    glColor4f(0.0f, 0.0f, 0.0f, m_opacity * kShadowAlpha);
    // Half the body's radius, the same reach HitTest gives a marker at magnification 1.
    LumakGLDrawUtils::glFrameCircle(m_bodyRadius * 0.5f, 0.0f, 0.0f);
    glLineWidth(1.0f);
    glColor4f(1.0f, 1.0f, 1.0f, m_opacity);
    LumakGLDrawUtils::glFrameCircle(m_bodyRadius * 0.5f, 0.0f, 0.0f);
}

void KVFocusBug::DrawBody()
{
    BeginOverlay();
    if (m_shape == kRound) {
        LumakGLDrawUtils::glFrameCircle(m_bodyRadius, 0.0f, 0.0f);
    } else if (m_shape == kPlanar) {
        const float r = m_bodyRadius;
        glBegin(GL_LINE_LOOP);
        glVertex2f(-r, -r);
        glVertex2f(r, -r);
        glVertex2f(r, r);
        glVertex2f(-r, r);
        glEnd();
    }
    EndOverlay();
}

void KVFocusBug::DrawGrip(Vec2 centre, float radius, bool active, bool filled)
{
    if (active) {
        // The active grip is solid blue in both passes, whatever the opacity; the pass's colour
        // then comes back for the outline and the parts after it.
        glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
        LumakGLDrawUtils::glFillCircle(radius, centre.x, centre.y);
        glColor4fv(m_colour);
    } else if (filled) {
        LumakGLDrawUtils::glFillCircle(radius, centre.x, centre.y);
    }
    LumakGLDrawUtils::glFrameCircle(radius, centre.x, centre.y);
}

void KVFocusBug::DrawHitBox(const VRectf& box)
{
    glDisable(GL_LINE_SMOOTH);
    glBegin(GL_LINE_LOOP);
    glVertex2f(box.left, box.top);
    glVertex2f(box.right, box.top);
    glVertex2f(box.right, box.bottom);
    glVertex2f(box.left, box.bottom);
    glEnd();
    glEnable(GL_LINE_SMOOTH);
}

void KVFocusBug::DrawLeg(int leg)
{
    BeginOverlay();
    const float direction = GetLegAngle(leg);
    const float c = std::cos(direction);
    const float s = std::sin(direction);
    const float start = CalcBugBodyRadius(direction);
    const float end = start + LegLength(leg);
    LumakGLDrawUtils::glLine(start * c, start * s, end * c, end * s);
    const bool active = m_activePart == leg;
    DrawGrip(GetLegGripPos(leg), m_legGripRadius, active, true);
    if (m_hitBoxFlag && active) {
        VRectf box;
        GetLegGripBoundingBox(leg, box);
        DrawHitBox(box);
    }
    EndOverlay();
}

void KVFocusBug::DrawAntenna(int antenna)
{
    BeginOverlay();
    const Vec2 base = AntennaBase(antenna);
    const bool vignette = antenna == kVignetteAntenna;
    const float angle = vignette ? m_vignetteAntennaAngle : m_blurAntennaAngle;
    const float length = vignette ? m_vignetteAntennaLength : m_blurAntennaLength;
    LumakGLDrawUtils::glLine(base.x, base.y, base.x + length * std::cos(angle), base.y + length * std::sin(angle));
    const bool active = m_activePart == antenna;
    DrawGrip(GetAntennaGripPos(antenna), m_antennaGripRadius, active, false);
    if (m_hitBoxFlag && active) {
        VRectf box;
        GetAntennaGripBoundingBox(antenna, box);
        DrawHitBox(box);
    }
    EndOverlay();
}

void KVFocusBug::FillZoneShape(float rx, float ry, float height, bool planar, unsigned mode)
{
    // A planar zone is a strip reaching `height` both ways from the centre, so ry plays no part.
    // Its filled form needs GL_QUADS, whatever fill mode was passed.
    if (planar) {
        glBegin(mode == GL_LINE_LOOP ? GL_LINE_LOOP : GL_QUADS);
        glVertex2f(-rx, -height);
        glVertex2f(rx, -height);
        glVertex2f(rx, height);
        glVertex2f(-rx, height);
        glEnd();
        return;
    }
    glBegin(mode);
    // Steps of two up to 120 give 60 points, 6 degrees apart.
    for (int k = 0; k < 2 * kEllipsePoints; k += 2) {
        const double t = k * kPi / kEllipsePoints;
        glVertex2f(rx * float(std::cos(t)), ry * float(std::sin(t)));
    }
    glEnd();
}

void KVFocusBug::DrawTiltGrid()
{
    if (!m_gridFlag || !m_model || m_model->focusBugCount <= 0)
        return;
    // Keeps the index inside the model's arrays: a current index of -1 reads entry 0.
    const int bug = std::clamp(m_model->currentFocusBug, 0, KVMainDialogModel::kMaxFocusBugs - 1);
    BeginOverlay();
    const float width = float(m_scene.pixelWidth());
    const float height = float(m_scene.pixelHeight());
    // Apertures are fractions of the view: 0.5 in a view 800 pixels wide gives a half width of
    // 200.
    const float rx = width / 2.0f * m_model->ApertureWidth[bug];
    const float ry = height / 2.0f * m_model->ApertureHeight[bug];
    const bool planar = m_model->ApertureShape[bug] == kPlanar;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glRotatef(Degrees(m_model->ApertureAngle[bug]), 0.0f, 0.0f, 1.0f);
    // Drawn before the stencil test is on, so the outline is not cut by it.
    FillZoneShape(rx, ry, height, planar, GL_LINE_LOOP);
    // The zone into the stencil, so that the grid shows only inside it.
    glClearStencil(0);
    // Needed on each call, since the shadow pass has already left its zone there when the light
    // pass begins.
    glClear(GL_STENCIL_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    // Writes 1 wherever the zone covers, with colour writes off so that the fill itself stays
    // unseen. Without stencil bits in the framebuffer the test passes everywhere and the grid is
    // not clipped.
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    FillZoneShape(rx, ry, height, planar, GL_POLYGON);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPopMatrix();
    glStencilFunc(GL_EQUAL, 1, 0xFF);
    // The grid lines must leave the stencil alone, or later lines would be tested against changed
    // values.
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    DrawBackgroundGrid(true);
    glDisable(GL_STENCIL_TEST);
    EndOverlay();
}

void KVFocusBug::DrawBackgroundGrid(bool tilted)
{
    if (!m_model || m_model->focusBugCount <= 0)
        return;
    const int bug = std::clamp(m_model->currentFocusBug, 0, KVMainDialogModel::kMaxFocusBugs - 1);
    // Tilts are per cent, limited to 100 either way and worth 45 degrees at most: 50 turns the
    // plane by 22.5.
    const float tx = std::clamp(m_model->ApertureTiltVector[bug].x / 100.0f, -1.0f, 1.0f);
    const float ty = std::clamp(m_model->ApertureTiltVector[bug].y / 100.0f, -1.0f, 1.0f);
    const float width = float(m_scene.pixelWidth());
    const float height = float(m_scene.pixelHeight());
    // A scene without height would divide by zero here, so it counts as square.
    const double aspect = m_scene.height > 0.0f ? double(m_scene.width) / double(m_scene.height) : 1.0;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // A 90-degree perspective centred on the view.
    glFrustum(-aspect, aspect, -1.0, 1.0, 1.0, 10000.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // At this distance the 90-degree view is exactly `height` units tall, so an untilted grid has
    // one unit per pixel: 600 rows put the plane at -300 and show -300..300.
    glTranslatef(0.0f, 0.0f, -height / 2.0f);
    // OpenGL applies the last rotation to the points first: they are tilted, then turned by the
    // aperture's angle, which keeps the tilts in the zone's own axes.
    glRotatef(Degrees(m_model->ApertureAngle[bug]), 0.0f, 0.0f, 1.0f);
    glRotatef(tx * 45.0f, 0.0f, 1.0f, 0.0f);
    if (tilted)
        glRotatef(-ty * 45.0f, 1.0f, 0.0f, 0.0f);
    glBegin(GL_LINES);
    for (int k = 0; k < kGridLines; ++k) {
        // The 61 lines span twice the view, so a tilted plane still reaches far out. For height
        // 600 they run from -600 through 0 at k = 30 to 600, 20 apart.
        const float y = -height + float(k) * 2.0f * height / float(kGridLines - 1);
        const float x = -width + float(k) * 2.0f * width / float(kGridLines - 1);
        glVertex2f(-width, y);
        glVertex2f(width, y);
        glVertex2f(x, -height);
        glVertex2f(x, height);
    }
    glEnd();
    glBegin(GL_LINE_LOOP);
    glVertex2f(-width, -height);
    glVertex2f(width, -height);
    glVertex2f(width, height);
    glVertex2f(-width, height);
    glEnd();
    // The model-view matrix is popped first because its mode is current; the mode is set back at
    // the end for the caller's own matrix calls.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void KVFocusBug::DrawHoverTips()
{
    if (!m_model || !KVMainDialogModel::m_bShowFocusBugInfo)
        return;
    const int bug = std::clamp(m_model->currentFocusBug, 0, KVMainDialogModel::kMaxFocusBugs - 1);
    char text[128] = {};
    Vec2 anchor{};
    // Antenna and leg tips show the control's own fields; tilt and body tips show the model, so
    // they change only once the model does.
    switch (m_activePart) {
    case kVignetteAntenna:
        std::snprintf(text, sizeof text, "Vignette Lightness: %d%%  Midpoint: %d%%", Rounded(GetVignetteLightness() * 100.0),
                      Rounded(GetVignetteMidpoint() * 100.0));
        anchor = Offset(GetAntennaGripPos(kVignetteAntenna));
        break;
    case kBlurAntenna:
        std::snprintf(text, sizeof text, "Blur Amount: %d%%  Feather: %d%%", Rounded(GetBlurAmount() * 100.0),
                      Rounded(GetApertureFeatherAmount() * 100.0));
        anchor = Offset(GetAntennaGripPos(kBlurAntenna));
        break;
    case kLeftLeg:
    case kTopLeg:
    case kRightLeg:
    case kBottomLeg:
        // Leg lengths become fractions of the scene: half of kLengthPerUnit in a scene 800 wide
        // shows 400px.
        std::snprintf(text, sizeof text, "Width: %dpx Height: %dpx Angle: %.1fdeg",
                      Rounded(m_widthLegLength / kLengthPerUnit * m_scene.width),
                      Rounded(m_heightLegLength / kLengthPerUnit * m_scene.height), double(Degrees(m_angle)));
        anchor = Offset(GetLegGripPos(m_activePart));
        break;
    case kTiltHandle: {
        const Vec2 tilt = m_model->ApertureTiltVector[bug];
        std::snprintf(text, sizeof text, "Blur TiltX: %d%%  Blur TiltY: %d%%", Rounded(std::clamp(tilt.x, -100.0f, 100.0f)),
                      Rounded(std::clamp(tilt.y, -100.0f, 100.0f)));
        // The body and its tilt handle have no grip to sit beside, so the tip goes at a fixed
        // place to the upper right.
        anchor = GetBodyTipPos();
        break;
    }
    case kBody: {
        const Vec2 centre = m_model->GetFocusBugCenter(-1);
        std::snprintf(text, sizeof text, "(%dpx, %dpx)", Rounded(centre.x), Rounded(centre.y));
        anchor = GetBodyTipPos();
        break;
    }
    default:
        // The rim, the markers and empty space have no tip.
        return;
    }
    DrawFramedText(anchor.x, anchor.y, text, plat::BitmapHelvetica10());
}

void KVFocusBug::DrawFramedText(float x, float y, const char* text, LumakGLDrawUtils::Font font)
{
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float frame[4] = {0.0f, 0.0f, 0.0f, kTipFrameAlpha};
    // Blending is switched on again because the passes ended with it off, and the frame at 0.65
    // needs it to show the image through.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    LumakGLDrawUtils::drawFramedText(x, y, text, font, white, frame);
    glDisable(GL_BLEND);
}
