/*
 * Draws a control's value as text over a background bitmap or a colour fill, with an optional
 * frame and shadowed text. CTextLabel draws fixed text through the same drawBack/drawText steps,
 * and CTextEdit adds typing on top of it. In CTextEdit, a left press snapshots the text, opens an
 * edit gesture and takes focus; keys add or remove UTF-8 characters; Return or Enter commits,
 * Escape restores the snapshot, and removal from the view tree restores it without telling the
 * listener.
 */
#include "vstgui/CParamDisplay.h"

#include "vstgui/CBitmap.h"
#include "vstgui/CFrame.h"

#include <cstdio>

namespace VSTGUI {
namespace {

constexpr uint32_t kKeyReturn = 0xff0d;
constexpr uint32_t kKeyEnter = 0xff8d;
constexpr uint32_t kKeyEscape = 0xff1b;
constexpr uint32_t kKeyBackSpace = 0xff08;

// Encodes one code point as UTF-8. Example: 0xE9 becomes 0xC3 0xA9. Values of 0x110000 or more
// append nothing.
void appendUtf8(std::string& text, uint32_t c)
{
    if (c < 0x80)
        text += static_cast<char>(c);
    else if (c < 0x800)
    {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x110000)
    {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Removes the last whole UTF-8 character by popping continuation bytes up to and including the
// lead byte.
void popUtf8(std::string& text)
{
    while (!text.empty())
    {
        const unsigned char last = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((last & 0xC0) != 0x80)
            break;
    }
}

} // namespace

// A plain display has no listener and tag -1. A background bitmap makes it opaque.
CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, int32_t style)
    : CControl(size, nullptr, -1, background)
    , font(kNormalFont)
    , style(style)
{
    if (background != nullptr)
        setTransparency(false);
}

CParamDisplay::CParamDisplay(const CParamDisplay& other) = default;

CParamDisplay::~CParamDisplay() = default;

void CParamDisplay::setFont(CFontRef value)
{
    // A null font is ignored, but the display is still marked for redraw.
    if (value != nullptr)
        font = value;
    setDirty(true);
}

void CParamDisplay::draw(CDrawContext* context)
{
    std::string text;
    // valueToString may decline by returning false. The value is then printed with precision
    // clamped to 0..12 digits, e.g. 3.14159 with precision 2 gives "3.14".
    if (!valueToString || !valueToString(value, text))
    {
        char buffer[64];
        const int digits = precision < 0 ? 0 : (precision > 12 ? 12 : precision);
        std::snprintf(buffer, sizeof buffer, "%.*f", digits, static_cast<double>(value));
        text = buffer;
    }
    drawBack(context);
    drawText(context, text.c_str());
    setDirty(false);
}

void CParamDisplay::drawBack(CDrawContext* context, CBitmap* newBack)
{
    // A bitmap passed in replaces the background for this draw only.
    CBitmap* bitmap = newBack != nullptr ? newBack : getDrawBackground();
    if (bitmap != nullptr)
    {
        bitmap->draw(context, size);
        return;
    }
    // A transparent display draws neither its back colour nor its frame.
    if ((style & kNoDrawStyle) != 0 || transparent)
        return;
    // A frame is stroked only when none of kNoFrame, k3DIn or k3DOut is set and frameWidth is
    // positive.
    const bool round = (style & kRoundRectStyle) != 0;
    context->setFillColor(backColor);
    if (round)
        context->drawRoundRect(size, roundRectRadius, kDrawFilled);
    else
        context->drawRect(size, kDrawFilled);
    if ((style & (kNoFrame | k3DIn | k3DOut)) == 0 && frameWidth > 0.)
    {
        context->setFrameColor(frameColor);
        context->setLineWidth(frameWidth);
        if (round)
            context->drawRoundRect(size, roundRectRadius, kDrawStroked);
        else
            context->drawRect(size, kDrawStroked);
    }
}

void CParamDisplay::drawText(CDrawContext* context, UTF8StringPtr text)
{
    // Null text, either no-text or no-draw style, or textTransparency draws nothing.
    if (text == nullptr || (style & (kNoTextStyle | kNoDrawStyle)) != 0 || textTransparency)
        return;
    CRect textRect = size;
    // Inset horizontally by textInset.x plus kTextMargin, and vertically by textInset.y.
    textRect.inset(textInset.x + kTextMargin, textInset.y);
    context->setFont(font);
    // The shadow is drawn one pixel right and down first, so the main text lands over it.
    if ((style & kShadowText) != 0)
    {
        CRect shadow = textRect;
        shadow.offset(1, 1);
        context->setFontColor(shadowColor);
        context->drawString(text, shadow, horiAlign, antialias);
    }
    context->setFontColor(fontColor);
    context->drawString(text, textRect, horiAlign, antialias);
}

// ---------------------------------------------------------------------------------------------
CTextLabel::CTextLabel(const CRect& size, UTF8StringPtr text, CBitmap* background, int32_t style)
    : CParamDisplay(size, background, style)
{
    setText(text);
}

void CTextLabel::setText(UTF8StringPtr value)
{
    // Null becomes empty. An unchanged text causes no redraw.
    const std::string next = value != nullptr ? value : "";
    if (next == text)
        return;
    text = next;
    setDirty(true);
}

void CTextLabel::draw(CDrawContext* context)
{
    drawBack(context);
    drawText(context, text.c_str());
    setDirty(false);
}

// ---------------------------------------------------------------------------------------------
CTextEdit::CTextEdit(const CRect& size, CControlListener* listener, int32_t tag, UTF8StringPtr text,
                     CBitmap* background, int32_t style)
    : CTextLabel(size, text, background, style)
{
    this->listener = listener;
    this->tag = tag;
    // Asks for focus so that key presses reach onKeyDown.
    setWantsFocus(true);
}

CTextEdit::CTextEdit(const CTextEdit& other) : CTextLabel(other) {}

CMouseEventResult CTextEdit::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    (void)where;
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    // Only the first press snapshots the text and opens the gesture; presses while typing change
    // nothing.
    if (!editingText)
    {
        textBeforeEdit = text;
        editingText = true;
        beginEdit();
        if (CFrame* frame = getFrame())
            frame->setFocusView(this);
        setDirty(true);
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CTextEdit::finishEditing(bool cancel)
{
    if (!editingText)
        return;
    // Both commit and cancel close the gesture with endEdit. valueChanged fires only for a commit
    // whose text differs from the snapshot.
    editingText = false;
    if (cancel)
        text = textBeforeEdit;
    else if (text != textBeforeEdit)
        valueChanged();
    endEdit();
    setDirty(true);
    // Focus is released only if this view still holds it.
    if (CFrame* frame = getFrame())
        if (frame->getFocusView() == this)
            frame->setFocusView(nullptr);
}

int32_t CTextEdit::onKeyDown(VstKeyCode& key)
{
    if (!editingText)
        return -1;
    // Returns -1 (not handled) when not typing and for unlisted keys, and 1 after a handled key.
    if (key.virt == kKeyReturn || key.virt == kKeyEnter)
        finishEditing(false);
    else if (key.virt == kKeyEscape)
        finishEditing(true);
    else if (key.virt == kKeyBackSpace)
        popUtf8(text);
    else if (key.character >= 0x20 && key.character != 0x7F && (key.modifier & (kControl | kAlt)) == 0)
        appendUtf8(text, key.character);
    else
        return -1;
    setDirty(true);
    return 1;
}

bool CTextEdit::removed(CView* parent)
{
    if (editingText)
    {
        // Leaving the tree ends typing without telling anyone.
        editingText = false;
        text = textBeforeEdit;
        editing = 0;
    }
    return CTextLabel::removed(parent);
}

void CTextEdit::draw(CDrawContext* context)
{
    CTextLabel::draw(context);
    if (editingText)
    {
        // A caret after the text.
        context->setFont(font);
        CRect textRect = size;
        textRect.inset(textInset.x, textInset.y);
        const CCoord width = context->getStringWidth(text.c_str());
        // Left-aligned example: textRect.left 10 and text width 40 put the caret at x = 52.
        // Centred text puts it just past the right end of the centred string, and right-aligned
        // text at the right edge less one pixel.
        CCoord x = textRect.left + 2 + width;
        if (horiAlign == kCenterText)
            x = textRect.left + (textRect.getWidth() + width) / 2. + 1;
        else if (horiAlign == kRightText)
            x = textRect.right - 1;
        context->setFrameColor(fontColor);
        context->setLineWidth(1);
        // The caret stops 3 pixels short of the text area's top and bottom.
        context->drawLine(CPoint(x, textRect.top + 3), CPoint(x, textRect.bottom - 3));
    }
    setDirty(false);
}

} // namespace VSTGUI
