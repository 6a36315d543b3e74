#pragma once
// Drawing primitives of the artwork generator: every image is built from these, so the
// whole editor shares one stroke weight, one corner radius family and one typeface.

#include "tools/artgen/Palette.h"

#include <cairo.h>

#include <string>

namespace zarn::art {

constexpr const char* kFace = "Liberation Sans";

void setColour(cairo_t* cr, Rgb c, double alpha = 1.0);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);

enum class Align
{
    Left,
    Centre,
    Right
};

// No drawn text is smaller than this (pixels).
constexpr double kMinTextSize = 9.0;

// Draws text with its baseline at y, shrinking the size (not below kMinTextSize) until it fits
// maxWidth, then eliding its end, so no caption is ever clipped. Returns the size used.
double drawText(cairo_t* cr, const std::string& text, double x, double y, double size, Align align,
                double maxWidth, bool bold = true);

// A framed panel: a soft fill, a 1-pixel edge on the pixel grid.
void drawPanel(cairo_t* cr, double x, double y, double w, double h, Rgb edge, double edgeAlpha,
               double radius = 5.0);

// One knob frame of side `size` at (x, y): track arc over 270 degrees, value arc in the
// family colour (from the minimum, or from the top for a bipolar knob), a notch at 12 o'clock,
// body and pointer.
void drawKnob(cairo_t* cr, double x, double y, double size, double value, Rgb accent, bool bipolar);

// A small two-state button face (off: dark; on: lit in the accent colour).
void drawButtonFace(cairo_t* cr, double x, double y, double w, double h, bool on, Rgb accent);

// Darkens a button face drawn at (x, y, w, h): the pressed look of a button that latches nothing.
void drawPressedShade(cairo_t* cr, double x, double y, double w, double h);

// A filled arrow pointing right (dir 1) or left (dir -1) centred at (cx, cy).
void drawArrowHead(cairo_t* cr, double cx, double cy, double length, double width, int dir);

} // namespace zarn::art
