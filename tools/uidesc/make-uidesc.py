#!/usr/bin/env python3
"""Writes resources/zimb.uidesc, the editor's GUI description, from the layout tables below.

The description is kept in the repository; run this after changing a table:
    python3 tools/uidesc/make-uidesc.py > resources/zimb.uidesc
Positions are (x, y) from the top left of the enclosing template. The value read-out finds
controls by fixed boxes in editor coordinates (synth/ValueReadout.cpp): a control moved here
needs its box moved there too.
"""

from xml.sax.saxutils import quoteattr

# ---- control tags: tag = host parameter id ----
CONTROL_NAMES = [
    "VOLUME", "Osc2 Oct", "Osc2 fine", "Osc3 Mod", "Osc1 Mod2", "Attack", "Decay", "Sustain", "Release",
    "Fil 1 Cut", "Fil 1 Res", "Vol Osc4", "Gain", "Pan", "Attack Filter", "Decay Filter", "Sustain Filter",
    "Release Filter", "Fil 1 Env", "Osc2 Mod", "Delay Feedback", "Delay DryWet", "Delay Time", "Delay HP",
    "Chous Delay", "Chorus Amount", "Chorus Rate", "Chorus Dry Wet", "Fil 2 Cut", "Fil 2 Res", "Fil 2 Env",
    "Noise Shelving", "Osc1 Wave", "Osc2 Wave", "TEST", "Osc 1 Cents", "Osc1 Oct", "Osc3 Cents", "Osc3 Oct",
    "Osc1 Semi", "Osc2 Semi", "Osc3 Semi", "Osc3 Waveform", "Osc1 Mod", "Osc3 Mod2", "Osc2 Mod2",
    "Filter1 Type", "Filter2 Type", "Osc 1 Type Enum", "Osc1WaveEnum", "Osc2WaveEnum", "Osc3WaveEnum",
    "Filter 1 Type Enum", "Filter 2 Type Enum", "osc1fil1Enum", "osc2fil1Enum", "osc3fil1Enum",
    "osc1fil2Enum", "osc2fil2Enum", "osc3fil2Enum", "fil1fil2Enum", "ChorusOnEnum", "DelayOnEnum",
    "fil1AmpEnum", "fil2AmpEnum", "osc1VoldB", "osc2VoldB", "osc3VoldB", "fil1DrivedB", "fil2DrivedB",
    "ampGaindB", "randEnum", "osc3CarRatioEnum", "osc3ModRatioEnum", "mod1Amount", "mod1DestEnum",
    "mod1SourceEnum", "LFO1Rate", "LFO2Rate", "LFO1WaveEnum", "LFO2WaveEnum", "X", "Y", "mod2SourceEnum",
    "mod2DestEnum", "mod3SourceEnum", "mod3DestEnum", "mod4SourceEnum", "mod4DestEnum", "mod2Amount",
    "mod3Amount", "mod4Amount", "osc1OperationEum", "Osc 2 Type Enum", "Osc 3 Type Enum",
    "osc2OperationEum", "osc1CarRatioEnum", "osc1ModRatioEnum", "osc2CarRatioEnum", "osc2ModRatioEnum",
    "osc3OperationEum", "Osc1 Mod BIPOL", "Osc2 Mod BIPOL", "Osc3 Mod BIPOL", "Portamento",
    "mod5SourceEnum", "mod5DestEnum", "mod5Amount", "LFO1SyncEnum", "LFO2SyncEnum", "LFO1ResetEnum",
    "LFO2ResetEnum", "velocityToGaindB", "delaySyncEnum", "LFO1RateSyncedControl", "LFO2RateSyncedControl",
    "loadEnum", "saveEnum", "masterVoldB", "osc1GrainLenth", "osc1StartSamplePercent", "osc1SamplePitch",
    "mod1ButtonEnum", "mod2ButtonEnum", "mod3ButtonEnum", "mod4ButtonEnum", "mod5ButtonEnum",
    "delayTimeSyncedControl", "osc1WaveEnumReplacer", "InitPatchTest",
]
SPECIAL_TAGS = ["ASSIGNBUTTON_1", "ASSIGNBUTTON_2", "ASSIGNBUTTON_3", "ALPHA_WHEEL", "LCD_KNOB", "JOYSTICK_X",
                "JOYSTICK_Y", "JOYSTICK", "TRACKPAD", "LCD_TITLE", "LCD_COUNT"]

COLOURS = [
    ("Transparent", "#00000000"), ("PuckColor", "#436374ff"), ("marineblue", "#1B5A78ff"),
    ("darkgrey", "#282828ff"), ("dimblue", "#001A2Fff"), ("Blaulila", "#7088E0ff"), ("senf", "#9cf277ff"),
    ("Darkred", "#82100Aff"), ("BLUEGREY", "#8A8A99ff"), ("strange", "#4A9A90ff"), ("geg", "#289DC8ff"),
    ("geg2", "#2DA5D2ff"), ("Comb", "#17C58Bff"), ("redred", "#FF4D4Dff"),
]

BLACK, WHITE, GREY, RED, CYAN = "~ BlackCColor", "~ WhiteCColor", "~ GreyCColor", "~ RedCColor", "~ CyanCColor"

# ---- views: attribute lists, shared values per class ----


def pt(x, y):
    return f"{x}, {y}"


def knob(tag, x, y, size, bitmap, custom="", w=None, frames=120):
    w = size if w is None else w
    return ("view", [("class", "CAnimKnob"), ("origin", pt(x, y)), ("size", pt(w, size)),
                     ("control-tag", tag), ("custom-view-name", custom), ("bitmap", bitmap),
                     ("background-offset", "0, 0"), ("height-of-one-image", str(size)),
                     ("sub-pixmaps", str(frames)), ("angle-start", "135"), ("angle-range", "270"),
                     ("min-value", "0"), ("max-value", "1"), ("default-value", "0.5"),
                     ("zoom-factor", "1.5"), ("wheel-inc-value", "0.1"), ("corona-drawing", "false"),
                     ("handle-color", WHITE), ("handle-shadow-color", GREY), ("corona-color", WHITE),
                     ("transparent", "false")])


def button(tag, x, y, w, h, bitmap):
    return ("view", [("class", "COnOffButton"), ("origin", pt(x, y)), ("size", pt(w, h)),
                     ("control-tag", tag), ("bitmap", bitmap), ("min-value", "0"), ("max-value", "1"),
                     ("default-value", "0"), ("transparent", "false")])


def action_button(tag, x, y, w, h, bitmap):
    """A switch whose every change is an action (save, load, clear a route): it latches nothing, so
    its frames follow the press, rest above pressed, never the value."""
    kind, attrs = button(tag, x, y, w, h, bitmap)
    return (kind, attrs + [("frame-follows", "press")])


def menu(tag, x, y, w, h, font, colour, back=None, frame=BLACK, custom=""):
    transparent = back is None
    return ("view", [("class", "COptionMenu"), ("origin", pt(x, y)), ("size", pt(w, h)),
                     ("control-tag", tag), ("custom-view-name", custom), ("title", "SEL 1"),
                     ("font", font), ("font-color", colour), ("back-color", back or BLACK),
                     ("frame-color", frame), ("shadow-color", RED), ("text-alignment", "center"),
                     ("frame-width", "1"), ("round-rect-radius", "6"), ("menu-popup-style", "false"),
                     ("menu-check-style", "false"), ("transparent", "true" if transparent else "false")])


def label(title, x, y, w, h, colour, font="~ NormalFont", custom=""):
    return ("view", [("class", "CTextLabel"), ("origin", pt(x, y)), ("size", pt(w, h)),
                     ("custom-view-name", custom), ("title", title), ("font", font), ("font-color", colour),
                     ("back-color", BLACK), ("frame-color", BLACK), ("shadow-color", RED),
                     ("text-alignment", "center"), ("frame-width", "1"), ("round-rect-radius", "6"),
                     ("transparent", "true")])


def knob_label(title, knob_x, knob_y, knob_size, colour, y=None, font="~ NormalFont"):
    """A label centred under a knob, 16 pixels high."""
    width = knob_size + 16
    return label(title, knob_x - 8, knob_y + knob_size + 1 if y is None else y, width, 16, colour, font)


def slider(tag, x, y, handle_offset):
    return ("view", [("class", "CSlider"), ("origin", pt(x, y)), ("size", pt(20, 85)), ("control-tag", tag),
                     ("orientation", "vertical"), ("mode", "free click"), ("zoom-factor", "10"),
                     ("bitmap", "slideblue"), ("handle-bitmap", "handleblue"), ("transparent-handle", "true"),
                     ("handle-offset", handle_offset), ("draw-back", "false"), ("draw-frame", "false"),
                     ("draw-value", "false"), ("draw-back-color", WHITE), ("draw-frame-color", WHITE),
                     ("draw-value-color", WHITE), ("min-value", "0"), ("max-value", "1"),
                     ("transparent", "false")])


def placement(template, x, y, w, h, cls="CViewContainer"):
    return ("view", [("class", cls), ("template", template), ("origin", pt(x, y)), ("size", pt(w, h)),
                     ("transparent", "true")])


TEMPLATES = []  # (name, attributes, children), written after "Editor" in this order


def template(name, w, h, children, bitmap=None, transparent=False, cls="CViewContainer", extra=()):
    attrs = [("name", name), ("class", cls), ("origin", "0, 0"), ("size", pt(w, h))]
    if cls == "CViewContainer":
        attrs += [("background-color", BLACK), ("background-color-draw-style", "filled and stroked")]
        if bitmap:
            attrs.append(("bitmap", bitmap))
        attrs.append(("transparent", "true" if transparent else "false"))
    attrs += list(extra)
    return (name, attrs, children)


# ---- oscillator pages ----

OSC_TYPES = ["None", "WT", "Arithmetic", "Multi", "FM", "Noise"]
OSC_IMAGES = ["none", "wt", "arithmetic", "multi", "fm", "noise"]


def osc_tags(n):
    fine = ["Osc 1 Cents", "Osc2 fine", "Osc3 Cents"][n - 1]
    return dict(type=f"Osc {n} Type Enum", oct=f"Osc{n} Oct", semi=f"Osc{n} Semi", fine=fine,
                vol=f"osc{n}VoldB", wave=f"Osc{n}WaveEnum", bipol=f"Osc{n} Mod BIPOL", mod=f"Osc{n} Mod",
                op=f"osc{n}OperationEum", car=f"osc{n}CarRatioEnum", modratio=f"osc{n}ModRatioEnum")


def osc_page(n, item):
    t = osc_tags(n)
    big = "~ NormalFontVeryBig"
    views = []
    if item == 0:  # None: the type menu alone
        views.append(menu(t["type"], 4, 12, 99, 20, big, "BLUEGREY"))
        return views
    # per type: tuning strip, modulation strip, volume strip, menu colour, label colour, mod label
    style = {
        1: ("dimknob35", None, "dimknob50", "geg", "geg2", None),
        2: ("dimknobbluegreen35", "dimknobbluegreen40bipol", "dimknobbluegreen50", "strange", "strange", "Phase"),
        3: ("dimknobgelb35", "dimknobgelb40", "dimknobgelb50", "senf", "senf", "Detune"),
        4: ("dimknobred35", "dimknobred40", "dimknobred50", "redred", "redred", "FM"),
        5: (None, "dimknoblila40", "dimknoblila50", "marineblue", "Blaulila", "Color"),
    }[item]
    tune, modstrip, volstrip, menucol, labelcol, modlabel = style
    views.append(menu(t["type"], 4, 12, 99, 20, big, menucol))
    if tune:
        # the tuning is centred on 0: its arc runs from the top, as the pan's does
        tune += "bipol"
        views += [knob(t["oct"], 120, 19, 35, tune), knob(t["semi"], 165, 19, 35, tune),
                  knob(t["fine"], 210, 19, 35, tune)]
        views += [label("Oct", 116, 51, 43, 16, labelcol), label("Semi", 163, 51, 39, 16, labelcol),
                  label("Fine", 211, 51, 33, 16, labelcol)]
    views.append(knob(t["vol"], 33, 102, 50, volstrip))
    views.append(label("Volume", 29, 153, 58, 16, labelcol))
    if item in (1, 2, 3):
        views.append(menu(t["wave"], 106, 77, 148, 20, big, menucol, back="dimblue", frame="darkgrey"))
    if modstrip:
        views.append(knob(t["bipol"] if item in (2, 5) else t["mod"], 105, 111, 40, modstrip))
        if item == 4:
            views.append(label(modlabel, 93, 153, 64, 16, labelcol))
        else:
            views.append(label(modlabel, 99, 153, 52, 16, labelcol))
    if item == 2:
        views.append(menu(t["op"], 14, 65, 89, 20, "~ NormalFont", menucol, back="dimblue", frame="darkgrey"))
    if item == 4:
        views.append(menu(t["car"], 157, 84, 93, 20, "~ NormalFont", menucol, back="dimblue", frame="darkgrey"))
        views.append(menu(t["modratio"], 157, 112, 93, 20, "~ NormalFont", menucol, back="dimblue",
                          frame="darkgrey"))
    if item == 5:
        # the colour scale around the knob: pink at its minimum (7:30), white at the top, violet at
        # its maximum (4:30)
        small = "~ NormalFontSmaller"
        views += [label("Pink", 84, 140, 26, 12, "geg", small), label("White", 105, 94, 40, 12, "geg", small),
                  label("Violet", 141, 140, 34, 12, "geg2", small)]
    return views


def osc_page_names(n):
    return [f"Osc{n}{t}VC" for t in OSC_TYPES]


# ---- filter pages ----

FILTER_PAGE_NAMES = {
    1: ["Filter1None VC", "Filter1LP24 VC", "F1LP12 VC", "Filter1BP24VC", "F1BP12VC", "Filter1HP24 VC",
        "Filter1HP12", "Filter1Comb1 VC", "F1Comb2VC"],
    2: ["Filter2None VC", "Filter2LP24 VC", "F2LP12VC", "Filter2BP24VC", "F2BP12VC", "Filter2HP24 VC",
        "Filter2HP12", "Filter2Comb1 VC", "F2Comb2VC"],
}
# per item: image word, strip family, text colour
FILTER_STYLE = [("none", None, GREY), ("lp", "dimknob", "geg2"), ("lp", "dimknob", "geg2"),
                ("bp", "dimknobgreen", "Comb"), ("bp", "dimknobgreen", "Comb"),
                ("hp", "dimknobgelb", "senf"), ("hp", "dimknobgelb", "senf"),
                ("comb", "dimknobcomb", "Comb"), ("comb", "dimknobcomb", "Comb")]


def filter_page(f, item):
    _, family, colour = FILTER_STYLE[item]
    views = [menu(f"Filter {f} Type Enum", 33 if f == 1 else 19, 11, 73, 20, "~ NormalFontBig", colour)]
    bypass = item == 0
    y = 8 if bypass else 7
    xs = [129, 153, 177] if f == 1 else ([100, 124, 147] if bypass else [100, 124, 148])
    for k, x in enumerate(xs, start=1):
        views.append(button(f"osc{k}fil{f}Enum", x, y, 23, 23, f"grau{k}"))
    if f == 2:
        views.append(button("fil1fil2Enum", 171 if bypass else 172, y, 31, 23, "grauf1"))
    if bypass:
        return views
    views += [knob(f"Fil {f} Cut", 122, 69, 60, f"{family}60"), knob(f"Fil {f} Res", 42, 59, 50, f"{family}50"),
              knob(f"fil{f}DrivedB", 19, 128, 35, f"{family}35"),
              knob(f"Fil {f} Env", 64, 128, 35, f"{family}35bipol")]
    views += [label("Frequency", 104, 127, 100, 16, colour), label("Resonance", 19, 108, 100, 16, colour),
              label("Drive", 17, 163, 40, 16, colour), label("Env", 62, 163, 40, 16, colour)]
    return views


# ---- sections ----

def lfo_section(n, knob_at, menu_at, reset_at, sync_at):
    kx, ky = knob_at
    return [
        knob(f"LFO{n}Rate", kx, ky, 45, "dimknob45", custom=f"LFO{n}RateVC"),
        knob(f"LFO{n}RateSyncedControl", kx, ky, 45, "dimknobbluegreen45", custom=f"LFO{n}RateSyncedVC"),
        menu(f"LFO{n}WaveEnum", menu_at[0], menu_at[1], 73, 20, "~ NormalFont", "marineblue", frame="darkgrey"),
        button(f"LFO{n}ResetEnum", reset_at[0], reset_at[1], 30, 18, "reset"),
        button(f"LFO{n}SyncEnum", sync_at[0], sync_at[1], 30, 18, "sync"),
        knob_label("Rate", kx, ky, 45, "geg"),
    ]


def envelope(tags):
    return [slider(tag, x, 36, "0, 0" if i == 0 else "-1, 0") for i, (tag, x) in
            enumerate(zip(tags, [23, 63, 103, 143]))]


BIPOL40 = "dimknobbluegreen40bipol"
SECTIONS = [
    ("User ViewContainer 1", (212, 218), (176, 145),
     envelope(["Attack Filter", "Decay Filter", "Sustain Filter", "Release Filter"])),
    ("VerticalSynthEnv 0", (416, 218), (176, 145), envelope(["Attack", "Decay", "Sustain", "Release"])),
    ("User ViewContainer 2", (305, 370), (197, 88), [
        knob("Pan", 26, 29, 35, "dimknobbluegreen35bipol"), knob("ampGaindB", 80, 26, 40, "dimknob40"),
        knob("velocityToGaindB", 140, 29, 35, "dimknobbluegreen35"),
        knob_label("Pan", 26, 29, 35, "geg", y=67), knob_label("Gain", 80, 26, 40, "geg", y=67),
        knob_label("Vel", 140, 29, 35, "geg", y=67)]),
    ("User ViewContainer 3", (505, 368), (152, 86), lfo_section(1, (22, 19), (72, 35), (83, 64), (117, 64))),
    ("VerticalSynthLFO 0", (659, 368), (152, 87), lfo_section(2, (16, 20), (70, 35), (80, 64), (115, 64))),
    ("User ViewContainer 4", (304, 462), (188, 95), [
        button("ChorusOnEnum", 6, 0, 23, 18, "blueonoff"),
        knob("Chorus Rate", 20, 32, 40, BIPOL40), knob("Chorus Amount", 79, 32, 40, BIPOL40),
        knob("Chorus Dry Wet", 137, 32, 40, BIPOL40),
        knob_label("Rate", 20, 32, 40, "geg"), knob_label("Amount", 79, 32, 40, "geg"),
        knob_label("Dry / Wet", 137, 32, 40, "geg")]),
    ("VerticalSynthDelay 0", (502, 462), (211, 94), [
        button("DelayOnEnum", 3, 1, 23, 18, "blueonoff"), button("delaySyncEnum", 31, 1, 30, 18, "sync"),
        knob("Delay HP", 69, 8, 35, "dimknobbluegreen35"),
        knob("Delay Time", 20, 35, 40, BIPOL40, custom="delayTimeVC"),
        knob("delayTimeSyncedControl", 20, 35, 40, BIPOL40, custom="delayTimeSyncedVC"),
        knob("Delay Feedback", 105, 35, 40, BIPOL40), knob("Delay DryWet", 157, 35, 40, BIPOL40),
        label("HP", 69, 43, 35, 16, "geg"), knob_label("Time", 20, 35, 40, "geg"),
        # the two knobs on the right stand close: their labels step apart
        label("Feedback", 89, 76, 56, 16, "geg"), label("Dry / Wet", 153, 76, 56, 16, "geg")]),
]

# ---- the editor ----

SWITCHES = [
    ("Osc1VC", (0, 0), (270, 180), "Osc 1 Type Enum", osc_page_names(1)),
    ("Osc2VC", (270, 0), (270, 180), "Osc 2 Type Enum", osc_page_names(2)),
    ("Osc3VC", (540, 0), (270, 180), "Osc 3 Type Enum", osc_page_names(3)),
    ("UISwitchView 0", (0, 180), (212, 189), "Filter 1 Type Enum", FILTER_PAGE_NAMES[1]),
    ("UISwitchView 1", (597, 180), (212, 189), "Filter 2 Type Enum", FILTER_PAGE_NAMES[2]),
]


def editor_views():
    views = [placement(name, x, y, w, h, "UIViewSwitchContainer") for name, (x, y), (w, h), _, _ in SWITCHES]
    views += [placement(name, x, y, w, h) for name, (x, y), (w, h), _ in SECTIONS]
    small = "~ NormalFontSmall"
    # The route menus stand on the plates the background draws (tools/artgen), which run from 10
    # rows above the text's baseline to 3 below it. Each menu is 14 rows tall from 11 above its
    # baseline, where the toolkit centres its 11-pixel text on that baseline: it holds its own
    # plate and, hit-tested with its edges, stops short of its neighbours'.
    source_baselines = [387, 403, 419, 434, 449]
    dest_baselines = [388, 404, 419, 434, 449]
    for r in range(5):
        n = r + 1
        source_x, source_w = (6, 78) if r == 4 else (7, 77)
        views.append(menu(f"mod{n}SourceEnum", source_x, source_baselines[r] - 11, source_w, 14, small,
                          "marineblue"))
        views.append(knob(f"mod{n}Amount", 84, [378, 393, 408, 423, 438][r], 11, "modknob",
                          custom=f"Mod{n}Knob" if n <= 4 else "", w=51, frames=201))
        views.append(menu(f"mod{n}DestEnum", 137, dest_baselines[r] - 11, 83, 14, small, "marineblue"))
        views.append(action_button(f"mod{n}ButtonEnum", 220, [377, 392, 408, 423, 438][r], 13, 11, "modbutton"))
    views += [
        knob("Portamento", 244, 386, 45, "dimknob45"), label("Glide", 232, 432, 68, 16, "geg2"),
        ("view", [("class", "CXYPad"), ("origin", "10, 455"), ("size", "107, 96"), ("control-tag", "TRACKPAD"),
                  ("sub-controller", "TrackPad_X81_Y82"), ("font", "~ SystemFont"), ("font-color", "PuckColor"),
                  ("back-color", "Transparent"), ("frame-color", BLACK), ("style-round-rect", "true"),
                  ("round-rect-radius", "12"), ("style-no-frame", "true"), ("min-value", "0"),
                  ("max-value", "2"), ("transparent", "false")]),
        knob("X", 150, 488, 45, "dimknob45"), knob("Y", 222, 488, 45, "dimknob45"),
        label("X", 152, 531, 41, 16, "geg2"), label("Y", 225, 531, 39, 16, "geg2"),
        action_button("saveEnum", 122, 453, 30, 18, "save"),
        action_button("loadEnum", 154, 453, 30, 18, "load"),
        button("fil1AmpEnum", 214, 192, 50, 18, "rechts"), button("fil2AmpEnum", 543, 192, 50, 18, "links"),
        knob("masterVoldB", 731, 474, 60, "dimknob60"),
        label("Master", 722, 536, 81, 16, "geg", "~ NormalFontBig"),
    ]
    smaller = "~ NormalFontSmaller"
    hidden_menus = [("Osc1TabController", "Osc 1 Type Enum", 455, 191, 6, 5),
                    ("Osc2TabController", "Osc 2 Type Enum", 341, 193, 40, 7),
                    ("Osc3TabController", "Osc 3 Type Enum", 384, 194, 40, 9),
                    ("Filter1TabController", "Filter 1 Type Enum", 401, 215, 9, 20),
                    ("Filter2TabController", "Filter 2 Type Enum", 428, 189, 8, 20),
                    ("InitPatchTest", "InitPatchTest", 400, 276, 12, 20)]
    for custom, tag, x, y, w, h in hidden_menus:
        views.append(menu(tag, x, y, w, h, smaller, CYAN, custom=custom))
    views.append(menu("", 279, 192, 40, 20, smaller, RED, custom="getFrameVC"))
    views.append(label("PATCH", 189, 454, 106, 18, "geg2", custom="PatchTextLabel"))
    # last, so that the read-out floats above every other view
    views.append(label("3,1415", 386, 199, 40, 17, "Comb", custom="globalValueTagVC"))
    return views


def build_templates():
    for name, _, (w, h), children in SECTIONS:
        TEMPLATES.append(template(name, w, h, children, transparent=True))
    for name, _, (w, h), switch_tag, pages in SWITCHES:
        TEMPLATES.append(template(name, w, h, [], cls="UIViewSwitchContainer",
                                  extra=[("template-names", ",".join(pages)),
                                         ("template-switch-control", switch_tag), ("animation-time", "200")]))
    for n in (1, 2, 3):
        for item, page in enumerate(osc_page_names(n)):
            TEMPLATES.append(template(page, 270, 180, osc_page(n, item), bitmap=f"osc{n}{OSC_IMAGES[item]}"))
    for f in (1, 2):
        for item, page in enumerate(FILTER_PAGE_NAMES[f]):
            w = 212 if f == 2 else (210 if item == 0 else 211)
            TEMPLATES.append(template(page, w, 189, filter_page(f, item),
                                      bitmap=f"filter{f}{FILTER_STYLE[item][0]}"))


def used_bitmaps(editor):
    names = set(["labelbackground", "synthstructure"])
    def walk(children):
        for _, attrs in children:
            for key, value in attrs:
                if key in ("bitmap", "handle-bitmap"):
                    names.add(value)
    walk(editor)
    for _, attrs, children in TEMPLATES:
        for key, value in attrs:
            if key == "bitmap":
                names.add(value)
        walk(children)
    return sorted(names)


def element(tag, attrs, indent, children=None):
    # an empty custom-view name or control tag is the same as none: leave it out
    text = " ".join(f"{k}={quoteattr(v)}" for k, v in attrs
                    if not (k in ("custom-view-name", "control-tag") and v == ""))
    pad = "\t" * indent
    if not children:
        return f"{pad}<{tag} {text}/>\n"
    out = f"{pad}<{tag} {text}>\n"
    for child_tag, child_attrs in children:
        out += element(child_tag, child_attrs, indent + 1)
    return out + f"{pad}</{tag}>\n"


def main():
    build_templates()
    editor = editor_views()
    out = '<?xml version="1.0" encoding="UTF-8"?>\n<vstgui-ui-description version="1">\n'
    out += "\t<fonts/>\n\t<colors>\n"
    for name, rgba in COLOURS:
        out += element("color", [("name", name), ("rgba", rgba)], 2)
    out += "\t</colors>\n"
    out += element("template", [("name", "Editor"), ("class", "CViewContainer"), ("origin", "0, 0"),
                                ("size", "810, 560"), ("minSize", "810, 560"), ("maxSize", "810, 560"),
                                ("background-color", "Darkred"),
                                ("background-color-draw-style", "filled and stroked"),
                                ("bitmap", "synthstructure"), ("transparent", "false")], 1, editor)
    out += "\t<bitmaps>\n"
    for name in used_bitmaps(editor):
        out += element("bitmap", [("name", name), ("path", name + ".png")], 2)
    out += "\t</bitmaps>\n\t<control-tags>\n"
    for tag, name in enumerate(CONTROL_NAMES):
        out += element("control-tag", [("name", name), ("tag", str(tag))], 2)
    for offset, name in enumerate(SPECIAL_TAGS):
        out += element("control-tag", [("name", name), ("tag", str(32768 + offset))], 2)
    out += "\t</control-tags>\n"
    for name, attrs, children in TEMPLATES:
        out += element("template", attrs, 1, children)
    out += "</vstgui-ui-description>\n"
    print(out, end="")


if __name__ == "__main__":
    main()
