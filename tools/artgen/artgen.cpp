// artgen: draws every image that the editor's GUI description names, into one folder.
//   artgen <output folder>
// The output depends only on this code and the Liberation Sans font: same input, same PNGs.
// Sizes and frame counts are those the description gives each bitmap; frame strips run
// downwards, frame 0 at the top.

#include "tools/artgen/Drawing.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace zarn::art;

namespace {

struct Image
{
    std::string name;
    int width;
    int height;
    std::function<void(cairo_t*)> draw;
};

bool writeImage(const std::string& folder, const Image& image)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
    cairo_t* cr = cairo_create(surface);
    cairo_font_options_t* options = cairo_font_options_create();
    // grey-scale anti-aliasing and no hinting: the same pixels whatever the desktop prefers
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    image.draw(cr);
    cairo_destroy(cr);
    const std::string path = folder + "/" + image.name + ".png";
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok)
        std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
    return ok;
}

// ---- knob strips ----

void knobStrip(std::vector<Image>& out, const std::string& name, int size, Rgb accent, bool bipolar)
{
    constexpr int kFrames = 120;
    out.push_back({name, size, size * kFrames, [=](cairo_t* cr) {
                       for (int frame = 0; frame < kFrames; ++frame)
                           drawKnob(cr, 0.0, frame * size, size, frame / double(kFrames - 1), accent,
                                    bipolar);
                   }});
}

// Modulation amount: a centred bar and the number -100..100.
void modKnobStrip(std::vector<Image>& out)
{
    constexpr int kFrames = 201;
    constexpr int kW = 51;
    constexpr int kH = 11;
    out.push_back({"modknob", kW, kH * kFrames, [](cairo_t* cr) {
                       for (int frame = 0; frame < kFrames; ++frame)
                       {
                           const double y = frame * kH;
                           const int amount = frame - 100;
                           roundedRect(cr, 0.5, y + 0.5, kW - 1.0, kH - 1.0, 3.0);
                           setColour(cr, palette::well);
                           cairo_fill_preserve(cr);
                           setColour(cr, palette::panelEdge);
                           cairo_set_line_width(cr, 1.0);
                           cairo_stroke(cr);
                           const double half = (kW - 4.0) / 2.0;
                           const double centre = kW / 2.0;
                           const double reach = half * amount / 100.0;
                           const Rgb bar = amount < 0 ? palette::knobRed : palette::geg;
                           const double barLeft = std::min(centre, centre + reach);
                           setColour(cr, bar, 0.25);
                           cairo_rectangle(cr, barLeft, y + 2.0, std::fabs(reach), kH - 4.0);
                           cairo_fill(cr);
                           setColour(cr, bar);
                           cairo_rectangle(cr, barLeft, y + kH - 3.0, std::fabs(reach), 1.5);
                           cairo_fill(cr);
                           setColour(cr, palette::pointer);
                           drawText(cr, std::to_string(amount), centre, y + 9.0, kMinTextSize, Align::Centre,
                                    kW - 4.0);
                       }
                   }});
}

// ---- two-frame buttons: off above on ----

void buttonStrip(std::vector<Image>& out, const std::string& name, int w, int frameH,
                 std::function<void(cairo_t*, double y, bool on)> face)
{
    out.push_back({name, w, frameH * 2, [=](cairo_t* cr) {
                       for (int frame = 0; frame < 2; ++frame)
                           face(cr, frame * frameH, frame == 1);
                   }});
}

// A switch that latches: dark when off, lit in the accent colour when on.
void textButton(std::vector<Image>& out, const std::string& name, int w, int frameH,
                const std::string& caption, Rgb accent)
{
    buttonStrip(out, name, w, frameH, [=](cairo_t* cr, double y, bool on) {
        drawButtonFace(cr, 0.0, y, w, frameH, on, accent);
        setColour(cr, on ? palette::well : palette::text);
        drawText(cr, caption, w / 2.0, y + frameH / 2.0 + 3.5, kMinTextSize, Align::Centre, w - 4.0);
    });
}

// A button that acts on each change and holds no state (save, load, the route switches): its
// view shows the second frame only while held down, and that frame is only a pressed shade of
// the first, so neither reads as "on".
void actionButton(std::vector<Image>& out, const std::string& name, int w, int frameH,
                  const std::function<void(cairo_t*, double y)>& glyph)
{
    buttonStrip(out, name, w, frameH, [=](cairo_t* cr, double y, bool pressed) {
        drawButtonFace(cr, 0.0, y, w, frameH, false, palette::geg);
        glyph(cr, y);
        if (pressed)
            drawPressedShade(cr, 0.0, y, w, frameH);
    });
}

void captionButton(std::vector<Image>& out, const std::string& name, int w, int frameH,
                   const std::string& caption)
{
    actionButton(out, name, w, frameH, [=](cairo_t* cr, double y) {
        setColour(cr, palette::text);
        drawText(cr, caption, w / 2.0, y + frameH / 2.0 + 3.5, kMinTextSize, Align::Centre, w - 4.0);
    });
}

// The route switches clear their route on every change: a cross, never a lamp.
void clearButton(std::vector<Image>& out, const std::string& name, int w, int frameH)
{
    actionButton(out, name, w, frameH, [=](cairo_t* cr, double y) {
        const double cx = w / 2.0;
        const double cy = y + frameH / 2.0;
        const double arm = std::min(w, frameH) * 0.2;
        setColour(cr, palette::text);
        cairo_set_line_width(cr, 1.3);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, cx - arm, cy - arm);
        cairo_line_to(cr, cx + arm, cy + arm);
        cairo_move_to(cr, cx + arm, cy - arm);
        cairo_line_to(cr, cx - arm, cy + arm);
        cairo_stroke(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    });
}

// Frames of `frameH` rows of which the view shows `viewW` x `viewH`: the face fills what is shown.
void arrowButton(std::vector<Image>& out, const std::string& name, int w, int frameH, int viewW, int viewH,
                 int dir)
{
    buttonStrip(out, name, w, frameH, [=](cairo_t* cr, double y, bool on) {
        drawButtonFace(cr, 0.0, y, viewW, viewH, on, palette::geg);
        setColour(cr, on ? palette::well : palette::text);
        const double cy = y + viewH / 2.0;
        cairo_set_line_width(cr, 2.0);
        cairo_move_to(cr, viewW / 2.0 - dir * 13.0, cy);
        cairo_line_to(cr, viewW / 2.0 + dir * 6.0, cy);
        cairo_stroke(cr);
        drawArrowHead(cr, viewW / 2.0 + dir * 9.0, cy, 8.0, 9.0, dir);
    });
}

void ledButton(std::vector<Image>& out, const std::string& name, int w, int frameH, Rgb accent)
{
    buttonStrip(out, name, w, frameH, [=](cairo_t* cr, double y, bool on) {
        drawButtonFace(cr, 0.0, y, w, frameH, false, accent);
        const double r = std::min(w, frameH) * 0.26;
        const double cx = w / 2.0;
        const double cy = y + frameH / 2.0;
        if (on)
        {
            cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0.0, cx, cy, r * 2.2);
            cairo_pattern_add_color_stop_rgba(glow, 0.0, accent.r, accent.g, accent.b, 0.6);
            cairo_pattern_add_color_stop_rgba(glow, 1.0, accent.r, accent.g, accent.b, 0.0);
            cairo_set_source(cr, glow);
            cairo_arc(cr, cx, cy, r * 2.2, 0.0, 2.0 * M_PI);
            cairo_fill(cr);
            cairo_pattern_destroy(glow);
        }
        cairo_arc(cr, cx, cy, r, 0.0, 2.0 * M_PI);
        setColour(cr, on ? mix(accent, palette::white, 0.3) : palette::track);
        cairo_fill_preserve(cr);
        setColour(cr, palette::well);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
    });
}

// ---- slider, label ----

void sliderParts(std::vector<Image>& out)
{
    out.push_back({"slideblue", 20, 85, [](cairo_t* cr) {
                       setColour(cr, palette::textDim, 0.6);
                       for (int tick = 0; tick <= 10; ++tick)
                       {
                           const double ty = std::round(4.0 + tick * 7.7) + 0.5;
                           const double len = tick % 5 == 0 ? 4.0 : 2.5;
                           cairo_move_to(cr, 1.0, ty);
                           cairo_line_to(cr, 1.0 + len, ty);
                           cairo_move_to(cr, 19.0, ty);
                           cairo_line_to(cr, 19.0 - len, ty);
                       }
                       cairo_set_line_width(cr, 1.0);
                       cairo_stroke(cr);
                       roundedRect(cr, 7.5, 1.5, 5.0, 82.0, 2.5);
                       setColour(cr, palette::well);
                       cairo_fill_preserve(cr);
                       setColour(cr, palette::panelEdge);
                       cairo_stroke(cr);
                       cairo_rectangle(cr, 9.5, 3.0, 1.0, 79.0);
                       setColour(cr, palette::geg, 0.35);
                       cairo_fill(cr);
                   }});
    out.push_back({"handleblue", 20, 5, [](cairo_t* cr) {
                       roundedRect(cr, 0.5, 0.5, 19.0, 4.0, 1.5);
                       setColour(cr, hex(0xD5DCE4));
                       cairo_fill_preserve(cr);
                       setColour(cr, palette::well, 0.8);
                       cairo_set_line_width(cr, 1.0);
                       cairo_stroke(cr);
                       cairo_rectangle(cr, 3.0, 2.0, 14.0, 1.0);
                       setColour(cr, palette::geg);
                       cairo_fill(cr);
                   }});
}

void labelBackground(std::vector<Image>& out)
{
    out.push_back({"labelbackground", 60, 20, [](cairo_t* cr) {
                       roundedRect(cr, 0.5, 0.5, 59.0, 19.0, 4.0);
                       setColour(cr, palette::well, 0.82);
                       cairo_fill_preserve(cr);
                       setColour(cr, palette::white, 0.22);
                       cairo_set_line_width(cr, 1.0);
                       cairo_stroke(cr);
                   }});
}

// ---- captions ----

// Every section and page names itself in one style and place: small bold capitals in its accent
// colour at its top left, or just past the control the layout puts in that corner.
// The groups without a frame of their own (routes, glide and pad, master) carry quiet ones.
constexpr double kCaptionSize = 10.0;

void caption(cairo_t* cr, const std::string& text, double x, double baseline, double maxWidth, Rgb accent,
             Align align = Align::Left)
{
    setColour(cr, accent);
    drawText(cr, text, x, baseline, kCaptionSize, align, maxWidth);
}

void quietCaption(cairo_t* cr, const std::string& text, double x, double baseline, double maxWidth)
{
    setColour(cr, palette::textDim);
    drawText(cr, text, x, baseline, kMinTextSize, Align::Left, maxWidth);
}

// captionX: the caption's left edge from the frame's; past the switches that a layout puts in
// the corner
void sectionFrame(cairo_t* cr, double x, double y, double w, double h, const std::string& text,
                  double captionX, Rgb accent)
{
    drawPanel(cr, x, y, w, h, accent, 0.45, 6.0);
    caption(cr, text, x + captionX, y + 13.0, w - captionX - 6.0, accent);
}

// LFO 1 and LFO 2: filter 2's page overlaps their top edges by one row.
void lfoFrames(cairo_t* cr)
{
    sectionFrame(cr, 505.0, 368.0, 152.0, 86.0, "LFO 1", 8.0, palette::geg);
    sectionFrame(cr, 659.0, 368.0, 149.0, 87.0, "LFO 2", 8.0, palette::geg);
}

// ---- oscillator and filter pages ----

void pageBase(cairo_t* cr, int w, int h, Rgb accent)
{
    cairo_rectangle(cr, 0.0, 0.0, w, h);
    setColour(cr, palette::ground);
    cairo_fill(cr);
    drawPanel(cr, 2.0, 2.0, w - 4.0, h - 4.0, accent, 0.9, 6.0);
}

void menuBox(cairo_t* cr, double x, double y, double w, double h, Rgb accent)
{
    roundedRect(cr, x + 0.5, y + 0.5, w - 1.0, h - 1.0, 4.0);
    setColour(cr, palette::well);
    cairo_fill_preserve(cr);
    setColour(cr, accent, 0.45);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

// A pale window that carries dark menu text.
void displayBox(cairo_t* cr, double x, double y, double w, double h)
{
    roundedRect(cr, x + 0.5, y + 0.5, w - 1.0, h - 1.0, 3.0);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0.0, y, 0.0, y + h);
    const Rgb top = mix(palette::display, palette::white, 0.12);
    cairo_pattern_add_color_stop_rgb(fill, 0.0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(fill, 1.0, palette::display.r, palette::display.g, palette::display.b);
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    setColour(cr, palette::well);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

struct OscType
{
    const char* suffix;
    Rgb accent;
    bool tuning; // the octave, semitone and fine knobs are on this page
};

void oscPage(std::vector<Image>& out, int osc, const OscType& type)
{
    const std::string name = "osc" + std::to_string(osc) + type.suffix;
    out.push_back({name, 270, 180, [=](cairo_t* cr) {
                       pageBase(cr, 270, 180, type.accent);
                       // the type menu (4, 12) 99 x 20, its box kept off the page's frame; the
                       // noise page writes it in marine blue
                       if (std::string(type.suffix) == "noise")
                           displayBox(cr, 4.0, 12.0, 99.0, 20.0);
                       else
                           menuBox(cr, 4.0, 11.0, 99.0, 22.0, type.accent);
                       if (type.tuning)
                       {
                           roundedRect(cr, 110.5, 12.5, 144.0, 58.0, 5.0);
                           setColour(cr, palette::white, 0.03);
                           cairo_fill_preserve(cr);
                           setColour(cr, type.accent, 0.18);
                           cairo_set_line_width(cr, 1.0);
                           cairo_stroke(cr);
                       }
                       if (std::string(type.suffix) == "fm")
                       {
                           // the two ratio menus at (157, 84) and (157, 112), 93 x 20
                           const Rgb label = palette::knobRed;
                           caption(cr, "Carrier ratio", 160.0, 80.0, 90.0, label);
                           caption(cr, "Modulator ratio", 160.0, 143.0, 90.0, label);
                       }
                       // the type menu holds the corner: the caption stands right under it
                       caption(cr, "OSC " + std::to_string(osc), 8.0, 47.0, 90.0, type.accent);
                   }});
}

void filterPage(std::vector<Image>& out, int filter, const char* suffix, Rgb accent, int width)
{
    const std::string name = "filter" + std::to_string(filter) + suffix;
    const double menuX = filter == 1 ? 33.0 : 19.0;
    const double buttonsX = filter == 1 ? 126.0 : 97.0;
    const double buttonsW = filter == 1 ? 78.0 : 110.0;
    out.push_back({name, width, 189, [=](cairo_t* cr) {
                       pageBase(cr, width, 189, accent);
                       menuBox(cr, menuX - 3.0, 8.0, 79.0, 26.0, accent);
                       menuBox(cr, buttonsX, 4.0, buttonsW, 30.0, accent);
                       // the routing buttons' caption, in the page's text colour
                       setColour(cr, accent);
                       drawText(cr, "FROM", buttonsX + buttonsW / 2.0, 44.0, kMinTextSize, Align::Centre,
                                buttonsW);
                       // the type menu holds the corner: the caption stands right under it
                       caption(cr, "FILTER " + std::to_string(filter), 8.0, 47.0, buttonsX - 16.0, accent);
                       if (filter == 2)
                       {
                           // the page's last row lies on the top edges of the LFO sections: draw them
                           // again, as they stand in the editor's background
                           cairo_save(cr);
                           cairo_rectangle(cr, 0.0, 188.0, width, 1.0);
                           cairo_clip(cr);
                           cairo_translate(cr, -597.0, -180.0);
                           lfoFrames(cr);
                           cairo_restore(cr);
                       }
                   }});
}

// ---- editor background ----

void drawEditorBackground(cairo_t* cr)
{
    cairo_pattern_t* ground = cairo_pattern_create_linear(0.0, 0.0, 0.0, 560.0);
    cairo_pattern_add_color_stop_rgb(ground, 0.0, palette::groundTop.r, palette::groundTop.g,
                                     palette::groundTop.b);
    cairo_pattern_add_color_stop_rgb(ground, 1.0, palette::ground.r, palette::ground.g, palette::ground.b);
    cairo_rectangle(cr, 0.0, 0.0, 810.0, 560.0);
    cairo_set_source(cr, ground);
    cairo_fill(cr);
    cairo_pattern_destroy(ground);

    // envelopes: four sliders each, with their letters below
    const Rgb envAccent = palette::geg2;
    sectionFrame(cr, 214.0, 218.0, 174.0, 145.0, "FILTER ENVELOPE", 8.0, envAccent);
    sectionFrame(cr, 416.0, 218.0, 176.0, 145.0, "AMP ENVELOPE", 8.0, envAccent);
    const char* letters[4] = {"A", "D", "S", "R"};
    setColour(cr, palette::text);
    for (int i = 0; i < 4; ++i)
    {
        drawText(cr, letters[i], 212.0 + 33.0 + 40.0 * i, 218.0 + 136.0, 10.0, Align::Centre, 20.0);
        drawText(cr, letters[i], 416.0 + 33.0 + 40.0 * i, 218.0 + 136.0, 10.0, Align::Centre, 20.0);
    }

    // arrows from the filter-to-amplifier buttons down to the amplifier
    setColour(cr, palette::geg, 0.7);
    cairo_set_line_width(cr, 2.0);
    cairo_move_to(cr, 266.0, 201.0);
    cairo_line_to(cr, 398.0, 201.0);
    cairo_line_to(cr, 398.0, 361.0);
    cairo_move_to(cr, 541.0, 201.0);
    cairo_line_to(cr, 406.0, 201.0);
    cairo_line_to(cr, 406.0, 361.0);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, 398.0, 364.0);
    cairo_rotate(cr, M_PI / 2.0);
    drawArrowHead(cr, 0.0, 0.0, 8.0, 8.0, 1);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, 406.0, 364.0);
    cairo_rotate(cr, M_PI / 2.0);
    drawArrowHead(cr, 0.0, 0.0, 8.0, 8.0, 1);
    cairo_restore(cr);

    // amplifier, LFOs, chorus, delay, master
    sectionFrame(cr, 305.0, 370.0, 197.0, 88.0, "AMP", 8.0, palette::geg);
    lfoFrames(cr);
    sectionFrame(cr, 304.0, 462.0, 188.0, 95.0, "CHORUS", 34.0, palette::geg);
    sectionFrame(cr, 502.0, 462.0, 211.0, 94.0, "DELAY", 110.0, palette::geg);
    drawPanel(cr, 716.0, 462.0, 92.0, 95.0, palette::geg, 0.45, 6.0);
    quietCaption(cr, "OUTPUT", 724.0, 473.0, 40.0);

    // modulation grid: five routes of source, amount, destination, switch
    drawPanel(cr, 3.0, 370.0, 235.0, 88.0, palette::geg, 0.45, 5.0);
    for (int route = 0; route < 5; ++route)
    {
        const double rowTop = 374.0 + route * 15.5;
        if (route % 2 == 0)
        {
            cairo_rectangle(cr, 5.0, std::round(rowTop), 231.0, 15.0);
            setColour(cr, palette::white, 0.035);
            cairo_fill(cr);
        }
    }
    // Plates from 10 px above each menu's baseline to 4 px below it: room for capitals and
    // descenders of its 11-px text (the menus centre it: baseline = top + (height + ascent -
    // descent) / 2, rounded).
    const double sourceBaselines[5] = {387.0, 403.0, 419.0, 434.0, 449.0};
    const double destinationBaselines[5] = {388.0, 404.0, 419.0, 434.0, 449.0};
    for (int route = 0; route < 5; ++route)
    {
        displayBox(cr, 8.0, sourceBaselines[route] - 10.0, 75.0, 14.0);
        // as wide as the destination menus' text: their longest entry, shrunk to the smallest size,
        // stays off the plate's edge in the fallback fonts too
        displayBox(cr, 138.0, destinationBaselines[route] - 10.0, 82.0, 14.0);
    }
    displayBox(cr, 577.0, 403.0, 73.0, 20.0); // LFO wave menus
    displayBox(cr, 729.0, 403.0, 73.0, 20.0);
    setColour(cr, palette::panelEdge);
    cairo_set_line_width(cr, 1.0);
    for (double column : {84.5, 135.5, 219.5})
    {
        cairo_move_to(cr, column, 373.0);
        cairo_line_to(cr, column, 455.0);
    }
    cairo_stroke(cr);

    // glide, pad and its knobs, patch row
    drawPanel(cr, 240.0, 370.0, 62.0, 82.0, palette::geg, 0.3, 5.0);
    quietCaption(cr, "PLAY", 246.0, 381.0, 50.0);
    roundedRect(cr, 10.5, 455.5, 106.0, 95.0, 12.0);
    setColour(cr, palette::well);
    cairo_fill_preserve(cr);
    setColour(cr, palette::geg, 0.55);
    cairo_stroke(cr);
    setColour(cr, palette::white, 0.07);
    for (int i = 1; i < 4; ++i)
    {
        cairo_move_to(cr, 10.5 + i * 26.5, 458.0);
        cairo_line_to(cr, 10.5 + i * 26.5, 548.0);
        cairo_move_to(cr, 13.0, 455.5 + i * 23.75);
        cairo_line_to(cr, 114.0, 455.5 + i * 23.75);
    }
    cairo_stroke(cr);
    menuBox(cr, 186.0, 452.0, 112.0, 22.0, palette::geg);
    drawPanel(cr, 124.0, 478.0, 146.0, 78.0, palette::geg, 0.3, 5.0);
    quietCaption(cr, "XY PAD", 130.0, 487.5, 60.0);

    // the wordmark, upright in the corner of the pad area
    cairo_save(cr);
    cairo_translate(cr, 294.0, 552.0);
    cairo_rotate(cr, -M_PI / 2.0);
    setColour(cr, palette::geg2);
    drawText(cr, "Zarn", 0.0, 0.0, 22.0, Align::Left, 72.0);
    cairo_restore(cr);
}

std::vector<Image> allImages()
{
    std::vector<Image> images;
    images.push_back({"synthstructure", 810, 560, drawEditorBackground});

    const OscType oscTypes[] = {{"none", palette::blueGrey, false},     {"wt", palette::geg2, true},
                                {"arithmetic", palette::strange, true}, {"multi", palette::senf, true},
                                {"fm", palette::redred, true},          {"noise", palette::blaulila, false}};
    for (int osc = 1; osc <= 3; ++osc)
        for (const OscType& type : oscTypes)
            oscPage(images, osc, type);

    struct FilterType
    {
        const char* suffix;
        Rgb accent;
    };
    const FilterType filterTypes[] = {{"none", palette::grey},
                                      {"lp", palette::geg2},
                                      {"bp", palette::comb},
                                      {"hp", palette::senf},
                                      {"comb", palette::comb}};
    for (int filter = 1; filter <= 2; ++filter)
        for (const FilterType& type : filterTypes)
            filterPage(images, filter, type.suffix, type.accent, filter == 1 ? 211 : 212);

    struct Family
    {
        const char* word;
        Rgb accent;
        std::vector<int> sizes;
        std::vector<int> bipolarSizes;
    };
    const Family families[] = {
        {"", palette::knobPlain, {35, 40, 45, 50, 60}, {35}},
        {"bluegreen", palette::knobBlueGreen, {35, 45, 50}, {35}},
        {"comb", palette::knobComb, {35, 50, 60}, {35}},
        {"gelb", palette::knobGelb, {35, 40, 50, 60}, {35}},
        {"green", palette::knobGreen, {35, 50, 60}, {35}},
        {"lila", palette::knobLila, {40, 50}, {}},
        {"red", palette::knobRed, {40, 50}, {35}},
    };
    for (const Family& family : families)
    {
        for (int size : family.sizes)
            knobStrip(images, "dimknob" + std::string(family.word) + std::to_string(size), size,
                      family.accent, false);
        for (int size : family.bipolarSizes)
            knobStrip(images, "dimknob" + std::string(family.word) + std::to_string(size) + "bipol", size,
                      family.accent, true);
    }
    // Chorus, delay and the arithmetic phase run from nothing upwards: despite its name this strip
    // draws its arc from the minimum.
    knobStrip(images, "dimknobbluegreen40bipol", 40, palette::knobBlueGreen, false);
    modKnobStrip(images);

    textButton(images, "grau1", 23, 23, "1", palette::geg2);
    textButton(images, "grau2", 23, 23, "2", palette::geg2);
    textButton(images, "grau3", 23, 23, "3", palette::geg2);
    textButton(images, "grauf1", 31, 23, "F1", palette::geg2);
    ledButton(images, "blueonoff", 23, 18, palette::geg);
    textButton(images, "sync", 30, 18, "Sync", palette::geg);
    textButton(images, "reset", 30, 18, "Reset", palette::geg);
    captionButton(images, "load", 30, 18, "Load");
    captionButton(images, "save", 30, 18, "Save");
    // both arrows show in 50 x 18 views
    arrowButton(images, "rechts", 51, 18, 50, 18, 1);
    arrowButton(images, "links", 51, 20, 50, 18, -1);
    clearButton(images, "modbutton", 13, 11);
    sliderParts(images);
    labelBackground(images);
    return images;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: artgen <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::vector<Image> images = allImages();
    // An image an earlier version drew and this one no longer does goes: the folder holds what
    // the description names, however the build tree was made.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        if (entry.path().extension() == ".png" &&
            std::none_of(images.begin(), images.end(),
                         [&](const Image& image) { return entry.path().stem() == image.name; }))
            std::filesystem::remove(entry.path(), ignored);
    bool written = true;
    for (const Image& image : images)
        if (!writeImage(folder, image))
        {
            written = false;
            break;
        }
    // give back the font caches, so that a leak-checking build stays quiet
    cairo_debug_reset_static_data();
    FcFini();
    return written ? 0 : 1;
}
