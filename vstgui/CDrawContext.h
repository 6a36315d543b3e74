// Drawing on cairo: the context every view draws into, and the fonts it draws text with.
// The standard fonts all map to "Liberation Sans" (metric-compatible with the fonts the
// descriptions were laid out with; Debian fonts-liberation2).
// Threads: UI thread only.
#pragma once

#include "vstgui/CBaseObject.h"

#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace VSTGUI {

enum CTxtFace : int32_t
{
    kNormalFace = 0,
    kBoldFace = 1 << 1,
    kItalicFace = 1 << 2,
    kUnderlineFace = 1 << 3,
};

class CFontDesc : public CBaseObject
{
public:
    CFontDesc(const char* name = "", CCoord size = 0, int32_t style = kNormalFace);
    CFontDesc(const CFontDesc& other) = default;
    CFontDesc& operator=(const CFontDesc& other) = default;

    const std::string& getName() const { return name; }
    CCoord getSize() const { return size; }
    int32_t getStyle() const { return style; }
    void setName(const char* value) { name = value != nullptr ? value : ""; }
    void setSize(CCoord value) { size = value; }
    void setStyle(int32_t value) { style = value; }

    // The family cairo is asked for: the standard fonts and unknown names map to Liberation Sans.
    const char* getFamily() const;

    // Releases the process-wide font caches; safe to call any number of times.
    static void cleanup();

private:
    std::string name;
    CCoord size;
    int32_t style;
};

using CFontRef = CFontDesc*;

// No text is drawn smaller than this, in pixels: a font below it is drawn at this size.
inline constexpr CCoord kMinimumFontSize = 9.;

// A text as it is drawn into a box: its own text at its own size where that fits, else shrunk
// in half-pixel steps (not below kMinimumFontSize), else cut at the end with an ellipsis.
struct FittedString
{
    std::string text;
    CCoord size = 0.;
};

// The standard fonts; they live for the whole process and are never deleted.
extern const CFontRef kSystemFont;
extern const CFontRef kNormalFontVeryBig;
extern const CFontRef kNormalFontBig;
extern const CFontRef kNormalFont;
extern const CFontRef kNormalFontSmall;
extern const CFontRef kNormalFontSmaller;
extern const CFontRef kNormalFontVerySmall;
extern const CFontRef kSymbolFont;

class CDrawContext
{
public:
    // Draws through `context` (not owned); `surfaceRect` is the area it may draw into.
    CDrawContext(cairo_t* context, const CRect& surfaceRect);
    ~CDrawContext();
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    cairo_t* getCairo() const { return cr; }

    void setFrameColor(const CColor& color) { frameColor = color; }
    const CColor& getFrameColor() const { return frameColor; }
    void setFillColor(const CColor& color) { fillColor = color; }
    const CColor& getFillColor() const { return fillColor; }
    void setFontColor(const CColor& color) { fontColor = color; }
    const CColor& getFontColor() const { return fontColor; }
    void setLineWidth(CCoord width) { lineWidth = width; }
    CCoord getLineWidth() const { return lineWidth; }
    void setDrawMode(int32_t mode) { drawMode = mode; }
    int32_t getDrawMode() const { return drawMode; }
    // Alpha applied to everything drawn, 0..1.
    void setGlobalAlpha(float alpha);
    float getGlobalAlpha() const { return globalAlpha; }
    // `size` 0 keeps the font's own size; `style` -1 keeps its own style.
    void setFont(const CFontRef font, CCoord size = 0, int32_t style = -1);
    const CFontDesc& getFont() const { return font; }

    // Clip in the current coordinates; always inside the clip of the enclosing state.
    void setClipRect(const CRect& clip);
    CRect getClipRect() const { return clipRect; }
    // The origin of the current coordinates in surface pixels.
    const CPoint& getOffset() const { return offset; }
    // Moves the origin (containers draw their children in their own coordinates).
    void translate(const CPoint& delta);

    // Saves colours, line width, font, alpha, clip and origin; restore pops them.
    void saveGlobalState();
    void restoreGlobalState();

    void moveTo(const CPoint& point);
    void lineTo(const CPoint& point);
    void drawLine(const CPoint& start, const CPoint& end);
    void drawLines(const std::vector<CPoint>& points);
    void drawPolygon(const std::vector<CPoint>& points, CDrawStyle style = kDrawStroked);
    void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked);
    void drawRoundRect(const CRect& rect, CCoord radius, CDrawStyle style = kDrawStroked);
    void drawEllipse(const CRect& rect, CDrawStyle style = kDrawStroked);
    // Angles in degrees, 0 at 3 o'clock, growing clockwise.
    void drawArc(const CRect& rect, float startAngle, float endAngle, CDrawStyle style = kDrawStroked);
    void fillRect(const CRect& rect, const CColor& color);

    // UTF-8 text, vertically centred in `rect` and fitted to its width (fitString).
    void drawString(UTF8StringPtr text, const CRect& rect, CHoriTxtAlign align = kCenterText,
                    bool antialias = true);
    // UTF-8 text with its baseline starting at `point`.
    void drawString(UTF8StringPtr text, const CPoint& point, bool antialias = true);
    CCoord getStringWidth(UTF8StringPtr text);
    // `text` fitted to `width` in the current font; the fonts installed decide the outcome, so
    // the same description fits with whichever family fontconfig gives for Liberation Sans.
    FittedString fitString(UTF8StringPtr text, CCoord width);

private:
    struct State
    {
        CColor frameColor, fillColor, fontColor;
        CCoord lineWidth;
        int32_t drawMode;
        float globalAlpha;
        CFontDesc font;
        CRect clipRect;
        CPoint offset;
    };

    void applyColor(const CColor& color);
    void applyLine();
    void applyFont(CCoord size = 0.);
    void finishPath(CDrawStyle style);

    cairo_t* cr;
    CColor frameColor = kBlackCColor;
    CColor fillColor = kWhiteCColor;
    CColor fontColor = kWhiteCColor;
    CCoord lineWidth = 1.;
    int32_t drawMode = kAntiAliasing;
    float globalAlpha = 1.f;
    CFontDesc font;
    CRect clipRect;
    CRect surfaceRect; // in surface pixels
    CPoint offset;
    CPoint penPosition;
    std::vector<State> states;
};

} // namespace VSTGUI
