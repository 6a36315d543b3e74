/*
 * Turns pointer drags, wheel turns and arrow keys into a control value between vmin and vmax, and
 * draws it either as a line over an optional background (CKnob) or as one frame of a vertical
 * image strip (CAnimKnob). A drag runs through onMouseDown, onMouseMoved, then onMouseUp or
 * onMouseCancel: the press picks the drag mode from the editor, records the start point and value
 * and begins the edit, each move clamps and reports a new value, and the release or cancel closes
 * the edit. Wheel and keys each make a whole begin, change and end edit in one step.
 */
#include "vstgui/CKnob.h"

#include "vstgui/CBitmap.h"
#include "vstgui/CDrawContext.h"
#include "vstgui/CFrame.h"
#include "vstgui/ImageStrip.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace VSTGUI {
namespace {

constexpr double kPi = std::numbers::pi;

// The angle of `p` around `centre`, in degrees clockwise from 3 o'clock, in [0, 360).
double angleOf(const CPoint& p, const CPoint& centre)
{
    // Screen y grows downward, so atan2 gives clockwise angles: a point straight below the centre
    // gives 90, one straight above gives -90, which becomes 270.
    double degrees = std::atan2(p.y - centre.y, p.x - centre.x) * 180. / kPi;
    if (degrees < 0.)
        degrees += 360.;
    return degrees;
}

// Keys the knobs answer (X keysyms).
constexpr uint32_t kKeyUp = 0xff52;
constexpr uint32_t kKeyDown = 0xff54;
constexpr uint32_t kKeyRight = 0xff53;
constexpr uint32_t kKeyLeft = 0xff51;

} // namespace

CKnob::CKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background, CBitmap* handle,
             const CPoint& offset)
    : CControl(size, listener, tag, background)
    , offset(offset)
{
    setHandleBitmap(handle);
}

CKnob::CKnob(const CKnob& other)
    : CControl(other)
    , handleBitmap(other.handleBitmap)
    , offset(other.offset)
    , startAngle(other.startAngle)
    , rangeAngle(other.rangeAngle)
    , zoomFactor(other.zoomFactor)
    , colorHandle(other.colorHandle)
    , colorShadowHandle(other.colorShadowHandle)
{
    if (handleBitmap != nullptr)
        handleBitmap->remember();
}

CKnob::~CKnob()
{
    if (handleBitmap != nullptr)
        handleBitmap->forget();
}

void CKnob::setHandleBitmap(CBitmap* bitmap)
{
    // A redraw is asked for only when exchangeReference reports a change.
    if (zarn::toolkit::exchangeReference(handleBitmap, bitmap))
        setDirty(true);
}

void CKnob::setStartAngle(float degrees)
{
    startAngle = degrees;
    setDirty(true);
}

void CKnob::setRangeAngle(float degrees)
{
    rangeAngle = degrees;
    setDirty(true);
}

void CKnob::draw(CDrawContext* context)
{
    if (CBitmap* bitmap = getDrawBackground())
        bitmap->draw(context, size, offset);
    // The handle: a line from the centre towards the value's angle.
    const CPoint centre = size.getCenter();
    // Two pixels are kept free of the edge, so a 20 by 30 knob has radius 8; a knob too small for
    // a radius over 1 draws only its background.
    const double radius = std::min(size.getWidth(), size.getHeight()) / 2. - 2.;
    if (radius > 1.)
    {
        // With startAngle 135, rangeAngle 270 and a normalized value of 0.5, the handle points at
        // 270, straight up. The shadow is drawn one pixel down and right, then the handle over it.
        const double degrees = startAngle + getValueNormalized() * rangeAngle;
        const double radians = degrees * kPi / 180.;
        const CPoint tip(centre.x + std::cos(radians) * radius, centre.y + std::sin(radians) * radius);
        context->setLineWidth(2.);
        context->setFrameColor(colorShadowHandle);
        context->drawLine(CPoint(centre.x + 1, centre.y + 1), CPoint(tip.x + 1, tip.y + 1));
        context->setFrameColor(colorHandle);
        context->drawLine(centre, tip);
    }
    setDirty(false);
}

int32_t CKnob::currentKnobMode() const
{
    // Without a frame or an editor the knob uses circular mode.
    CFrame* frame = getFrame();
    if (frame == nullptr || frame->getEditor() == nullptr)
        return kCircularMode;
    return frame->getEditor()->getKnobMode();
}

float CKnob::valueFromPoint(const CPoint& where) const
{
    // A zero, negative or NaN range keeps the current value.
    if (!(rangeAngle > 0.f))
        return value;
    // With start 135 and range 270: a pointer at 45 degrees gives -90, wrapped to 270, so vmax; a
    // pointer at 100 gives 325, in the gap, and since 55 is not below 35 it snaps to 0, so vmin.
    double relative = angleOf(where, size.getCenter()) - startAngle;
    relative = std::fmod(relative, 360.);
    if (relative < 0.)
        relative += 360.;
    if (relative > rangeAngle)
    {
        // In the gap: the nearer end.
        relative = (relative - rangeAngle < 360. - relative) ? rangeAngle : 0.;
    }
    return static_cast<float>(vmin + relative / rangeAngle * (vmax - vmin));
}

CMouseEventResult CKnob::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    const int32_t mode = currentKnobMode();
    // Every mode but the two circular ones drags linearly; in absolute circular mode the press
    // itself moves the value to the pointer, and shift at the press starts a fine drag.
    dragMode = (mode == kCircularMode || mode == kRelativCircularMode) ? mode : kLinearMode;
    firstPoint = where;
    lastPoint = where;
    entryValue = value;
    anchorValue = value;
    fineDrag = (buttons & kShift) != 0;
    beginEdit();
    if (dragMode == kCircularMode)
        onMouseMoved(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // Moves count only during an edit begun by a press, with the left button still held.
    if (!isEditing() || (buttons & kLButton) == 0)
        return kMouseEventNotHandled;
    const float before = value;
    float next = value;
    const float range = vmax - vmin;
    if (dragMode == kLinearMode)
    {
        const bool fine = (buttons & kShift) != 0;
        if (fine != fineDrag)
        {
            // Re-anchor so switching speed does not jump the value.
            fineDrag = fine;
            firstPoint = lastPoint;
            anchorValue = value;
        }
        // Up and right both increase the value: 10 pixels up and 5 right is a distance of 15. The
        // value is taken from the anchor each time, not summed per move, at range / kLinearRange
        // per pixel, divided by zoomFactor when fine.
        const double distance = (firstPoint.y - where.y) + (where.x - firstPoint.x);
        double step = range / kLinearRange;
        if (fine && zoomFactor > 0.f)
            step /= zoomFactor;
        next = static_cast<float>(anchorValue + distance * step);
    }
    else if (dragMode == kRelativCircularMode)
    {
        if (rangeAngle > 0.f)
        {
            const CPoint centre = size.getCenter();
            // Adds the angle turned since the last move, wrapped into [-180, 180] so crossing 3
            // o'clock does not jump: 350 to 10 degrees is +20, not -340, which with rangeAngle 270
            // adds 20/270 of the range.
            double delta = angleOf(where, centre) - angleOf(lastPoint, centre);
            if (delta > 180.)
                delta -= 360.;
            else if (delta < -180.)
                delta += 360.;
            next = static_cast<float>(value + delta / rangeAngle * range);
        }
    }
    else
        next = valueFromPoint(where);
    lastPoint = where;
    // Every mode is clamped to [vmin, vmax]; listeners are told, and a redraw asked for, only when
    // the value actually changed.
    if (next < vmin)
        next = vmin;
    if (next > vmax)
        next = vmax;
    value = next;
    if (value != before)
    {
        valueChanged();
        if (isDirty())
            invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    (void)where;
    (void)buttons;
    // A release without an edit, as after a press with another button, is still reported as
    // handled.
    if (isEditing())
        endEdit();
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseCancel()
{
    if (!isEditing())
        return kMouseEventNotHandled;
    // The edit is cancelled back to the value recorded at the press.
    cancelEdit(entryValue);
    return kMouseEventHandled;
}

bool CKnob::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons)
{
    (void)where;
    if (!getMouseEnabled())
        return false;
    // wheelInc is a share of the range: with wheelInc 0.1 and range 0 to 1, a distance of 1 adds
    // 0.1, or 0.01 with shift and zoomFactor 10. A step that clamps to no change is still reported
    // as used, with no edit.
    float step = wheelInc * (vmax - vmin);
    if ((buttons & kShift) != 0 && zoomFactor > 0.f)
        step /= zoomFactor;
    float next = value + distance * step;
    if (next < vmin)
        next = vmin;
    if (next > vmax)
        next = vmax;
    if (next == value)
        return true;
    value = next;
    beginEdit();
    valueChanged();
    endEdit();
    if (isDirty())
        invalid();
    return true;
}

int32_t CKnob::onKeyDown(VstKeyCode& key)
{
    // Up and right act as one wheel step up, down and left as one step down, with the key's
    // modifiers so shift gives the fine step; any other key returns -1.
    float direction = 0.f;
    if (key.virt == kKeyUp || key.virt == kKeyRight)
        direction = 1.f;
    else if (key.virt == kKeyDown || key.virt == kKeyLeft)
        direction = -1.f;
    if (direction == 0.f)
        return -1;
    onWheel(CPoint(), direction, CButtonState(key.modifier));
    return 1;
}

// ---------------------------------------------------------------------------------------------
CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                     CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset)
{
    setNumSubPixmaps(subPixmaps);
    setHeightOfOneImage(heightOfOneImage);
}

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                     const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset)
{
    // With no frame count given, one frame is the control's height and the count comes from the
    // background.
    setHeightOfOneImage(size.getHeight());
    autoComputeHeightOfOneImage();
}

void CAnimKnob::autoComputeHeightOfOneImage()
{
    CBitmap* bitmap = getBackground();
    if (bitmap == nullptr || heightOfOneImage <= 0.)
        return;
    // Only whole frames count: a 300-pixel strip of 40-pixel frames gives 7, the partial frame
    // dropped.
    subPixmaps = static_cast<int32_t>(bitmap->getHeight() / heightOfOneImage);
}

CPoint CAnimKnob::frameOffsetFor(float v) const
{
    // A value that is not a number or below 0, or no frames, shows the first frame.
    if (!(v >= 0.f) || subPixmaps < 1)
        return CPoint(0, 0);
    // inverseBitmap runs the strip in reverse; frameTop is given the last frame index, subPixmaps
    // - 1.
    const double f = inverseBitmap ? 1. - static_cast<double>(v) : static_cast<double>(v);
    return CPoint(0, zarn::toolkit::frameTop(f, subPixmaps - 1, heightOfOneImage));
}

void CAnimKnob::draw(CDrawContext* context)
{
    if (CBitmap* bitmap = getDrawBackground())
        bitmap->draw(context, size, frameOffsetFor(value));
    setDirty(false);
}

} // namespace VSTGUI
