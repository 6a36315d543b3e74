#pragma once
// The editor's one palette. Accents are the GUI description's named colours (a few lifted
// toward white so that a thin arc still reads on the dark panels); the neutrals are ours. Every
// colour that writes a text reads at 4.5:1 or more on the panels it is written on.

#include <cstdint>

namespace zarn::art {

struct Rgb
{
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
};

constexpr Rgb hex(uint32_t rgb)
{
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

constexpr Rgb mix(Rgb a, Rgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

namespace palette {

// Named colours of the description.
constexpr Rgb geg = hex(0x289DC8);
constexpr Rgb geg2 = hex(0x2DA5D2);
constexpr Rgb comb = hex(0x17C58B);
constexpr Rgb senf = hex(0x9CF277);
constexpr Rgb strange = hex(0x4A9A90);
constexpr Rgb redred = hex(0xFF4D4D);
constexpr Rgb blaulila = hex(0x7088E0);
constexpr Rgb blueGrey = hex(0x8A8A99);
constexpr Rgb greenYellow = hex(0xB7D348);
constexpr Rgb green2 = hex(0x0B8316);
constexpr Rgb grey = hex(0x8C8C8C); // the bypass pages: the standard grey of their menu text, lifted
                                    // to read on the panel

// Neutrals: the panels sit a little above the editor's ground.
constexpr Rgb ground = hex(0x101216);
constexpr Rgb groundTop = hex(0x181B21);
constexpr Rgb panel = hex(0x16191E);
constexpr Rgb panelEdge = hex(0x2B3038);
constexpr Rgb well = hex(0x0B0C0F);
constexpr Rgb track = hex(0x323741);
constexpr Rgb knobTop = hex(0x3C414A);
constexpr Rgb knobBottom = hex(0x1A1D22);
constexpr Rgb pointer = hex(0xEEF2F6);
constexpr Rgb text = hex(0xC9D1DA);
constexpr Rgb display = hex(0xC6D3DE); // pale windows behind the menus written in marine blue:
                                       // 5:1 with that blue at their darkest
constexpr Rgb textDim = hex(0x7D8794);
constexpr Rgb white = hex(0xFFFFFF);

// Knob families by the word in the strip's name.
constexpr Rgb knobPlain = geg2;
constexpr Rgb knobBlueGreen = mix(strange, white, 0.12);
constexpr Rgb knobComb = comb;
constexpr Rgb knobGelb = greenYellow;
constexpr Rgb knobGreen = mix(green2, white, 0.3);
constexpr Rgb knobLila = mix(blaulila, white, 0.12);
constexpr Rgb knobRed = mix(redred, white, 0.18);

} // namespace palette
} // namespace zarn::art
