// The toolkit's basic types: reference-counted objects with a notify hook, geometry in doubles,
// colours, mouse button state and event results.
// Threads: UI thread only, like every view.
#pragma once

#include <cstdint>
#include <cstring>

namespace zarn::toolkit {

// Class-name comparison for isTypeOf: a null name matches nothing.
inline bool namesEqual(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

// Points a counted slot at `value`: the new object is remembered before the old one is
// forgotten, so handing in the object already held never deletes it. False when the slot
// held `value` already.
template <class T>
bool exchangeReference(T*& slot, T* value)
{
    if (value == slot)
        return false;
    if (value != nullptr)
        value->remember();
    if (slot != nullptr)
        slot->forget();
    slot = value;
    return true;
}

} // namespace zarn::toolkit

namespace VSTGUI {

using CCoord = double;
using IdStringPtr = const char*;
using UTF8StringPtr = const char*;

enum CMessageResult
{
    kMessageUnknown = 0,
    kMessageNotified = 1,
};

// A new object holds one reference, owned by whoever made it; forget() of the last one deletes.
class CBaseObject
{
public:
    CBaseObject() = default;
    // A copy is a new object: it starts with its own single reference.
    CBaseObject(const CBaseObject&) {}
    CBaseObject& operator=(const CBaseObject&) { return *this; }
    virtual ~CBaseObject() = default;

    virtual void remember() { ++nbReference; }
    virtual void forget()
    {
        if (--nbReference == 0)
            delete this;
    }
    int32_t getNbReference() const { return nbReference; }

    virtual CMessageResult notify(CBaseObject* sender, IdStringPtr message)
    {
        (void)sender;
        (void)message;
        return kMessageUnknown;
    }
    virtual bool isTypeOf(IdStringPtr name) const { return zarn::toolkit::namesEqual(name, "CBaseObject"); }

private:
    int32_t nbReference = 1;
};

struct CPoint
{
    CCoord x = 0.;
    CCoord y = 0.;

    constexpr CPoint() = default;
    constexpr CPoint(CCoord x, CCoord y) : x(x), y(y) {}
    CPoint& offset(CCoord dx, CCoord dy)
    {
        x += dx;
        y += dy;
        return *this;
    }
    CPoint& offset(const CPoint& p) { return offset(p.x, p.y); }
    CPoint operator+(const CPoint& p) const { return {x + p.x, y + p.y}; }
    CPoint operator-(const CPoint& p) const { return {x - p.x, y - p.y}; }
    bool operator==(const CPoint& p) const { return x == p.x && y == p.y; }
    bool operator!=(const CPoint& p) const { return !(*this == p); }
};

struct CRect
{
    CCoord left = 0.;
    CCoord top = 0.;
    CCoord right = 0.;
    CCoord bottom = 0.;

    constexpr CRect() = default;
    constexpr CRect(CCoord left, CCoord top, CCoord right, CCoord bottom)
        : left(left)
        , top(top)
        , right(right)
        , bottom(bottom)
    {}
    CRect(const CPoint& origin, const CPoint& size)
        : left(origin.x)
        , top(origin.y)
        , right(origin.x + size.x)
        , bottom(origin.y + size.y)
    {}

    CCoord getWidth() const { return right - left; }
    CCoord getHeight() const { return bottom - top; }
    CRect& setWidth(CCoord w)
    {
        right = left + w;
        return *this;
    }
    CRect& setHeight(CCoord h)
    {
        bottom = top + h;
        return *this;
    }
    CPoint getTopLeft() const { return {left, top}; }
    CPoint getBottomRight() const { return {right, bottom}; }
    CPoint getSize() const { return {getWidth(), getHeight()}; }
    CPoint getCenter() const { return {left + getWidth() / 2., top + getHeight() / 2.}; }
    // Moves the rectangle so its top left is `p`, keeping its size.
    CRect& setTopLeft(const CPoint& p)
    {
        CCoord w = getWidth(), h = getHeight();
        left = p.x;
        top = p.y;
        right = left + w;
        bottom = top + h;
        return *this;
    }
    CRect& setSize(const CPoint& s)
    {
        right = left + s.x;
        bottom = top + s.y;
        return *this;
    }
    CRect& moveTo(CCoord x, CCoord y) { return setTopLeft({x, y}); }
    CRect& offset(CCoord dx, CCoord dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    CRect& offset(const CPoint& p) { return offset(p.x, p.y); }
    CRect& inset(CCoord dx, CCoord dy)
    {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
        return *this;
    }
    bool isEmpty() const { return right <= left || bottom <= top; }
    // Left and top edges inside, right and bottom outside (for drawing regions).
    bool pointInside(const CPoint& p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    // All four edges inside (for hit tests).
    bool pointInsideInclusive(const CPoint& p) const
    {
        return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
    }
    bool rectOverlap(const CRect& r) const
    {
        return r.left < right && r.right > left && r.top < bottom && r.bottom > top;
    }
    // Intersection; an empty rectangle when they do not overlap.
    CRect& bound(const CRect& r)
    {
        if (left < r.left)
            left = r.left;
        if (top < r.top)
            top = r.top;
        if (right > r.right)
            right = r.right;
        if (bottom > r.bottom)
            bottom = r.bottom;
        if (right < left)
            right = left;
        if (bottom < top)
            bottom = top;
        return *this;
    }
    CRect& unite(const CRect& r)
    {
        if (r.left < left)
            left = r.left;
        if (r.top < top)
            top = r.top;
        if (r.right > right)
            right = r.right;
        if (r.bottom > bottom)
            bottom = r.bottom;
        return *this;
    }
    bool operator==(const CRect& r) const
    {
        return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
    }
    bool operator!=(const CRect& r) const { return !(*this == r); }
};

struct CColor
{
    uint8_t red = 255;
    uint8_t green = 255;
    uint8_t blue = 255;
    uint8_t alpha = 255;

    constexpr CColor() = default;
    constexpr CColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) : red(r), green(g), blue(b), alpha(a)
    {}
    bool operator==(const CColor& c) const
    {
        return red == c.red && green == c.green && blue == c.blue && alpha == c.alpha;
    }
    bool operator!=(const CColor& c) const { return !(*this == c); }
};

// The standard colours; the description names them "~ BlackCColor" and so on.
inline constexpr CColor kTransparentCColor(255, 255, 255, 0);
inline constexpr CColor kBlackCColor(0, 0, 0, 255);
inline constexpr CColor kWhiteCColor(255, 255, 255, 255);
inline constexpr CColor kGreyCColor(127, 127, 127, 255);
inline constexpr CColor kRedCColor(255, 0, 0, 255);
inline constexpr CColor kGreenCColor(0, 255, 0, 255);
inline constexpr CColor kBlueCColor(0, 0, 255, 255);
inline constexpr CColor kYellowCColor(255, 255, 0, 255);
inline constexpr CColor kMagentaCColor(255, 0, 255, 255);
inline constexpr CColor kCyanCColor(0, 255, 255, 255);

// Mouse buttons and modifiers of an event, or of the system's current state.
enum CButton : int32_t
{
    kLButton = 1 << 1,
    kMButton = 1 << 2,
    kRButton = 1 << 3,
    kShift = 1 << 4,
    kControl = 1 << 5,
    kAlt = 1 << 6,
    kDoubleClick = 1 << 7,
    kButton4 = 1 << 8,
    kButton5 = 1 << 9,
};
inline constexpr int32_t kMouseButtonMask = kLButton | kMButton | kRButton | kButton4 | kButton5;
inline constexpr int32_t kModifierMask = kShift | kControl | kAlt;

class CButtonState
{
public:
    constexpr CButtonState(int32_t state = 0) : state(state) {}
    int32_t getButtonState() const { return state & kMouseButtonMask; }
    int32_t getModifierState() const { return state & kModifierMask; }
    // Exactly the left button of the five, whatever the modifiers.
    bool isLeftButton() const { return getButtonState() == kLButton; }
    bool isRightButton() const { return getButtonState() == kRButton; }
    bool isDoubleClick() const { return (state & kDoubleClick) != 0; }
    int32_t operator&(int32_t mask) const { return state & mask; }
    operator int32_t() const { return state; }

private:
    int32_t state;
};

// How knobs follow a drag (VSTGUIEditorInterface::getKnobMode).
enum KnobMode : int32_t
{
    kCircularMode = 0,
    kRelativCircularMode = 1,
    kLinearMode = 2,
};

enum CMouseEventResult
{
    kMouseEventNotImplemented = 0,
    kMouseEventHandled,
    kMouseEventNotHandled,
    kMouseDownEventHandledButDontNeedMovedOrUpEvents,
    kMouseMoveEventHandledButDontNeedMoreEvents,
};

// A key as a view receives it: `character` is the UTF-32 code point (0 for none), `virt` the
// X keysym, `modifier` the modifier bits of CButton.
struct VstKeyCode
{
    uint32_t character = 0;
    uint32_t virt = 0;
    int32_t modifier = 0;
};

enum CHoriTxtAlign
{
    kLeftText = 0,
    kCenterText,
    kRightText,
};

enum CDrawStyle
{
    kDrawStroked = 0,
    kDrawFilled,
    kDrawFilledAndStroked,
};

enum CDrawMode
{
    kAliasing = 0,
    kAntiAliasing = 1,
};

// Styles of sliders, meters and text displays.
enum CViewStyle : int32_t
{
    kHorizontal = 1 << 0,
    kVertical = 1 << 1,
    kLeft = 1 << 2,
    kRight = 1 << 3,
    kTop = 1 << 4,
    kBottom = 1 << 5,
    kShadowText = 1 << 6,
    k3DIn = 1 << 7,
    k3DOut = 1 << 8,
    kNoTextStyle = 1 << 11,
    kNoDrawStyle = 1 << 12,
    kRoundRectStyle = 1 << 13,
    kNoFrame = 1 << 14,
};

} // namespace VSTGUI
