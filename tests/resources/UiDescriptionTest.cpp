// The shipped GUI description against the editor's layout: templates and pages, tags, colours,
// images, the views of each class and the names the plug-in answers.

#include "tests/resources/UiDescription.h"
#include "catalogue/SynthCatalogue.h"
#include "synth/ValueReadout.h"
#include "tests/resources/PngInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace zarn {} // namespace zarn
using namespace zarn;
using zarn::testing::PlacedView;
using zarn::testing::UiDescription;
using zarn::testing::XmlNode;

namespace {

// The build supplies ZARN_RESOURCES_DIR, and every path below is joined onto it with "/": the
// description itself and each PNG that the image test measures.
const std::string kResources = ZARN_RESOURCES_DIR;

// Parses the shipped description on the first call and gives every test the same object
// afterwards. A function-local static keeps the parse lazy and shares it across all tests in the
// run.
const UiDescription& description()
{
    static const UiDescription shipped(kResources + "/zimb.uidesc");
    return shipped;
}

// Gives the page template names of oscillator n's view switch, in type-menu order. For n = 2 the
// first is "Osc2NoneVC" and the last is "Osc2NoiseVC". The order matters because the switch test
// joins these names with commas and compares the result with template-names.
std::vector<std::string> oscPages(int n)
{
    const std::string o = "Osc" + std::to_string(n);
    return {o + "NoneVC", o + "WTVC", o + "ArithmeticVC", o + "MultiVC", o + "FMVC", o + "NoiseVC"};
}

// Lists the filter 1 switch pages in menu order, spelt exactly as the description names them. The
// irregular spaces and prefixes must stay as they are, because every test compares these strings
// verbatim.
const std::vector<std::string> kFilter1Pages = {"Filter1None VC", "Filter1LP24 VC",  "F1LP12 VC",
                                                "Filter1BP24VC",  "F1BP12VC",        "Filter1HP24 VC",
                                                "Filter1HP12",    "Filter1Comb1 VC", "F1Comb2VC"};
// Lists the same nine pages for filter 2, differing from kFilter1Pages only in the filter number
// (F1 becomes F2, Filter1 becomes Filter2).
const std::vector<std::string> kFilter2Pages = {"Filter2None VC", "Filter2LP24 VC",  "F2LP12VC",
                                                "Filter2BP24VC",  "F2BP12VC",        "Filter2HP24 VC",
                                                "Filter2HP12",    "Filter2Comb1 VC", "F2Comb2VC"};

// Collects, in the order reachableViews yields them, every reachable placed view whose attribute
// key has exactly this value. An empty vector means no view matched.
std::vector<const PlacedView*> viewsWith(const std::string& key, const std::string& value)
{
    std::vector<const PlacedView*> found;
    for (const PlacedView& view : description().reachableViews())
        if (view.node->get(key) == value)
            found.push_back(&view);
    return found;
}

// Checks the first five top-level sections by position, so reordering sections in the description
// fails here. The third section is identified as the Editor template by its name attribute, not by
// its element name. No child anywhere at the root may be a "custom" element.
TEST(UiDescription, RootHoldsItsSectionsInOrderAndNothingOfTheAuthoringTool)
{
    const XmlNode& root = description().root();
    EXPECT_EQ(root.name, "vstgui-ui-description");
    EXPECT_EQ(root.get("version"), "1");
    ASSERT_GE(root.children.size(), 6u);
    EXPECT_EQ(root.children[0].name, "fonts");
    EXPECT_EQ(root.children[1].name, "colors");
    EXPECT_EQ(root.children[2].get("name"), "Editor");
    EXPECT_EQ(root.children[3].name, "bitmaps");
    EXPECT_EQ(root.children[4].name, "control-tags");
    for (const XmlNode& child : root.children)
        EXPECT_NE(child.name, "custom");
}

// Setting size, minSize and maxSize to the same value pins the editor's size. The bitmap and
// background colour named here are part of the editor's look.
TEST(UiDescription, EditorHasAFixedSize)
{
    const XmlNode* editor = description().findTemplate("Editor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->get("size"), "810, 560");
    EXPECT_EQ(editor->get("minSize"), "810, 560");
    EXPECT_EQ(editor->get("maxSize"), "810, 560");
    EXPECT_EQ(editor->get("bitmap"), "synthstructure");
    EXPECT_EQ(editor->get("background-color"), "Darkred");
}

// Maps each template name to its expected size, so a missing template, an extra template or a
// changed size fails the single map comparison.
TEST(UiDescription, EveryTemplateIsReachedAndHasItsSize)
{
    std::map<std::string, std::string> expected = {
        {"Editor", "810, 560"},
        {"User ViewContainer 1", "176, 145"},
        {"VerticalSynthEnv 0", "176, 145"},
        {"User ViewContainer 2", "197, 88"},
        {"User ViewContainer 3", "152, 86"},
        {"VerticalSynthLFO 0", "152, 87"},
        {"User ViewContainer 4", "188, 95"},
        {"VerticalSynthDelay 0", "211, 94"},
        {"Osc1VC", "270, 180"},
        {"Osc2VC", "270, 180"},
        {"Osc3VC", "270, 180"},
        {"UISwitchView 0", "212, 189"},
        {"UISwitchView 1", "212, 189"},
    };
    // Adds eighteen oscillator pages, six per oscillator, each the same 270 by 180 as its switch
    // container.
    for (int n = 1; n <= 3; ++n)
        for (const std::string& page : oscPages(n))
            expected[page] = "270, 180";
    for (const std::string& page : kFilter1Pages)
        expected[page] = "211, 189";
    // The filter 1 bypass page alone is 210 wide instead of 211. This assignment must follow the
    // loop, or the loop would overwrite it.
    expected["Filter1None VC"] = "210, 189";
    for (const std::string& page : kFilter2Pages)
        expected[page] = "212, 189";
    // Thirteen listed templates, eighteen oscillator pages and nine pages per filter make 49. This
    // guards against a typo that would collapse two names into one map key.
    ASSERT_EQ(expected.size(), 49u);

    std::map<std::string, std::string> actual;
    for (const XmlNode* t : description().templates())
        actual[t->get("name")] = t->get("size");
    EXPECT_EQ(actual, expected);

    // reached may hold repeats. Comparing the size of its set with the size of the list separates
    // "every template is reached" from "no template is placed twice".
    const auto& reached = description().reachedTemplates();
    const std::set<std::string> reachedSet(reached.begin(), reached.end());
    EXPECT_EQ(reachedSet.size(), 49u);
    EXPECT_EQ(reached.size(), 49u) << "a template is placed more than once";
}

// For each view switch, checks its class, the control that drives it, its animation time and its
// page list. It also checks that exactly one view places it, inside Editor and at a fixed origin.
TEST(UiDescription, ViewSwitchesListOnePagePerItemInItemOrder)
{
    struct Switch
    {
        std::string name;
        std::string origin;
        std::string control;
        std::vector<std::string> pages;
    };
    const Switch switches[] = {
        {"Osc1VC", "0, 0", "Osc 1 Type Enum", oscPages(1)},
        {"Osc2VC", "270, 0", "Osc 2 Type Enum", oscPages(2)},
        {"Osc3VC", "540, 0", "Osc 3 Type Enum", oscPages(3)},
        {"UISwitchView 0", "0, 180", "Filter 1 Type Enum", kFilter1Pages},
        {"UISwitchView 1", "597, 180", "Filter 2 Type Enum", kFilter2Pages},
    };
    for (const Switch& s : switches)
    {
        SCOPED_TRACE(s.name);
        const XmlNode* t = description().findTemplate(s.name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->get("class"), "UIViewSwitchContainer");
        EXPECT_EQ(t->get("template-switch-control"), s.control);
        EXPECT_EQ(t->get("animation-time"), "200");
        // Builds "a,b,c" with no space after each comma and no leading comma, because the
        // separator is empty only before the first page.
        std::string joined;
        for (const std::string& page : s.pages)
            joined += (joined.empty() ? "" : ",") + page;
        EXPECT_EQ(t->get("template-names"), joined);
        // A view whose template attribute names the switch is where that switch is placed. Exactly
        // one such placement must exist.
        const auto placements = viewsWith("template", s.name);
        ASSERT_EQ(placements.size(), 1u);
        EXPECT_EQ(placements[0]->inTemplate, "Editor");
        EXPECT_EQ(placements[0]->node->get("origin"), s.origin);
        // the switch finds its control among its siblings: one hidden menu on the same tag
        int siblings = 0;
        for (const auto* view : viewsWith("control-tag", s.control))
            siblings += view->inTemplate == "Editor";
        EXPECT_EQ(siblings, 1);
    }
}

// Tags 0 to 129 must carry the catalogue rows' display names by index, and the eleven specials
// must sit at 32768 upward in the listed order. With 130 plus 11 making 141, the size check leaves
// room for nothing else. A missing tag reads as an empty name through operator[] and fails its
// comparison.
TEST(UiDescription, ControlTagsAreTheCatalogueNamesAndTheSpecials)
{
    std::map<int, std::string> tags;
    for (const XmlNode* entry : description().section("control-tags"))
    {
        // std::stoi throws on a tag that is not a number, which aborts the test with an exception
        // rather than an expectation failure. emplace returning false flags a tag number listed
        // twice.
        const int tag = std::stoi(entry->get("tag"));
        EXPECT_TRUE(tags.emplace(tag, entry->get("name")).second) << "tag " << tag << " twice";
    }
    const auto rows = synthControlRows();
    ASSERT_EQ(rows.size(), 130u);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(tags[int(i)], rows[i].displayName) << "tag " << i;
    const char* specials[] = {"ASSIGNBUTTON_1", "ASSIGNBUTTON_2", "ASSIGNBUTTON_3", "ALPHA_WHEEL",
                              "LCD_KNOB",       "JOYSTICK_X",     "JOYSTICK_Y",     "JOYSTICK",
                              "TRACKPAD",       "LCD_TITLE",      "LCD_COUNT"};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(tags[32768 + i], specials[i]);
    EXPECT_EQ(tags.size(), 141u);
}

// Views reference tags by name, so every control-tag on a reachable view, and every
// template-switch-control on a template, must match a name in the control-tags section.
TEST(UiDescription, EveryControlTagAViewUsesIsDefined)
{
    std::set<std::string> names;
    for (const XmlNode* entry : description().section("control-tags"))
        names.insert(entry->get("name"));
    for (const PlacedView& view : description().reachableViews())
    {
        if (const std::string* tag = view.node->attribute("control-tag"))
        {
            EXPECT_TRUE(names.count(*tag)) << *tag;
        }
    }
    for (const XmlNode* t : description().templates())
    {
        if (const std::string* control = t->attribute("template-switch-control"))
        {
            EXPECT_TRUE(names.count(*control)) << *control;
        }
    }
}

// The palette must equal these fourteen names and values exactly. The second half then requires
// every colour to be used and every used colour to be defined.
TEST(UiDescription, NamedColoursAreTheFourteenThatViewsUse)
{
    const std::map<std::string, std::string> expected = {
        {"Transparent", "#00000000"}, {"PuckColor", "#436374ff"}, {"marineblue", "#1B5A78ff"},
        {"darkgrey", "#282828ff"},    {"dimblue", "#001A2Fff"},   {"Blaulila", "#7088E0ff"},
        {"senf", "#9cf277ff"},        {"Darkred", "#82100Aff"},   {"BLUEGREY", "#8A8A99ff"},
        {"strange", "#4A9A90ff"},     {"geg", "#289DC8ff"},       {"geg2", "#2DA5D2ff"},
        {"Comb", "#17C58Bff"},        {"redred", "#FF4D4Dff"}};
    std::map<std::string, std::string> actual;
    for (const XmlNode* colour : description().section("colors"))
        actual[colour->get("name")] = colour->get("rgba");
    EXPECT_EQ(actual, expected);

    // Collects the value of every attribute whose key contains "color", so font-color,
    // background-color and similar keys all count. Values beginning with "~ " are left out of the
    // comparison.
    std::set<std::string> used;
    for (const PlacedView& view : description().reachableViews())
        for (const auto& [key, value] : view.node->attributes)
            if (key.find("color") != std::string::npos && value.rfind("~ ", 0) != 0)
                used.insert(value);
    used.insert("Darkred"); // the editor's own background
    std::set<std::string> defined;
    for (const auto& [name, rgba] : expected)
        defined.insert(name);
    EXPECT_EQ(used, defined);
}

// Counts views by their class attribute over every reachable view, 478 in all. Any class not
// listed here makes the map comparison fail.
TEST(UiDescription, ViewCountsPerClass)
{
    std::map<std::string, int> counts;
    for (const PlacedView& view : description().reachableViews())
        ++counts[view.node->get("class")];
    const std::map<std::string, int> expected = {
        {"CTextLabel", 154}, {"CAnimKnob", 151}, {"COnOffButton", 79},  {"COptionMenu", 73},
        {"CSlider", 8},      {"CXYPad", 1},      {"CViewContainer", 7}, {"UIViewSwitchContainer", 5}};
    EXPECT_EQ(counts, expected);
}

// Only views that carry a font attribute are counted, 228 in all. A view with a font outside these
// six names fails the comparison.
TEST(UiDescription, FontsOfTheViews)
{
    std::map<std::string, int> counts;
    for (const PlacedView& view : description().reachableViews())
        if (const std::string* font = view.node->attribute("font"))
            ++counts[*font];
    const std::map<std::string, int> expected = {{"~ NormalFont", 155},     {"~ NormalFontVeryBig", 27},
                                                 {"~ NormalFontBig", 19},   {"~ NormalFontSmaller", 16},
                                                 {"~ NormalFontSmall", 10}, {"~ SystemFont", 1}};
    EXPECT_EQ(counts, expected);
}

// Checks, for each reachable view, the attribute values its class must share. Classes not named
// below, such as CXYPad and the containers, go unchecked.
TEST(UiDescription, SharedValuesPerClass)
{
    for (const PlacedView& view : description().reachableViews())
    {
        const XmlNode& node = *view.node;
        const std::string cls = node.get("class");
        // Labels each failure with the template, the class and the tag or title, so a failing view
        // among hundreds can be found.
        SCOPED_TRACE(view.inTemplate + " / " + cls + " " + node.get("control-tag") + node.get("title"));
        if (cls == "CAnimKnob")
        {
            EXPECT_EQ(node.get("angle-start"), "135");
            EXPECT_EQ(node.get("angle-range"), "270");
            EXPECT_EQ(node.get("min-value"), "0");
            EXPECT_EQ(node.get("max-value"), "1");
            EXPECT_EQ(node.get("default-value"), "0.5");
            EXPECT_EQ(node.get("zoom-factor"), "1.5");
            EXPECT_EQ(node.get("wheel-inc-value"), "0.1");
            EXPECT_EQ(node.get("background-offset"), "0, 0");
            // The knob's frame height must equal the view's height. modknob strips are 51 wide
            // with 201 frames, while other knobs are square with 120 frames; Mod1Knob, for
            // example, is 51 by 11.
            EXPECT_EQ(std::stoi(node.get("height-of-one-image")), view.height);
            const bool mod = node.get("bitmap") == "modknob";
            EXPECT_EQ(node.get("sub-pixmaps"), mod ? "201" : "120");
            EXPECT_EQ(view.width, mod ? 51 : view.height);
        }
        else if (cls == "COnOffButton")
        {
            EXPECT_EQ(node.get("min-value"), "0");
            EXPECT_EQ(node.get("max-value"), "1");
            EXPECT_EQ(node.get("default-value"), "0");
            EXPECT_FALSE(node.get("bitmap").empty());
        }
        else if (cls == "COptionMenu")
        {
            EXPECT_EQ(node.get("title"), "SEL 1");
            EXPECT_EQ(node.get("menu-popup-style"), "false");
            EXPECT_EQ(node.get("menu-check-style"), "false");
            EXPECT_EQ(node.get("frame-width"), "1");
            EXPECT_EQ(node.get("round-rect-radius"), "6");
        }
        else if (cls == "CTextLabel")
        {
            EXPECT_FALSE(node.get("title").empty());
            EXPECT_EQ(node.get("transparent"), "true");
            EXPECT_EQ(node.get("text-alignment"), "center");
            // A text label must carry no control tag, so no label is bound to a parameter.
            EXPECT_EQ(node.attribute("control-tag"), nullptr);
        }
        else if (cls == "CSlider")
        {
            EXPECT_EQ(node.get("orientation"), "vertical");
            EXPECT_EQ(node.get("mode"), "free click");
            EXPECT_EQ(node.get("bitmap"), "slideblue");
            EXPECT_EQ(node.get("handle-bitmap"), "handleblue");
            EXPECT_EQ(node.get("transparent-handle"), "true");
            // Only the two attack sliders have a handle offset of "0, 0"; every other slider uses
            // "-1, 0".
            const bool attack =
                node.get("control-tag") == "Attack" || node.get("control-tag") == "Attack Filter";
            EXPECT_EQ(node.get("handle-offset"), attack ? "0, 0" : "-1, 0");
        }
    }
}

// Every custom-view-name must appear once among the reachable views, on the expected class, tag
// and template. Pairs such as LFO1RateVC and LFO1RateSyncedVC share one rectangle, so the plain
// and the synced knob sit at the same place.
TEST(UiDescription, CustomViewNamesWhereThePlugInAnswersThem)
{
    struct Custom
    {
        std::string name;
        std::string cls;
        std::string tag;
        std::string where;
        int left, top, width, height; // editor coordinates
    };
    const Custom expected[] = {
        {"Osc1TabController", "COptionMenu", "Osc 1 Type Enum", "Editor", 455, 191, 6, 5},
        {"Osc2TabController", "COptionMenu", "Osc 2 Type Enum", "Editor", 341, 193, 40, 7},
        {"Osc3TabController", "COptionMenu", "Osc 3 Type Enum", "Editor", 384, 194, 40, 9},
        {"Filter1TabController", "COptionMenu", "Filter 1 Type Enum", "Editor", 401, 215, 9, 20},
        {"Filter2TabController", "COptionMenu", "Filter 2 Type Enum", "Editor", 428, 189, 8, 20},
        {"getFrameVC", "COptionMenu", "", "Editor", 279, 192, 40, 20},
        {"InitPatchTest", "COptionMenu", "InitPatchTest", "Editor", 400, 276, 12, 20},
        {"PatchTextLabel", "CTextLabel", "", "Editor", 189, 454, 106, 18},
        {"globalValueTagVC", "CTextLabel", "", "Editor", 386, 199, 40, 17},
        {"LFO1RateVC", "CAnimKnob", "LFO1Rate", "User ViewContainer 3", 527, 387, 45, 45},
        {"LFO1RateSyncedVC", "CAnimKnob", "LFO1RateSyncedControl", "User ViewContainer 3", 527, 387, 45, 45},
        {"LFO2RateVC", "CAnimKnob", "LFO2Rate", "VerticalSynthLFO 0", 675, 388, 45, 45},
        {"LFO2RateSyncedVC", "CAnimKnob", "LFO2RateSyncedControl", "VerticalSynthLFO 0", 675, 388, 45, 45},
        {"delayTimeVC", "CAnimKnob", "Delay Time", "VerticalSynthDelay 0", 522, 497, 40, 40},
        {"delayTimeSyncedVC", "CAnimKnob", "delayTimeSyncedControl", "VerticalSynthDelay 0", 522, 497, 40,
         40},
        {"Mod1Knob", "CAnimKnob", "mod1Amount", "Editor", 84, 378, 51, 11},
        {"Mod2Knob", "CAnimKnob", "mod2Amount", "Editor", 84, 393, 51, 11},
        {"Mod3Knob", "CAnimKnob", "mod3Amount", "Editor", 84, 408, 51, 11},
        {"Mod4Knob", "CAnimKnob", "mod4Amount", "Editor", 84, 423, 51, 11},
    };
    std::map<std::string, const PlacedView*> found;
    for (const PlacedView& view : description().reachableViews())
    {
        if (const std::string* name = view.node->attribute("custom-view-name"))
        {
            // emplace returns false when a name is already present, which reports a
            // custom-view-name used on two views.
            EXPECT_TRUE(found.emplace(*name, &view).second) << *name << " twice";
        }
    }
    EXPECT_EQ(found.size(), 19u);
    for (const Custom& c : expected)
    {
        SCOPED_TRACE(c.name);
        // ASSERT ends the whole test, not just this entry, when a name is missing. Without it,
        // found[c.name] would insert a null pointer that the next line dereferences.
        ASSERT_TRUE(found.count(c.name));
        const PlacedView& view = *found[c.name];
        EXPECT_EQ(view.node->get("class"), c.cls);
        EXPECT_EQ(view.node->get("control-tag"), c.tag);
        EXPECT_EQ(view.inTemplate, c.where);
        EXPECT_EQ(view.left, c.left);
        EXPECT_EQ(view.top, c.top);
        EXPECT_EQ(view.width, c.width);
        EXPECT_EQ(view.height, c.height);
    }
    EXPECT_EQ(found["PatchTextLabel"]->node->get("title"), "PATCH");
    EXPECT_EQ(found["globalValueTagVC"]->node->get("font-color"), "Comb");
    // Indexes the first match directly, so this line needs at least one view tagged mod5Amount.
    // That view must have no custom-view-name.
    EXPECT_EQ(viewsWith("control-tag", "mod5Amount")[0]->node->attribute("custom-view-name"), nullptr);
}

// Exactly one reachable view carries a sub-controller attribute, and it must be the trackpad with
// these exact attributes.
TEST(UiDescription, ThePadIsTheOneSubController)
{
    int subControllers = 0;
    for (const PlacedView& view : description().reachableViews())
        if (const std::string* name = view.node->attribute("sub-controller"))
        {
            ++subControllers;
            EXPECT_EQ(*name, "TrackPad_X81_Y82");
            EXPECT_EQ(view.node->get("class"), "CXYPad");
            EXPECT_EQ(view.node->get("control-tag"), "TRACKPAD");
            EXPECT_EQ(view.node->get("origin"), "10, 455");
            EXPECT_EQ(view.node->get("size"), "107, 96");
            EXPECT_EQ(view.node->get("max-value"), "2");
        }
    EXPECT_EQ(subControllers, 1);
}

// For each catalogue id from 0 to 129, having no view that uses its display name as a tag must
// match membership in withoutView. That leaves 111 of the 130 controls with at least one view.
TEST(UiDescription, ControlsWithoutAView)
{
    std::set<std::string> inViews;
    for (const PlacedView& view : description().reachableViews())
        if (const std::string* tag = view.node->attribute("control-tag"))
            inViews.insert(*tag);
    const std::set<int> withoutView = {0,  4,  11, 12, 24, 31,  32,  33,  34, 42,
                                       44, 45, 46, 47, 71, 119, 120, 121, 128};
    const auto rows = synthControlRows();
    for (int id = 0; id < 130; ++id)
        EXPECT_EQ(inViews.count(rows[id].displayName) == 0, withoutView.count(id) == 1)
            << id << " " << rows[id].displayName;
}

// Each bitmap's path must be its name plus ".png", with no name repeated, and there must be 74
// entries. Every image listed must be drawn, and every image drawn must match its pixel size.
TEST(UiDescription, EveryImageIsListedOnceAndDrawnAtItsSize)
{
    std::map<std::string, std::string> listed;
    for (const XmlNode* bitmap : description().section("bitmaps"))
    {
        EXPECT_EQ(bitmap->get("path"), bitmap->get("name") + ".png");
        EXPECT_TRUE(listed.emplace(bitmap->get("name"), bitmap->get("path")).second);
    }
    EXPECT_EQ(listed.size(), 74u);
    EXPECT_TRUE(listed.count("labelbackground"));

    std::set<std::string> used = {"labelbackground"};
    // checkStrip marks an image as used, requires it to be listed, and reads the PNG's width and
    // height. A knob with a 45-pixel frame and 120 sub-pixmaps needs a PNG 45 wide and 5400 tall.
    // Its ASSERT returns only from the lambda, so the loops go on.
    auto checkStrip = [&](const std::string& name, int width, int frameHeight, int frames) {
        SCOPED_TRACE(name);
        used.insert(name);
        ASSERT_TRUE(listed.count(name));
        const auto size = zarn::testing::pngSize(kResources + "/" + listed[name]);
        EXPECT_EQ(size.width, width);
        EXPECT_EQ(size.height, frameHeight * frames);
    };
    for (const PlacedView& view : description().reachableViews())
    {
        const XmlNode& node = *view.node;
        const std::string cls = node.get("class");
        if (cls == "CAnimKnob")
            checkStrip(node.get("bitmap"), view.width, std::stoi(node.get("height-of-one-image")),
                       std::stoi(node.get("sub-pixmaps")));
        else if (cls == "COnOffButton")
        {
            // two frames of equal height: the view shows one (some views are a pixel smaller)
            const auto size = zarn::testing::pngSize(kResources + "/" + node.get("bitmap") + ".png");
            // The button image is read by name plus ".png" rather than through the listing.
            // Because the button is inserted into used, the final equality still catches a button
            // image that is not listed.
            EXPECT_EQ(size.height % 2, 0) << node.get("bitmap");
            EXPECT_LE(std::abs(size.width - view.width), 1) << node.get("bitmap");
            used.insert(node.get("bitmap"));
        }
        else if (cls == "CSlider")
        {
            // Every slider checks the same two fixed images: slideblue as one 20 by 85 frame and
            // handleblue as one 20 by 5 frame.
            checkStrip("slideblue", 20, 85, 1);
            checkStrip("handleblue", 20, 5, 1);
        }
    }
    for (const XmlNode* t : description().templates())
        if (const std::string* bitmap = t->attribute("bitmap"))
        {
            // parsePoint turns a template size of "w, h" into x and y. The template background
            // must be a single frame of that size.
            const zarn::testing::Point size = zarn::testing::parsePoint(t->get("size"));
            // the filter 1 bypass page is a pixel narrower than its image
            const int width = t->get("name") == "Filter1None VC" ? 211 : size.x;
            checkStrip(*bitmap, width, size.y, 1);
        }
    // labelbackground is counted as used from the start, and its size is checked here directly at
    // 60 by 20, independent of any view.
    checkStrip("labelbackground", 60, 20, 1);
    std::set<std::string> listedNames;
    for (const auto& [name, path] : listed)
        listedNames.insert(name);
    // Equality in both directions: no listed image goes unused, and no drawn image is missing from
    // the listing.
    EXPECT_EQ(used, listedNames);
}

} // namespace

namespace {

// The read-out's boxes lie on the views of their controls, but for the few the hit map
// places a pixel or more off (the chorus row, the master knob).
TEST(UiDescription, ReadoutBoxesLandOnTheirControls)
{
    // Each read-out row's box must equal the rectangle of a knob or slider with the same tag,
    // shifted by dx and dy. For Chorus Dry Wet, a view at left L gives a row left of L minus 5 and
    // a row top one pixel below the view's top.
    const auto catalogue = synthControlRows();
    int checked = 0;
    for (const zarn::readout::Row& row : zarn::readout::rows())
    {
        // The catalogue is indexed by row.controlId, so every read-out controlId must be below the
        // catalogue's 130 rows.
        const std::string tag = catalogue[row.controlId].displayName;
        SCOPED_TRACE(tag);
        int dx = 0;
        int dy = 0;
        if (tag == "Chorus Rate" || tag == "Chorus Amount")
            dy = 1;
        if (tag == "Chorus Dry Wet")
            dx = -5, dy = 1;
        if (tag == "masterVoldB")
            dx = -2;
        const auto views = viewsWith("control-tag", tag);
        int knobs = 0;
        for (const PlacedView* view : views)
        {
            const std::string cls = view->node->get("class");
            // Menus, buttons and labels can share a control's tag, so only knobs and sliders
            // define where its box must land.
            if (cls != "CAnimKnob" && cls != "CSlider")
                continue;
            ++knobs;
            EXPECT_EQ(row.left, view->left + dx);
            EXPECT_EQ(row.right, view->left + view->width + dx);
            EXPECT_EQ(row.top, view->top + dy);
            EXPECT_EQ(row.bottom, view->top + view->height + dy);
        }
        EXPECT_GE(knobs, 1);
        ++checked;
    }
    // 53 read-out rows in all, each with at least one knob or slider.
    EXPECT_EQ(checked, 53);
}

} // namespace
