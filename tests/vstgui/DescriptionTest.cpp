/*
 * Checks UIDescription parsing and view building from XML text or a resource file. It refuses
 * documents, templates and child nodes it cannot build, and logs each refusal to a counter read
 * through refusalCount. It reads fonts, colors, tags and view attributes, and calls a controller
 * in a set order while building. A bad child node is dropped while its siblings stay, and a
 * template placed inside itself is refused, both while building and when a view switch picks its
 * page.
 */
#include "EditorFixture.h"
#include "Harness.h"

#include "vstgui/Log.h"
#include "vstgui/UIViewSwitchContainer.h"

#include <gtest/gtest.h>

#include <string>

using namespace VSTGUI;

namespace {

// A description whose "Main" template holds `body`, plus whatever `extra` top-level elements.
std::string description(const std::string& body, const std::string& extra = "")
{
    // The control-tags section names tag 3 "T", and the body goes inside a 100 x 100 container
    // template named Main.
    return "<vstgui-ui-description version=\"1\">"
           "<control-tags><control-tag name=\"T\" tag=\"3\"/></control-tags>"
           "<template name=\"Main\" class=\"CViewContainer\" size=\"100, 100\">" +
           body + "</template>" + extra + "</vstgui-ui-description>";
}

// Builds "Main"; null when refused. The count of logged refusals goes to `refusals`.
CView* build(UIDescription& d, const std::string& xml, int& refusals)
{
    // The refusal counter is shared across the process, so refusals are measured as a difference.
    const int before = zarn::toolkit::refusalCount();
    // createView runs only if parsing succeeds; a failed parse gives null.
    CView* view = d.parseText(xml) ? d.createView("Main", nullptr) : nullptr;
    refusals = zarn::toolkit::refusalCount() - before;
    return view;
}

} // namespace

TEST(Description, RefusesWhatItCannotBuildAndLogsIt)
{
    const struct
    {
        const char* name;
        std::string xml;
    } cases[] = {
        {"not XML", "<vstgui-ui-description><template name=\"Main\""},
        {"wrong root", "<something/>"},
        {"empty", ""},
        {"negative size",
         "<vstgui-ui-description><template name=\"Main\" size=\"-5, 10\"/></vstgui-ui-description>"},
        {"huge size",
         "<vstgui-ui-description><template name=\"Main\" size=\"1e30, 10\"/></vstgui-ui-description>"},
        {"not a number",
         "<vstgui-ui-description><template name=\"Main\" size=\"nan, 10\"/></vstgui-ui-description>"},
        {"no comma", "<vstgui-ui-description><template name=\"Main\" size=\"100\"/></vstgui-ui-description>"},
        {"template cycle", "<vstgui-ui-description><template name=\"Main\" size=\"10, 10\"><view "
                           "template=\"Other\"/></template>"
                           "<template name=\"Other\" size=\"10, 10\"><view "
                           "template=\"Main\"/></template></vstgui-ui-description>"},
        {"missing template", "<vstgui-ui-description><template name=\"Other\"/></vstgui-ui-description>"},
        {"class unknown",
         "<vstgui-ui-description><template name=\"Main\" class=\"CNoSuchView\"/></vstgui-ui-description>"},
    };
    for (const auto& c : cases)
    {
        UIDescription d(CResourceDescription("test.uidesc"));
        int refusals = 0;
        CView* view = build(d, c.xml, refusals);
        // The cycle is the only case that still builds: Main holds Other, and Other's placement of
        // Main is dropped.
        if (std::string(c.name) == "template cycle")
        {
            // The placement that closes the cycle is refused; the rest stands.
            ASSERT_NE(view, nullptr);
            // Main's first child is Other, which must be a container left with no children after
            // its placement of Main was refused.
            auto* other = dynamic_cast<CViewContainer*>(static_cast<CViewContainer*>(view)->getView(0));
            ASSERT_NE(other, nullptr);
            EXPECT_EQ(other->getNbViews(), 0);
            EXPECT_GE(refusals, 1);
            view->forget();
            continue;
        }
        EXPECT_EQ(view, nullptr) << c.name;
        EXPECT_GE(refusals, 1) << c.name;
        // Releases a view if one was built anyway, so a failing case leaks nothing.
        if (view != nullptr)
            view->forget();
    }
}

TEST(Description, RefusedChildrenLeaveTheirSiblings)
{
    // Each bad child is followed by a good 5 x 5 label. The result must hold only that label and
    // must log at least one refusal.
    const struct
    {
        const char* name;
        const char* child;
    } cases[] = {
        {"unknown class", "<view class=\"CFancyDial\" origin=\"0, 0\" size=\"10, 10\"/>"},
        {"negative size", "<view class=\"CTextLabel\" origin=\"0, 0\" size=\"10, -1\"/>"},
        {"huge origin", "<view class=\"CTextLabel\" origin=\"99999999, 0\" size=\"10, 10\"/>"},
        {"absurd image count", "<view class=\"CAnimKnob\" size=\"10, 10\" sub-pixmaps=\"-3\"/>"},
        {"image height not a number",
         "<view class=\"CAnimKnob\" size=\"10, 10\" height-of-one-image=\"inf\"/>"},
        {"missing placed template", "<view template=\"Nowhere\"/>"},
        {"placed template cycle", "<view template=\"Main\"/>"},
    };
    for (const auto& c : cases)
    {
        UIDescription d(CResourceDescription("test.uidesc"));
        int refusals = 0;
        CView* view = build(
            d, description(std::string(c.child) + "<view class=\"CTextLabel\" size=\"5, 5\"/>"), refusals);
        ASSERT_NE(view, nullptr) << c.name;
        EXPECT_EQ(static_cast<CViewContainer*>(view)->getNbViews(), 1) << c.name;
        EXPECT_GE(refusals, 1) << c.name;
        view->forget();
    }
}

TEST(Description, DeepNestingIsRefusedWithoutOverflow)
{
    std::string body;
    for (int i = 0; i < 200; ++i)
        body += "<view size=\"1, 1\">";
    for (int i = 0; i < 200; ++i)
        body += "</view>";
    UIDescription d(CResourceDescription("test.uidesc"));
    int refusals = 0;
    // 200 nested views must be refused as a whole, with a refusal logged, rather than built.
    CView* view = build(d, description(body), refusals);
    EXPECT_EQ(view, nullptr);
    EXPECT_GE(refusals, 1);
}

TEST(Description, AttributesAndSectionsAreRead)
{
    const std::string xml =
        "<vstgui-ui-description version=\"1\">"
        "<fonts><font name=\"Big\" font-name=\"Any\" size=\"20\" bold=\"true\"/></fonts>"
        "<colors><color name=\"sea\" rgba=\"#1B5A78ff\"/></colors>"
        "<control-tags><control-tag name=\"Gain\" tag=\"12\"/></control-tags>"
        "<template name=\"Main\" class=\"CViewContainer\" size=\"100, 80\" background-color=\"sea\">"
        "<view class=\"CTextLabel\" origin=\"84 ,5\" size=\"10, 12\" title=\"Hi\" font=\"Big\" "
        "font-color=\"#01020380\""
        " back-color=\"~ CyanCColor\" style-round-rect=\"true\" style-no-frame=\"true\" "
        "text-alignment=\"left\"/>"
        "<view class=\"CSlider\" orientation=\"vertical\" size=\"20, 60\" control-tag=\"Gain\" "
        "min-value=\"-1\"/>"
        "<view class=\"CViewContainer\" origin=\"0, 40\" size=\"30, 30\" template=\"Part\"/>"
        "</template>"
        "<template name=\"Part\" class=\"CViewContainer\" size=\"5, 5\" transparent=\"true\">"
        "<view class=\"COnOffButton\" size=\"5, 5\" frame-follows=\"press\"/></template>"
        "</vstgui-ui-description>";
    UIDescription d(CResourceDescription("test.uidesc"));
    ASSERT_TRUE(d.parseText(xml));
    CColor color;
    EXPECT_TRUE(d.getColor("sea", color));
    // "#1B5A78ff" is read as red, green, blue and then alpha.
    EXPECT_EQ(color, CColor(0x1B, 0x5A, 0x78, 0xFF));
    // A hex string of five digits is not accepted as a color.
    EXPECT_FALSE(d.getColor("#12345", color));
    EXPECT_EQ(d.getTagForName("Gain"), 12);
    // An unknown tag name gives -1.
    EXPECT_EQ(d.getTagForName("Nothing"), -1);
    // Names starting with "~ " refer to built-in fonts and colors, as "~ CyanCColor" does in the
    // label.
    EXPECT_EQ(d.getFont("~ NormalFontVeryBig"), kNormalFontVeryBig);
    ASSERT_NE(d.getFont("Big"), nullptr);
    EXPECT_EQ(d.getFont("Big")->getStyle(), kBoldFace);

    auto* main = dynamic_cast<CViewContainer*>(d.createView("Main", nullptr));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->getBackgroundColor(), CColor(0x1B, 0x5A, 0x78, 0xFF));
    ASSERT_EQ(main->getNbViews(), 3);
    auto* label = dynamic_cast<CTextLabel*>(main->getView(0));
    ASSERT_NE(label, nullptr);
    // The origin "84 ,5" still parses with its space before the comma; with a size of 10 x 12, the
    // rect runs from (84, 5) to (94, 17).
    EXPECT_EQ(label->getViewSize(), CRect(84, 5, 94, 17));
    EXPECT_STREQ(label->getText(), "Hi");
    EXPECT_EQ(label->getFontColor(), CColor(1, 2, 3, 0x80));
    EXPECT_EQ(label->getBackColor(), kCyanCColor);
    // Each style-... attribute set to true adds one flag to the label's style.
    EXPECT_EQ(label->getStyle(), kRoundRectStyle | kNoFrame);
    EXPECT_EQ(label->getHoriAlign(), kLeftText);
    auto* slider = dynamic_cast<CSlider*>(main->getView(1));
    ASSERT_NE(slider, nullptr);
    EXPECT_TRUE(slider->getStyle() & kVertical);
    EXPECT_EQ(slider->getTag(), 12);
    EXPECT_FLOAT_EQ(slider->getMin(), -1.f);
    // A placed template takes the placing node's origin and size over its own.
    auto* part = dynamic_cast<CViewContainer*>(main->getView(2));
    ASSERT_NE(part, nullptr);
    // The node's origin (0, 40) and size 30 x 30 give (0, 40, 30, 70); the template's own 5 x 5 is
    // not used.
    EXPECT_EQ(part->getViewSize(), CRect(0, 40, 30, 70));
    // The template's own attributes, such as transparent, still apply.
    EXPECT_TRUE(part->getTransparency());
    EXPECT_EQ(part->getNbViews(), 1);
    auto* button = dynamic_cast<COnOffButton*>(part->getView(0));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getFrameFollows(), COnOffButton::FrameFollows::Press);
    main->forget();
}

TEST(Description, ReadsItsFileAndImagesFromTheResourceFolderIgnoringCase)
{
    zarn::test::ResourceFolder resources;
    // The file is written with an upper-case extension and looked up in lower case.
    resources.writeText("Other.UIDESC", zarn::test::fixtureDescription());
    UIDescription d(CResourceDescription("other.uidesc"));
    ASSERT_TRUE(d.parse());
    CBitmap* button = d.getBitmap("button"); // listed as "Button.PNG", stored as "button.png"
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isLoaded());
    EXPECT_EQ(button->getWidth(), 20);
    EXPECT_EQ(d.getBitmap("button"), button) << "one bitmap per name";
    UIDescription missing(CResourceDescription("none.uidesc"));
    // A missing file fails to parse, and building from it then gives null.
    EXPECT_FALSE(missing.parse());
    EXPECT_EQ(missing.createView("Editor", nullptr), nullptr);
}

namespace {

// Records what the description asks, in order.
class OrderController : public IController
{
public:
    void valueChanged(CControl*) override {}
    // Logs the custom-view-name, or "-" when there is none. It returns a label only for "mine", so
    // the description builds every other node itself.
    CView* createView(const UIAttributes& attributes, const IUIDescription*) override
    {
        const std::string* name = attributes.getAttributeValue("custom-view-name");
        calls.push_back("create " + (name != nullptr ? *name : std::string("-")));
        if (name != nullptr && *name == "mine")
            return new CTextLabel(CRect(0, 0, 1, 1), "made here");
        return nullptr;
    }
    // Logs the title attribute next to the label's current text, which shows whether the
    // attributes were applied before verification.
    CView* verifyView(CView* view, const UIAttributes& attributes, const IUIDescription*) override
    {
        const std::string* title = attributes.getAttributeValue("title");
        auto* label = dynamic_cast<CTextLabel*>(view);
        // The class's attributes are in place before the view is verified.
        calls.push_back("verify " + (title != nullptr ? *title : std::string("-")) +
                        " text=" + (label != nullptr ? label->getText() : ""));
        return view;
    }
    // Logs the requested name and supplies no sub-controller.
    IController* createSubController(UTF8StringPtr name, const IUIDescription*) override
    {
        calls.push_back(std::string("sub ") + name);
        return nullptr;
    }
    std::vector<std::string> calls;
};

} // namespace

TEST(Description, BuildsCustomViewThenAttributesThenChildrenThenVerifies)
{
    UIDescription d(CResourceDescription("test.uidesc"));
    ASSERT_TRUE(d.parseText(description("<view class=\"CViewContainer\" size=\"50, 50\" sub-controller=\"S\">"
                                        "<view class=\"CTextLabel\" custom-view-name=\"mine\" title=\"T1\""
                                        " origin=\"3, 4\" size=\"10, 10\"/>"
                                        "<view class=\"CTextLabel\" title=\"T2\" size=\"10, 10\"/>"
                                        "</view>")));
    OrderController controller;
    CView* view = d.createView("Main", &controller);
    ASSERT_NE(view, nullptr);
    // Main is created first. The inner container's sub-controller is requested before that
    // container is created, and each label is created and then verified. Containers are verified
    // after their children, the inner one before Main. The custom label's "made here" text has
    // become T1 by the time it is verified.
    const std::vector<std::string> expected = {
        "create -",          "sub S",    "create -",          "create mine",
        "verify T1 text=T1", "create -", "verify T2 text=T2", "verify - text=",
        "verify - text="};
    EXPECT_EQ(controller.calls, expected);
    auto* inner = static_cast<CViewContainer*>(static_cast<CViewContainer*>(view)->getView(0));
    EXPECT_EQ(inner->getView(0)->getViewSize(), CRect(3, 4, 13, 14)) << "the node's origin wins";
    view->forget();
}

TEST(Description, AViewSwitchNeverShowsAPageInsideItself)
{
    UIDescription d(CResourceDescription("test.uidesc"));
    ASSERT_TRUE(
        d.parseText("<vstgui-ui-description version=\"1\">"
                    "<template name=\"Main\" size=\"50, 50\">"
                    "<view class=\"UIViewSwitchContainer\" size=\"40, 40\" template-names=\"Page\"/>"
                    "</template>"
                    "<template name=\"Page\" size=\"40, 40\">"
                    "<view class=\"UIViewSwitchContainer\" size=\"30, 30\" template-names=\"Main, Page\"/>"
                    "</template></vstgui-ui-description>"));
    const int before = zarn::toolkit::refusalCount();
    zarn::test::FrameFixture f(50, 50);
    f.frame->addView(d.createView("Main", nullptr));
    // The tick lets the switches show their pages before the tree is checked.
    f.tick();
    EXPECT_GE(zarn::toolkit::refusalCount(), before + 1);
    // Main > switch > Page > switch, whose page (Main) would hold the outer switch again.
    auto* outer =
        dynamic_cast<UIViewSwitchContainer*>(static_cast<CViewContainer*>(f.frame->getView(0))->getView(0));
    ASSERT_NE(outer, nullptr);
    auto* page = dynamic_cast<CViewContainer*>(outer->getView(0));
    ASSERT_NE(page, nullptr);
    auto* inner = dynamic_cast<UIViewSwitchContainer*>(page->getView(0));
    ASSERT_NE(inner, nullptr);
    auto* innerPage = dynamic_cast<CViewContainer*>(inner->getView(0));
    ASSERT_NE(innerPage, nullptr) << "Main is not shown by an enclosing switch: it may show";
    auto* innermost = dynamic_cast<UIViewSwitchContainer*>(innerPage->getView(0));
    ASSERT_NE(innermost, nullptr);
    EXPECT_EQ(innermost->getNbViews(), 0) << "its page, Page, already shows outside it";
}
