/*
 * Wraps a cairo context with the state VSTGUI drawing expects: colours, line width, draw mode,
 * global alpha, font, clip rectangle and translation offset. The constructor saves cairo's state
 * and the destructor unwinds every saved state before restoring it, returning the caller's cairo
 * state. saveGlobalState and restoreGlobalState keep their own stack in step with cairo_save and
 * cairo_restore. Every shape builds a cairo path and hands it to finishPath, which applies line
 * settings and colours and clears the path. Shapes with non-finite coordinates are dropped. Boxed
 * text is first shrunk, then shortened with an ellipsis, to fit its rectangle.
 */
#include "vstgui/CDrawContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace VSTGUI {
namespace {

constexpr const char* kFamily = "Liberation Sans";

// Process-lifetime standard fonts: never deleted, so cleanup() and any number of calls are safe.
CFontDesc systemFont("~ SystemFont", 12);
CFontDesc normalFontVeryBig("~ NormalFontVeryBig", 18);
CFontDesc normalFontBig("~ NormalFontBig", 14);
CFontDesc normalFont("~ NormalFont", 12);
CFontDesc normalFontSmall("~ NormalFontSmall", 11);
CFontDesc normalFontSmaller("~ NormalFontSmaller", 10);
CFontDesc normalFontVerySmall("~ NormalFontVerySmall", 9);
CFontDesc symbolFont("~ SymbolFont", 12);

bool finite(const CRect& r)
{
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) && std::isfinite(r.bottom);
}

bool finite(const CPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

const CFontRef kSystemFont = &systemFont;
const CFontRef kNormalFontVeryBig = &normalFontVeryBig;
const CFontRef kNormalFontBig = &normalFontBig;
const CFontRef kNormalFont = &normalFont;
const CFontRef kNormalFontSmall = &normalFontSmall;
const CFontRef kNormalFontSmaller = &normalFontSmaller;
const CFontRef kNormalFontVerySmall = &normalFontVerySmall;
const CFontRef kSymbolFont = &symbolFont;

// A null name is stored as empty text.
CFontDesc::CFontDesc(const char* name, CCoord size, int32_t style)
    : name(name != nullptr ? name : "")
    , size(size)
    , style(style)
{}

const char* CFontDesc::getFamily() const
{
    // Every font of the descriptions is drawn with the one family installed for the editor.
    return kFamily;
}

void CFontDesc::cleanup()
{
    // Fonts are selected through cairo's toy API per draw; nothing is cached that needs freeing.
}

CDrawContext::CDrawContext(cairo_t* context, const CRect& surfaceRect)
    : cr(context)
    , font(*kNormalFont)
    , clipRect(surfaceRect)
    , surfaceRect(surfaceRect)
{
    // Matched by the final cairo_restore in the destructor.
    cairo_save(cr);
}

CDrawContext::~CDrawContext()
{
    // States the caller left saved are popped here, keeping cairo's save and restore calls
    // balanced.
    while (!states.empty())
        restoreGlobalState();
    cairo_restore(cr);
}

void CDrawContext::setGlobalAlpha(float alpha)
{
    // Example: 1.4 becomes 1 and -0.2 becomes 0.
    globalAlpha = alpha < 0.f ? 0.f : (alpha > 1.f ? 1.f : alpha);
}

void CDrawContext::setFont(const CFontRef value, CCoord size, int32_t style)
{
    if (value == nullptr)
        return;
    // The description is copied, so later changes to the passed font do not reach this context.
    font = *value;
    // A size of 0 or less, or a negative style, keeps the passed font's own value.
    if (size > 0)
        font.setSize(size);
    if (style >= 0)
        font.setStyle(style);
}

void CDrawContext::setClipRect(const CRect& clip)
{
    if (!finite(clip))
        return;
    // The clip never grows beyond the saved state's clip.
    CRect bounded = clip;
    // The outer limit is the surface before any save, otherwise the clip of the last saved state.
    CRect outer = states.empty() ? surfaceRect : states.back().clipRect;
    // The saved clip is held in the saved offset's coordinates. Example: a saved offset (0, 0), a
    // current offset (10, 10) and a saved clip (0, 0, 100, 100) give an outer limit of (-10, -10,
    // 90, 90).
    outer.offset((states.empty() ? CPoint() : states.back().offset) - offset);
    bounded.bound(outer);
    clipRect = bounded;
    cairo_reset_clip(cr);
    cairo_rectangle(cr, clipRect.left, clipRect.top, clipRect.getWidth(), clipRect.getHeight());
    cairo_clip(cr);
}

void CDrawContext::translate(const CPoint& delta)
{
    if (!finite(delta))
        return;
    cairo_translate(cr, delta.x, delta.y);
    offset.offset(delta);
    // The clip is kept in the new coordinates, so it still covers the same device pixels.
    clipRect.offset(-delta.x, -delta.y);
}

void CDrawContext::saveGlobalState()
{
    states.push_back(
        {frameColor, fillColor, fontColor, lineWidth, drawMode, globalAlpha, font, clipRect, offset});
    cairo_save(cr);
}

void CDrawContext::restoreGlobalState()
{
    // Restoring with nothing saved does nothing and skips cairo_restore, so the constructor's save
    // is not undone.
    if (states.empty())
        return;
    const State& s = states.back();
    frameColor = s.frameColor;
    fillColor = s.fillColor;
    fontColor = s.fontColor;
    lineWidth = s.lineWidth;
    drawMode = s.drawMode;
    globalAlpha = s.globalAlpha;
    font = s.font;
    clipRect = s.clipRect;
    offset = s.offset;
    states.pop_back();
    cairo_restore(cr);
}

void CDrawContext::applyColor(const CColor& color)
{
    // Channels are 0..255. Example: alpha 128 with global alpha 0.5 gives about 0.25.
    cairo_set_source_rgba(cr, color.red / 255., color.green / 255., color.blue / 255.,
                          color.alpha / 255. * globalAlpha);
}

void CDrawContext::applyLine()
{
    cairo_set_line_width(cr, lineWidth);
    // Only kAntiAliasing mode smooths lines.
    cairo_set_antialias(cr, drawMode == kAntiAliasing ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void CDrawContext::applyFont(CCoord size)
{
    const int32_t style = font.getStyle();
    cairo_select_font_face(cr, font.getFamily(),
                           (style & kItalicFace) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           (style & kBoldFace) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    // A size of 0 or less means the font's own size, or 12 when that is not positive; cairo never
    // gets less than kMinimumFontSize.
    if (size <= 0.)
        size = font.getSize() > 0 ? font.getSize() : 12.;
    cairo_set_font_size(cr, std::max(size, kMinimumFontSize));
}

void CDrawContext::finishPath(CDrawStyle style)
{
    applyLine();
    if (style == kDrawFilled || style == kDrawFilledAndStroked)
    {
        applyColor(fillColor);
        // The fill keeps the path when a stroke follows, so both use one path.
        if (style == kDrawFilledAndStroked)
            cairo_fill_preserve(cr);
        else
            cairo_fill(cr);
    }
    if (style == kDrawStroked || style == kDrawFilledAndStroked)
    {
        applyColor(frameColor);
        cairo_stroke(cr);
    }
    // Clears the path, so the next shape starts empty whatever style was drawn.
    cairo_new_path(cr);
}

void CDrawContext::moveTo(const CPoint& point)
{
    penPosition = point;
}

void CDrawContext::lineTo(const CPoint& point)
{
    // The pen moves even when drawLine drops a non-finite segment.
    drawLine(penPosition, point);
    penPosition = point;
}

void CDrawContext::drawLine(const CPoint& start, const CPoint& end)
{
    // A coordinate that is not a number would leave cairo in an error state for the whole draw.
    if (!finite(start) || !finite(end))
        return;
    // Odd line widths on whole pixels are centred on pixel middles, so one-pixel lines are sharp.
    const double shift = std::fmod(lineWidth, 2.) == 1. ? 0.5 : 0.;
    // Example: width 1 or 3 shifts by 0.5, while width 2 or 1.5 shifts by 0.
    cairo_move_to(cr, start.x + shift, start.y + shift);
    cairo_line_to(cr, end.x + shift, end.y + shift);
    finishPath(kDrawStroked);
}

void CDrawContext::drawLines(const std::vector<CPoint>& points)
{
    // Points pair up as separate segments: five points give two lines and the fifth is ignored.
    for (size_t i = 1; i < points.size(); i += 2)
        drawLine(points[i - 1], points[i]);
}

void CDrawContext::drawPolygon(const std::vector<CPoint>& points, CDrawStyle style)
{
    // Fewer than two points draw nothing, and one non-finite point drops the whole polygon.
    if (points.size() < 2)
        return;
    for (const CPoint& p : points)
        if (!finite(p))
            return;
    cairo_move_to(cr, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i)
        cairo_line_to(cr, points[i].x, points[i].y);
    cairo_close_path(cr);
    finishPath(style);
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style)
{
    if (!finite(rect))
        return;
    if (style == kDrawStroked)
    {
        // A stroked rectangle lies inside its bounds.
        const double half = lineWidth / 2.;
        // Example: width 2 on a 0..10 rectangle traces 1..9, so the stroke covers exactly 0..10.
        cairo_rectangle(cr, rect.left + half, rect.top + half, rect.getWidth() - lineWidth,
                        rect.getHeight() - lineWidth);
    }
    else
        cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    finishPath(style);
}

void CDrawContext::drawRoundRect(const CRect& rect, CCoord radius, CDrawStyle style)
{
    if (!finite(rect) || !std::isfinite(radius))
        return;
    CRect r = rect;
    if (style == kDrawStroked)
        r.inset(lineWidth / 2., lineWidth / 2.);
    // Example: a 20 × 10 filled rectangle with radius 8 is drawn with radius 5.
    const double maxRadius = std::min(r.getWidth(), r.getHeight()) / 2.;
    const double rad = radius < 0 ? 0. : (radius > maxRadius ? maxRadius : radius);
    // A zero radius or an empty rectangle falls back to the plain rectangle, with the unadjusted
    // rect since drawRect insets for itself.
    if (rad <= 0. || maxRadius <= 0.)
    {
        drawRect(rect, style);
        return;
    }
    const double pi = std::numbers::pi;
    cairo_new_sub_path(cr);
    // Four quarter arcs run clockwise from the top-right corner; the straight edges are joined
    // between them.
    cairo_arc(cr, r.right - rad, r.top + rad, rad, -pi / 2., 0.);
    cairo_arc(cr, r.right - rad, r.bottom - rad, rad, 0., pi / 2.);
    cairo_arc(cr, r.left + rad, r.bottom - rad, rad, pi / 2., pi);
    cairo_arc(cr, r.left + rad, r.top + rad, rad, pi, 3. * pi / 2.);
    cairo_close_path(cr);
    finishPath(style);
}

void CDrawContext::drawEllipse(const CRect& rect, CDrawStyle style)
{
    if (!finite(rect))
        return;
    const double w = rect.getWidth(), h = rect.getHeight();
    if (w <= 0. || h <= 0.)
        return;
    cairo_save(cr);
    cairo_translate(cr, rect.left + w / 2., rect.top + h / 2.);
    // A unit circle scaled to the rectangle gives the ellipse.
    cairo_scale(cr, w / 2., h / 2.);
    cairo_arc(cr, 0., 0., 1., 0., 2. * std::numbers::pi);
    // Restoring before finishPath strokes the path at the unscaled line width.
    cairo_restore(cr);
    finishPath(style);
}

void CDrawContext::drawArc(const CRect& rect, float startAngle, float endAngle, CDrawStyle style)
{
    if (!finite(rect) || !std::isfinite(startAngle) || !std::isfinite(endAngle))
        return;
    const double w = rect.getWidth(), h = rect.getHeight();
    if (w <= 0. || h <= 0.)
        return;
    const double toRadians = std::numbers::pi / 180.;
    cairo_save(cr);
    cairo_translate(cr, rect.left + w / 2., rect.top + h / 2.);
    cairo_scale(cr, w / 2., h / 2.);
    // Styles other than stroked start at the centre and close back to it, giving a pie wedge.
    if (style != kDrawStroked)
        cairo_move_to(cr, 0., 0.);
    // Angles come in degrees and are converted to radians here.
    cairo_arc(cr, 0., 0., 1., startAngle * toRadians, endAngle * toRadians);
    if (style != kDrawStroked)
        cairo_close_path(cr);
    cairo_restore(cr);
    finishPath(style);
}

void CDrawContext::fillRect(const CRect& rect, const CColor& color)
{
    if (!finite(rect))
        return;
    applyColor(color);
    cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    cairo_fill(cr);
}

void CDrawContext::drawString(UTF8StringPtr text, const CRect& rect, CHoriTxtAlign align, bool antialias)
{
    if (text == nullptr || text[0] == '\0' || !finite(rect))
        return;
    // The text is measured against the rectangle's width and may come back smaller, shortened or
    // empty.
    const FittedString fitted = fitString(text, rect.getWidth());
    text = fitted.text.c_str();
    applyFont(fitted.size);
    cairo_font_options_t* options = cairo_font_options_create();
    // Gray antialiasing or none, chosen per call and set on the context.
    cairo_font_options_set_antialias(options, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);

    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    cairo_font_extents_t fontExtents;
    cairo_font_extents(cr, &fontExtents);
    double x = rect.left;
    if (align == kCenterText)
        x = rect.left + (rect.getWidth() - extents.x_advance) / 2.;
    else if (align == kRightText)
        x = rect.right - extents.x_advance;
    // Centres the line vertically. Example: top 0, height 20, ascent 10, descent 2 gives a
    // baseline at 14.
    const double y = rect.top + (rect.getHeight() + fontExtents.ascent - fontExtents.descent) / 2.;

    cairo_save(cr);
    // Clipped to the rectangle, inside a save and restore so the context's own clip comes back
    // afterwards.
    cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    cairo_clip(cr);
    applyColor(fontColor);
    // Rounded to whole pixels for sharp glyphs.
    cairo_move_to(cr, std::round(x), std::round(y));
    cairo_show_text(cr, text);
    cairo_restore(cr);
    cairo_new_path(cr);
}

void CDrawContext::drawString(UTF8StringPtr text, const CPoint& point, bool antialias)
{
    if (text == nullptr || text[0] == '\0' || !finite(point))
        return;
    // Drawn at the font's own size with no fitting or clip; the point is the baseline start.
    applyFont();
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    applyColor(fontColor);
    cairo_move_to(cr, point.x, point.y);
    cairo_show_text(cr, text);
    cairo_new_path(cr);
}

CCoord CDrawContext::getStringWidth(UTF8StringPtr text)
{
    if (text == nullptr || text[0] == '\0')
        return 0.;
    // Measured at the font's own size, not the fitted size drawString may use.
    applyFont();
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    return extents.x_advance;
}

FittedString CDrawContext::fitString(UTF8StringPtr text, CCoord width)
{
    FittedString fitted{text != nullptr ? text : "", 0.};
    const CCoord ownSize = font.getSize() > 0 ? font.getSize() : 12.;
    // The starting size is the font's size, or 12, but not below kMinimumFontSize.
    fitted.size = std::max(ownSize, kMinimumFontSize);
    auto widthAt = [&](const std::string& candidate, CCoord size) {
        // Each measurement selects the font on cairo, so afterwards cairo holds the last size
        // measured.
        applyFont(size);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, candidate.c_str(), &extents);
        return extents.x_advance;
    };
    if (fitted.text.empty())
        return fitted;
    // Shrinks in half-point steps: 12 goes to 11.5, then 11, stopping at the first fit or at
    // kMinimumFontSize.
    while (fitted.size > kMinimumFontSize && widthAt(fitted.text, fitted.size) > width)
        fitted.size = std::max(kMinimumFontSize, fitted.size - 0.5);
    if (widthAt(fitted.text, fitted.size) <= width)
        return fitted;
    // still too wide at the smallest size: whole characters give way to an ellipsis
    std::string kept = fitted.text;
    std::string shown;
    do
    {
        while (!kept.empty() && (static_cast<unsigned char>(kept.back()) & 0xC0) == 0x80)
            kept.pop_back(); // continuation bytes of the last UTF-8 character
        // Removes one whole character per pass, its lead byte after its continuation bytes.
        if (!kept.empty())
            kept.pop_back();
        shown = kept + "\u2026";
    } while (!kept.empty() && widthAt(shown, fitted.size) > width);
    // When every character is gone, the ellipsis alone is kept if it fits; otherwise the result is
    // empty.
    fitted.text = kept.empty() && widthAt(shown, fitted.size) > width ? std::string() : shown;
    return fitted;
}

} // namespace VSTGUI
