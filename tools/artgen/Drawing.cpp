/*
 * Cairo helpers that draw rounded panels, knobs, buttons, pressed shades, arrow heads and text
 * that is fitted to a width. The panel, button and shade helpers share roundedRect as their
 * outline. Several fill the outline with fill_preserve and then stroke the same path as an edge.
 * Each call leaves the source, line width and path state changed on the context, and drawKnob
 * resets the line cap to butt before it returns. drawText first shrinks the font and then cuts the
 * text with an ellipsis, and it returns the font size it used.
 */
#include "tools/artgen/Drawing.h"

#include <algorithm>
#include <cmath>

namespace zarn::art {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kStartAngle = 0.75 * kPi; // the minimum sits at the lower left
constexpr double kSweep = 1.5 * kPi;       // 270 degrees to the lower right
} // namespace

void setColour(cairo_t* cr, Rgb c, double alpha)
{
    // The Rgb components go straight to cairo, so they are channels in the range 0 to 1.
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius)
{
    // The radius is clamped to half the width and height: with w=20, h=6 and radius 4 it becomes
    // 3, which turns the short sides into full semicircles.
    const double r = std::min({radius, w / 2.0, h / 2.0});
    // A new sub-path stops cairo from drawing a line from the current point to the first arc.
    cairo_new_sub_path(cr);
    // The corners go clockwise from the top right; cairo's y axis points down, so -π/2 is straight
    // up.
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2.0, 0.0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0.0, kPi / 2.0);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2.0, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
    cairo_close_path(cr);
}

double drawText(cairo_t* cr, const std::string& text, double x, double y, double size, Align align,
                double maxWidth, bool bold)
{
    cairo_select_font_face(cr, kFace, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    // Sizes below the minimum are raised to it before fitting starts.
    size = std::max(size, kMinTextSize);
    cairo_text_extents_t extents;
    for (;;)
    {
        cairo_set_font_size(cr, size);
        cairo_text_extents(cr, text.c_str(), &extents);
        if (extents.x_advance <= maxWidth || size <= kMinTextSize)
            break;
        // Shrinks in 0.5 steps: from 12 while the text is too wide, it tries 11.5, then 11, and so
        // on until the text fits or the size reaches kMinTextSize.
        size = std::max(kMinTextSize, size - 0.5);
    }
    // still too wide at the smallest size: the end gives way to an ellipsis
    std::string kept = text;
    std::string shown = text;
    // Drops one character at a time and measures the text with the ellipsis attached; if every
    // character goes, only the ellipsis is shown.
    while (extents.x_advance > maxWidth && !kept.empty())
    {
        // Continuation bytes have the form 10xxxxxx; removing them and then the lead byte takes
        // off one whole multi-byte character.
        while (!kept.empty() && (static_cast<unsigned char>(kept.back()) & 0xC0) == 0x80)
            kept.pop_back(); // continuation bytes of the last UTF-8 character
        if (!kept.empty())
            kept.pop_back();
        shown = kept + "\u2026";
        cairo_text_extents(cr, shown.c_str(), &extents);
    }
    // Alignment uses the extents of the text actually shown, ellipsis included.
    double left = x;
    if (align == Align::Centre)
        left = x - extents.x_advance / 2.0;
    else if (align == Align::Right)
        left = x - extents.x_advance;
    // Only the horizontal start is rounded to a whole pixel; y is used as given.
    cairo_move_to(cr, std::round(left), y);
    cairo_show_text(cr, shown.c_str());
    return size;
}

void drawPanel(cairo_t* cr, double x, double y, double w, double h, Rgb edge, double edgeAlpha, double radius)
{
    // The 0.5 inset and the 1-pixel-smaller size put the 1-pixel edge stroke on pixel centres,
    // inside the given box.
    roundedRect(cr, x + 0.5, y + 0.5, w - 1.0, h - 1.0, radius);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0.0, y, 0.0, y + h);
    cairo_pattern_add_color_stop_rgb(fill, 0.0, palette::groundTop.r, palette::groundTop.g,
                                     palette::groundTop.b);
    cairo_pattern_add_color_stop_rgb(fill, 1.0, palette::panel.r, palette::panel.g, palette::panel.b);
    cairo_set_source(cr, fill);
    // fill_preserve keeps the outline so that the edge stroke below follows the same path.
    cairo_fill_preserve(cr);
    // The pattern can be destroyed once it is set, because the context keeps its own reference to
    // it.
    cairo_pattern_destroy(fill);
    cairo_set_line_width(cr, 1.0);
    setColour(cr, edge, edgeAlpha);
    cairo_stroke(cr);
}

void drawKnob(cairo_t* cr, double x, double y, double size, double value, Rgb accent, bool bipolar)
{
    // For size 40: the centre is offset by 20, outer is 19, ringWidth is max(2, 3)=3, ringRadius
    // is 17.5 and body is 19−3−max(1.5, 2)=14.
    const double cx = x + size / 2.0;
    const double cy = y + size / 2.0;
    const double outer = size / 2.0 - 1.0;
    const double ringWidth = std::max(2.0, size * 0.075);
    const double ringRadius = outer - ringWidth / 2.0;
    const double body = outer - ringWidth - std::max(1.5, size * 0.05);
    // value 0 maps to 0.75π at the lower left, 0.5 to 1.5π at the top, and 1 to 2.25π at the lower
    // right.
    const double angle = kStartAngle + kSweep * value;

    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_width(cr, ringWidth);
    setColour(cr, palette::track);
    cairo_arc(cr, cx, cy, ringRadius, kStartAngle, kStartAngle + kSweep);
    cairo_stroke(cr);

    // A bipolar knob fills from 12 o'clock and a plain knob fills from the minimum.
    const double from = bipolar ? 1.5 * kPi : kStartAngle;
    // No value arc is drawn when the angle equals its start.
    if (std::fabs(angle - from) > 1e-9)
    {
        setColour(cr, accent);
        // Below the start angle, for example a bipolar value of 0.25 giving 1.125π, the arc is
        // drawn counter-clockwise from the top.
        if (angle > from)
            cairo_arc(cr, cx, cy, ringRadius, from, angle);
        else
            cairo_arc_negative(cr, cx, cy, ringRadius, from, angle);
        cairo_stroke(cr);
    }
    // a faint notch at 12 o'clock on every knob: where tuning, envelope amount and pan are zero;
    // light on the bare track, dark where the value arc covers it
    const bool arcAtTop = std::fabs(angle - from) > 1e-9 && std::min(angle, from) <= 1.5 * kPi &&
                          std::max(angle, from) >= 1.5 * kPi;
    cairo_set_line_width(cr, 1.0);
    if (arcAtTop)
        setColour(cr, palette::well, 0.75);
    else
        setColour(cr, palette::textDim, 0.7);
    // The notch runs from just outside the ring to just inside its inner edge.
    cairo_move_to(cr, cx, cy - outer - 0.5);
    cairo_line_to(cr, cx, cy - outer + ringWidth + 0.5);
    cairo_stroke(cr);

    // body: a soft dome with a darker rim
    cairo_pattern_t* dome =
        cairo_pattern_create_radial(cx - body * 0.35, cy - body * 0.45, body * 0.1, cx, cy, body * 1.05);
    // The inner circle of the gradient sits up and left of centre at a tenth of the body radius,
    // and the outer circle reaches slightly past the body.
    cairo_pattern_add_color_stop_rgb(dome, 0.0, palette::knobTop.r, palette::knobTop.g, palette::knobTop.b);
    cairo_pattern_add_color_stop_rgb(dome, 1.0, palette::knobBottom.r, palette::knobBottom.g,
                                     palette::knobBottom.b);
    cairo_arc(cr, cx, cy, body, 0.0, 2.0 * kPi);
    cairo_set_source(cr, dome);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(dome);
    cairo_set_line_width(cr, 1.0);
    setColour(cr, palette::well, 0.9);
    cairo_stroke(cr);

    // pointer
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, std::max(1.6, size * 0.055));
    setColour(cr, palette::pointer);
    // The pointer runs along the value angle from 30% to 92% of the body radius.
    cairo_move_to(cr, cx + std::cos(angle) * body * 0.3, cy + std::sin(angle) * body * 0.3);
    cairo_line_to(cr, cx + std::cos(angle) * body * 0.92, cy + std::sin(angle) * body * 0.92);
    cairo_stroke(cr);
    // Restores butt caps, so that strokes made after the knob do not get the round ends of the
    // pointer.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void drawButtonFace(cairo_t* cr, double x, double y, double w, double h, bool on, Rgb accent)
{
    // The corner radius is a quarter of the height, capped at 4: a 12-pixel button gets 3.
    roundedRect(cr, x + 0.5, y + 0.5, w - 1.0, h - 1.0, std::min(4.0, h / 4.0));
    if (on)
    {
        cairo_pattern_t* lit = cairo_pattern_create_linear(0.0, y, 0.0, y + h);
        // The top stop mixes the accent with white at 0.25, and the bottom stop is the accent
        // itself.
        const Rgb top = mix(accent, palette::white, 0.25);
        cairo_pattern_add_color_stop_rgb(lit, 0.0, top.r, top.g, top.b);
        cairo_pattern_add_color_stop_rgb(lit, 1.0, accent.r, accent.g, accent.b);
        cairo_set_source(cr, lit);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(lit);
        // Only the edge colour is chosen here; the stroke after the branch uses it in both cases.
        setColour(cr, mix(accent, palette::white, 0.4), 0.9);
    }
    else
    {
        cairo_pattern_t* dark = cairo_pattern_create_linear(0.0, y, 0.0, y + h);
        // The off state uses a fixed two-stop grey gradient rather than palette entries.
        cairo_pattern_add_color_stop_rgb(dark, 0.0, 0.16, 0.175, 0.2);
        cairo_pattern_add_color_stop_rgb(dark, 1.0, 0.105, 0.115, 0.135);
        cairo_set_source(cr, dark);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(dark);
        setColour(cr, palette::panelEdge);
    }
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

void drawPressedShade(cairo_t* cr, double x, double y, double w, double h)
{
    // Uses the same outline and radius rule as drawButtonFace, so the shade covers the face
    // exactly.
    roundedRect(cr, x + 0.5, y + 0.5, w - 1.0, h - 1.0, std::min(4.0, h / 4.0));
    setColour(cr, palette::well, 0.4);
    cairo_fill(cr);
}

void drawArrowHead(cairo_t* cr, double cx, double cy, double length, double width, int dir)
{
    // The tip lies at cx + dir·length/2, so dir 1 points right and dir -1 points left; the base is
    // width tall at the opposite end.
    cairo_move_to(cr, cx + dir * length / 2.0, cy);
    cairo_line_to(cr, cx - dir * length / 2.0, cy - width / 2.0);
    cairo_line_to(cr, cx - dir * length / 2.0, cy + width / 2.0);
    cairo_close_path(cr);
    cairo_fill(cr);
}

} // namespace zarn::art
