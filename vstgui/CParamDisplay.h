// Text displays: the value display, the fixed label and the editable text field.
// Threads: UI thread only.
#pragma once

#include "vstgui/CControl.h"
#include "vstgui/CDrawContext.h"

#include <functional>
#include <string>

namespace VSTGUI {

class CParamDisplay : public CControl
{
public:
    // Text keeps this far off the box's left and right edges (and off the plates drawn behind
    // menus), beside the text inset.
    static constexpr CCoord kTextMargin = 2.;

    // Writes the text for `value`; false leaves the default formatting.
    using ValueToString = std::function<bool(float value, std::string& text)>;

    CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32_t style = 0);
    CParamDisplay(const CParamDisplay& other);
    ~CParamDisplay() override;

    void draw(CDrawContext* context) override;
    // Background: the bitmap; else, unless transparent, the back colour and the frame (not with
    // kNoFrame); corners rounded by the round-rect radius with kRoundRectStyle.
    virtual void drawBack(CDrawContext* context, CBitmap* newBack = nullptr);
    virtual void drawText(CDrawContext* context, UTF8StringPtr text);

    void setFont(CFontRef value);
    CFontRef getFont() const { return font; }
    void setFontColor(const CColor& color) { fontColor = color; }
    const CColor& getFontColor() const { return fontColor; }
    void setBackColor(const CColor& color) { backColor = color; }
    const CColor& getBackColor() const { return backColor; }
    void setFrameColor(const CColor& color) { frameColor = color; }
    const CColor& getFrameColor() const { return frameColor; }
    void setShadowColor(const CColor& color) { shadowColor = color; }
    const CColor& getShadowColor() const { return shadowColor; }
    void setHoriAlign(CHoriTxtAlign value) { horiAlign = value; }
    CHoriTxtAlign getHoriAlign() const { return horiAlign; }
    void setTextInset(const CPoint& value) { textInset = value; }
    const CPoint& getTextInset() const { return textInset; }
    void setStyle(int32_t value) { style = value; }
    int32_t getStyle() const { return style; }
    void setFrameWidth(CCoord value) { frameWidth = value; }
    CCoord getFrameWidth() const { return frameWidth; }
    void setRoundRectRadius(CCoord value) { roundRectRadius = value; }
    CCoord getRoundRectRadius() const { return roundRectRadius; }
    void setPrecision(int32_t digits) { precision = digits; }
    int32_t getPrecision() const { return precision; }
    void setTextTransparency(bool state) { textTransparency = state; }
    bool getTextTransparency() const { return textTransparency; }
    void setAntialias(bool state) { antialias = state; }
    void setValueToStringFunction(ValueToString function) { valueToString = std::move(function); }

    CView* newCopy() const override { return new CParamDisplay(*this); }
    bool isTypeOf(IdStringPtr name) const override
    {
        return zarn::toolkit::namesEqual(name, "CParamDisplay") || CControl::isTypeOf(name);
    }

protected:
    ValueToString valueToString;
    CFontRef font;
    CColor fontColor = kWhiteCColor;
    CColor backColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    CColor shadowColor = kRedCColor;
    CHoriTxtAlign horiAlign = kCenterText;
    CPoint textInset;
    int32_t style;
    CCoord frameWidth = 1.;
    CCoord roundRectRadius = 6.;
    int32_t precision = 2;
    bool textTransparency = false;
    bool antialias = true;
};

// Shows a fixed text instead of the value.
class CTextLabel : public CParamDisplay
{
public:
    CTextLabel(const CRect& size, UTF8StringPtr text = nullptr, CBitmap* background = nullptr,
               int32_t style = 0);
    CTextLabel(const CTextLabel& other) = default;

    virtual void setText(UTF8StringPtr value);
    void setText(const std::string& value) { setText(value.c_str()); }
    UTF8StringPtr getText() const { return text.c_str(); }
    void draw(CDrawContext* context) override;

    CView* newCopy() const override { return new CTextLabel(*this); }
    bool isTypeOf(IdStringPtr name) const override
    {
        return zarn::toolkit::namesEqual(name, "CTextLabel") || CParamDisplay::isTypeOf(name);
    }

protected:
    std::string text;
};

// A text field: a left press takes the keyboard focus; Return or losing the focus commits the
// text (valueChanged, the listener reads getText), Escape restores the text it had.
class CTextEdit : public CTextLabel
{
public:
    CTextEdit(const CRect& size, CControlListener* listener, int32_t tag, UTF8StringPtr text = nullptr,
              CBitmap* background = nullptr, int32_t style = 0);
    CTextEdit(const CTextEdit& other);

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& key) override;
    bool removed(CView* parent) override;
    void draw(CDrawContext* context) override;
    // Losing the keyboard focus commits the text.
    void looseFocus() override { finishEditing(false); }

    bool isEditingText() const { return editingText; }
    // Ends typing: commits the text, or with `cancel` restores it.
    void finishEditing(bool cancel);

    CView* newCopy() const override { return new CTextEdit(*this); }
    bool isTypeOf(IdStringPtr name) const override
    {
        return zarn::toolkit::namesEqual(name, "CTextEdit") || CTextLabel::isTypeOf(name);
    }

protected:
    std::string textBeforeEdit;
    bool editingText = false;
};

} // namespace VSTGUI
