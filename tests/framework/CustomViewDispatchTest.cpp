// The editor delegate's custom views and sub-controllers by name: which names the framework
// keeps, what the plug-in's request carries, and which controllers a name yields.
#include "ProcessorFixture.h"

#include "framework/EditorHooks.h"
#include "vst3/Parameter.h"
#include "vstgui/Controllers.h"
#include "vstgui/UIDescription.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zarn::test {

namespace {

// Marks which side answered a request; never drawn or released.
VSTGUI::CView* const kFrameworkView = reinterpret_cast<VSTGUI::CView*>(0x9a00);
// The marker the plug-in side answers with, told apart from the framework's by address only.
VSTGUI::CView* const kPlugInView = reinterpret_cast<VSTGUI::CView*>(0x9b00);

// What the plug-in saw in each request (copied: the record is reused).
struct Request
{
    std::string name;
    int32_t tag;
    VSTGUI::CControlListener* listener;
    // Left, top, right, bottom, in the order the record gives them.
    int32_t rect[4];
    std::string bitmap;
    std::string handleBitmap;
    std::string offBitmap;
    std::string orientation;
    // Back, frame and font colour pointers as handed over, null where the node had none.
    const VSTGUI::CColor* colours[3];
    // Values read at request time, left default wherever the pointer is null.
    VSTGUI::CColor colourValues[3];
    int32_t frameWidth;
    bool noFrame;
    bool roundRect;
};

// A plug-in that logs every GUI message code, copies each custom view request, answers it with
// kPlugInView, and returns null for every other message.
class RequestPlugIn : public CFakePlugIn
{
public:
    void* handleGuiMessage(GuiMessageRecord* r) override
    {
        if (r == nullptr)
            return nullptr;
        codes.push_back(r->message);
        if (r->message == kGuiCustomView)
        {
            Request q{r->customViewName,
                      r->controlTag,
                      r->controlListener,
                      {r->rectLeft, r->rectTop, r->rectRight, r->rectBottom},
                      r->bitmapName,
                      r->handleBitmapName,
                      r->offBitmapName,
                      r->orientation,
                      {r->backColor, r->frameColor, r->fontColor},
                      {},
                      r->frameWidth,
                      r->styleNoFrame,
                      r->styleRoundRect};
            for (int i = 0; i < 3; ++i)
                if (q.colours[i] != nullptr)
                    q.colourValues[i] = *q.colours[i];
            requests.push_back(q);
            // The record pointer is kept so that later checks can read what the framework left in
            // it after further messages.
            last = r;
            return kPlugInView;
        }
        last = r;
        return nullptr;
    }
    std::vector<uint32_t> codes;
    std::vector<Request> requests;
    GuiMessageRecord* last = nullptr;
};

CPlugIn* makeRequestPlugIn()
{
    auto* plugIn = new RequestPlugIn;
    // Three controls, so pad names that refer to parameters 0, 1 or 2 resolve, while 9999 does
    // not.
    for (int i = 0; i < 3; ++i)
        plugIn->addControl(zarn::kControlFloat, 0.0f, 1.0f);
    return plugIn;
}

VSTGUI::CControlListener* const kListener = reinterpret_cast<VSTGUI::CControlListener*>(0x1234);

// A description that knows three colour names, gives tag 0 only for VOLUME and -1 for anything
// else, the same listener for every name, and null for the rest.
class FakeDescription : public VSTGUI::IUIDescription
{
public:
    VSTGUI::CBitmap* getBitmap(VSTGUI::UTF8StringPtr) const override { return nullptr; }
    VSTGUI::CFontRef getFont(VSTGUI::UTF8StringPtr) const override { return nullptr; }
    bool getColor(VSTGUI::UTF8StringPtr name, VSTGUI::CColor& color) const override
    {
        const std::map<std::string, VSTGUI::CColor> known = {
            {"red", {255, 0, 0, 255}}, {"green", {0, 255, 0, 255}}, {"blue", {0, 0, 255, 255}}};
        auto it = known.find(name);
        if (it == known.end())
            return false;
        color = it->second;
        return true;
    }
    int32_t getTagForName(VSTGUI::UTF8StringPtr name) const override
    {
        return std::string(name) == "VOLUME" ? 0 : -1;
    }
    VSTGUI::CControlListener* getControlListener(VSTGUI::UTF8StringPtr) const override { return kListener; }
    VSTGUI::IController* getController() const override { return nullptr; }
    VSTGUI::CView* createView(VSTGUI::UTF8StringPtr, VSTGUI::IController*) const override { return nullptr; }
    const VSTGUI::UIAttributes* getViewAttributes(VSTGUI::UTF8StringPtr) const override { return nullptr; }
};

// Builds a view node from name and value pairs.
VSTGUI::UIAttributes node(std::initializer_list<std::pair<const char*, const char*>> values)
{
    VSTGUI::UIAttributes attributes;
    for (const auto& [name, value] : values)
        attributes.setAttribute(name, value);
    return attributes;
}

// The framework makers as the editor layer registers them, recording their calls.
struct MakerLog
{
    std::vector<std::string> views;
    // Starts at a non-null marker, so a later null shows that the maker really received null.
    const CControlList* controls = reinterpret_cast<const CControlList*>(1);
    int lcdCalls = 0;
    Steinberg::Vst::Parameter* selector = nullptr;
    Steinberg::Vst::Parameter* value = nullptr;
    VSTGUI::CKnobVyk* knobGiven = nullptr;
};
// Global so the lambdas in registerMakers can reach it without captures; SetUp resets it for each
// test.
MakerLog makerLog;
VSTGUI::CKnobVyk* const kKnob = reinterpret_cast<VSTGUI::CKnobVyk*>(0x5678);

} // namespace

class DispatchTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        start(makeRequestPlugIn);
        makerLog = MakerLog();
    }
    void TearDown() override
    {
        // The makers are registered through a free function, so they are cleared to keep them from
        // reaching the next test.
        zarn::setEditorMakers({});
        ProcessorTest::TearDown();
    }
    RequestPlugIn& plug() const { return *static_cast<RequestPlugIn*>(processor->getPlugIn()); }
    VSTGUI::CView* request(const char* name, const VSTGUI::UIAttributes& attributes)
    {
        return processor->createCustomView(name, attributes, &description, nullptr);
    }
    static void registerMakers()
    {
        zarn::EditorMakers makers;
        // Records each framework view name and the control list it got, and hands kKnob back for
        // AlphaWheelKnobView only.
        makers.frameworkView = [](const std::string& name, const VSTGUI::UIAttributes&,
                                  const VSTGUI::IUIDescription*, const CControlList* controls,
                                  VSTGUI::CKnobVyk** knob) -> VSTGUI::CView* {
            makerLog.views.push_back(name);
            makerLog.controls = controls;
            if (name == "AlphaWheelKnobView")
                *knob = kKnob;
            return kFrameworkView;
        };
        // Records the parameters and knob it is given and returns no controller.
        makers.lcdController = [](VSTGUI::IController*, Steinberg::Vst::ParameterContainer*,
                                  Steinberg::Vst::Parameter* selector, Steinberg::Vst::Parameter* value,
                                  Steinberg::Vst::EditController*,
                                  VSTGUI::CKnobVyk* knob) -> VSTGUI::IController* {
            ++makerLog.lcdCalls;
            makerLog.selector = selector;
            makerLog.value = value;
            makerLog.knobGiven = knob;
            return nullptr;
        };
        zarn::setEditorMakers(makers);
    }
    FakeDescription description;
};

TEST_F(DispatchTest, FrameworkNamesStayWithTheFramework)
{
    registerMakers();
    const auto meter = node({{"size", "10, 100"},
                             {"origin", "0, 0"},
                             {"bitmap", "on"},
                             {"off-bitmap", "off"},
                             {"num-led", "12"}});
    // Without num-led a meter name goes to the plug-in instead.
    const auto meterWithoutLeds =
        node({{"size", "10, 100"}, {"origin", "0, 0"}, {"bitmap", "on"}, {"off-bitmap", "off"}});
    struct Case
    {
        const char* name;
        const VSTGUI::UIAttributes* attributes;
        bool framework;
    };
    const VSTGUI::UIAttributes none;
    // Names are matched exactly and with case: the lower-case kick button and MeterView2 go to the
    // plug-in.
    const Case cases[] = {
        {"ZimbKickButton", &none, true},
        {"ZimbKickButtonDU", &none, true},
        {"ZimbKickButtonU", &none, true},
        {"ZimbKickButtonD", &none, true},
        {"TrackPad", &none, true},
        {"Joystick", &none, true},
        {"KnobSwitchView", &none, true},
        {"AlphaWheelKnobView", &none, true},
        {"SliderSwitchView", &none, true},
        {"zimbkickbutton", &none, false},
        {"MeterView", &meter, true},
        {"MeterView", &meterWithoutLeds, false},
        {"InvertedMeterView", &meter, true},
        {"xAnalogMeterView_H60_Z3", &meter, true},
        {"xAnalogMeterView_H60_Z3", &meterWithoutLeds, false},
        {"MeterView2", &meter, false},
    };
    for (const auto& c : cases)
    {
        makerLog.views.clear();
        plug().requests.clear();
        // The returned marker shows which side answered, and exactly one side must have been
        // asked.
        EXPECT_EQ(request(c.name, *c.attributes), c.framework ? kFrameworkView : kPlugInView) << c.name;
        EXPECT_EQ(makerLog.views.size(), c.framework ? 1u : 0u) << c.name;
        EXPECT_EQ(plug().requests.size(), c.framework ? 0u : 1u) << c.name;
    }
    // Meters bind to the control list only while an editor is kept (none here).
    EXPECT_EQ(makerLog.controls, nullptr);

    // The empty name: neither the framework nor the plug-in.
    plug().codes.clear();
    makerLog.views.clear();
    // Neither an empty nor a null name sends any message to the plug-in.
    EXPECT_EQ(request("", none), nullptr);
    EXPECT_EQ(request(nullptr, none), nullptr);
    EXPECT_TRUE(plug().codes.empty());
    EXPECT_TRUE(makerLog.views.empty());
}

TEST_F(DispatchTest, NoPlugInNoView)
{
    // Restarting with no plug-in: both custom views and sub-controllers must then come back null.
    processor->terminate();
    processor->release();
    start(nullptr);
    ASSERT_EQ(processor->getPlugIn(), nullptr);
    registerMakers();
    const VSTGUI::UIAttributes none;
    EXPECT_EQ(processor->createCustomView("ZimbKickButton", none, &description, nullptr), nullptr);
    EXPECT_EQ(processor->createCustomView("Mine", none, &description, nullptr), nullptr);
    EXPECT_TRUE(makerLog.views.empty());
    EXPECT_EQ(processor->createSubController("TrackPad_X0_Y1", nullptr), nullptr);
    EXPECT_EQ(processor->createSubController("VectorJoystick", nullptr), nullptr);
}

TEST_F(DispatchTest, ThePlugInRequestCarriesTheNode)
{
    // Size may carry spaces around the comma, and the far corner is origin plus size, here 10 + 30
    // = 40 and 20 + 40 = 60.
    request("Full", node({{"control-tag", "VOLUME"},
                          {"origin", "10, 20"},
                          {"size", "30 ,40"},
                          {"bitmap", "dimknob45"},
                          {"handle-bitmap", "handle"},
                          {"off-bitmap", "off"},
                          {"orientation", ""},
                          {"back-color", "red"},
                          {"frame-color", "green"},
                          {"font-color", "no such colour"},
                          {"frame-width", "3px"},
                          {"style-no-frame", "true"},
                          {"style-round-rect", "True"}}));
    request("Bare",
            node({{"bitmap", ""}, {"off-bitmap", "off"}, {"frame-width", "px"}, {"round-rect-radius", "1"}}));
    ASSERT_EQ(plug().requests.size(), 2u);
    const Request& full = plug().requests[0];
    EXPECT_EQ(full.name, "Full");
    EXPECT_EQ(full.tag, 0);
    EXPECT_EQ(full.listener, kListener);
    EXPECT_EQ(full.rect[0], 10);
    EXPECT_EQ(full.rect[1], 20);
    EXPECT_EQ(full.rect[2], 40);
    EXPECT_EQ(full.rect[3], 60);
    // Bitmap names get .png appended, but an empty name stays empty.
    EXPECT_EQ(full.bitmap, "dimknob45.png");
    EXPECT_EQ(full.handleBitmap, "handle.png");
    EXPECT_EQ(full.offBitmap, ""); // a handle bitmap leaves the off bitmap out
    EXPECT_EQ(full.orientation, "");
    EXPECT_EQ(full.colourValues[0], VSTGUI::CColor(255, 0, 0, 255));
    EXPECT_EQ(full.colourValues[1], VSTGUI::CColor(0, 255, 0, 255));
    EXPECT_EQ(full.colourValues[2], VSTGUI::CColor(255, 255, 255, 255)); // unknown: opaque white
    EXPECT_NE(full.colours[0], full.colours[1]);
    EXPECT_NE(full.colours[1], full.colours[2]);
    // A trailing unit is dropped from the frame width, and px alone reads 0.
    EXPECT_EQ(full.frameWidth, 3);
    EXPECT_TRUE(full.noFrame);
    // Only the exact text true sets a style, so True leaves round-rect off.
    EXPECT_FALSE(full.roundRect);

    const Request& bare = plug().requests[1];
    EXPECT_EQ(bare.tag, -1); // no tag, also right after a request that had one
    EXPECT_EQ(bare.listener, nullptr);
    EXPECT_EQ(bare.bitmap, "");
    EXPECT_EQ(bare.offBitmap, "off.png");
    EXPECT_EQ(bare.colours[0], nullptr);
    EXPECT_EQ(bare.frameWidth, 0);
    EXPECT_EQ(bare.rect[2], 0);
    // A far corner beyond int32 is held at the bound, not wrapped.
    request("Far", node({{"origin", "2147483000, -2147483000"}, {"size", "99999, -99999"}}));
    const Request& far = plug().requests.back();
    // 2147483000 + 99999 is past INT32_MAX, and -2147483000 - 99999 is past INT32_MIN.
    EXPECT_EQ(far.rect[2], 2147483647);
    EXPECT_EQ(far.rect[3], -2147483647 - 1);

    // Fields the node never sets keep their defaults in the record.
    const GuiMessageRecord* record = plug().last;
    EXPECT_FALSE(record->ninePartTiled);
    EXPECT_STREQ(record->reservedText, "");
    EXPECT_EQ(record->replyFlag, 0);
}

TEST_F(DispatchTest, TheRecordNeverPointsIntoAGoneNode)
{
    {
        auto attributes = std::make_unique<VSTGUI::UIAttributes>(
            node({{"orientation", "vertical"}, {"back-color", "blue"}, {"bitmap", "knob"}}));
        request("Transient", *attributes);
    }
    // The node is gone; a tick after it still reads the request's texts (ASan checks the reads).
    processor->receiveText("VSTGUITimerPing");
    const GuiMessageRecord* record = plug().last;
    EXPECT_EQ(record->message, kGuiTimerPing);
    EXPECT_STREQ(record->customViewName, "Transient");
    EXPECT_STREQ(record->orientation, "vertical");
    EXPECT_STREQ(record->bitmapName, "knob.png");
    ASSERT_NE(record->backColor, nullptr);
    EXPECT_EQ(*record->backColor, VSTGUI::CColor(0, 0, 255, 255));

    processor->receiveText("RecreateView");
    // Recreating the view sends kGuiDidOpen and clears the custom view fields and the listener.
    EXPECT_EQ(record->message, kGuiDidOpen);
    EXPECT_STREQ(record->customViewName, "");
    EXPECT_STREQ(record->reservedText, "");
    EXPECT_EQ(record->controlListener, nullptr);
}

TEST_F(DispatchTest, SubControllersByName)
{
    registerMakers();
    // Neither a plain name nor a pad name whose ids name no parameter.
    for (const char* name : {"", "lcdcontroller", "LCDController ", "TrackPad_Y1_X0", "TrackPad_X0",
                             "Pad_X0_Y1", "TrackPad_X0_Y9999", "Joystick_X-1_Y0"})
        EXPECT_EQ(processor->createSubController(name, nullptr), nullptr) << name;
    EXPECT_EQ(processor->createSubController(nullptr, nullptr), nullptr);

    // Text before TrackPad is accepted, and VectorJoystick needs no ids.
    for (const char* name : {"TrackPad_X0_Y1", "Joystick_X0_Y1", "VectorJoystick", "abcTrackPad_X1_Y2"})
    {
        VSTGUI::IController* controller = processor->createSubController(name, nullptr);
        ASSERT_NE(controller, nullptr) << name;
        EXPECT_NE(dynamic_cast<VSTGUI::PadController*>(controller), nullptr) << name;
        // Controllers are released through the toolkit helper.
        zarn::toolkit::releaseController(controller);
    }

    // LCD names go to the editor layer's maker with the selector and value parameters.
    for (const char* name : {"LCDController", "LCDControllerControlName", "LCDControllerIndexCount"})
        processor->createSubController(name, nullptr);
    EXPECT_EQ(makerLog.lcdCalls, 3);
    // The selector and value passed on are the parameters with ids 32771 and 32772.
    EXPECT_EQ(makerLog.selector, processor->getParameterObject(32771));
    EXPECT_EQ(makerLog.value, processor->getParameterObject(32772));
    EXPECT_EQ(makerLog.knobGiven, nullptr); // no alpha-wheel knob remembered yet

    const VSTGUI::UIAttributes none;
    // The framework maker hands back kKnob for this name, and the processor keeps it for later LCD
    // controllers.
    request("AlphaWheelKnobView", none);
    processor->createSubController("LCDController", nullptr);
    EXPECT_EQ(makerLog.knobGiven, kKnob);
    // The knob goes with the editor's views: forgotten when the editor closes.
    processor->willClose(nullptr);
    processor->createSubController("LCDController", nullptr);
    EXPECT_EQ(makerLog.knobGiven, nullptr);
}

} // namespace zarn::test
