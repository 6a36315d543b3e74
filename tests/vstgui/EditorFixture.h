// A test edit controller with a handful of parameters, a recording host handler, generated
// images in a temporary resource folder and a small description of our own.
#pragma once

#include "vst3/EditController.h"
#include "vst3/IComponentHandler.h"
#include "vst3/IComponentHandler2.h"
#include "vst3/Parameter.h"
#include "vst3/StringListParameter.h"
#include "vst3/UString.h"
#include "vstgui/CBitmap.h"
#include "vstgui/ImageWindow.h"
#include "vstgui/vstgui.h"

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zarn::test {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Stands in for the host and keeps every gesture and group call as a string in calls, in arrival
// order. Tests compare those sequences through summary().
class RecordingHandler : public IComponentHandler, public IComponentHandler2
{
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        // Answers both handler interfaces. For any other iid it clears *obj and returns
        // kNoInterface.
        if (queryInterfaceAs<IComponentHandler>(this, iid, obj) ||
            queryInterfaceAs<IComponentHandler2>(this, iid, obj))
            return kResultOk;
        *obj = nullptr;
        return kNoInterface;
    }
    // Reference counts are fixed at 1 because the handler lives as a TestController member, so its
    // lifetime is the controller's and not counted.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult beginEdit(ParamID id) override { return log("begin " + std::to_string(id)); }
    // Each value is kept as well as the call, so a test can compare the last value sent to the
    // host with the controller's own normalized value.
    tresult performEdit(ParamID id, ParamValue value) override
    {
        values.push_back(value);
        return log("perform " + std::to_string(id));
    }
    tresult endEdit(ParamID id) override { return log("end " + std::to_string(id)); }
    // These calls return kResultOk without being recorded, so summary() shows only edits and group
    // brackets.
    tresult restartComponent(int32) override { return kResultOk; }
    tresult setDirty(TBool) override { return kResultOk; }
    tresult requestOpenEditor(FIDString) override { return kResultOk; }
    tresult startGroupEdit() override { return log("group"); }
    tresult finishGroupEdit() override { return log("finish"); }

    // The calls in order, with runs of "perform N" folded into one.
    std::string summary() const
    {
        // Worked example: the calls "begin 0", "perform 0", "perform 0", "end 0" give "begin 0,
        // perform 0, end 0". Only back-to-back identical perform entries fold, so "perform 3",
        // "perform 4", "perform 3" stays three entries.
        std::string s;
        std::string last;
        for (const std::string& call : calls)
        {
            // rfind with start position 0 is a prefix test, so only entries beginning with
            // "perform" are ever skipped.
            if (call == last && call.rfind("perform", 0) == 0)
                continue;
            // The separator is added only once s holds text, so no calls give an empty string.
            s += (s.empty() ? "" : ", ") + call;
            last = call;
        }
        return s;
    }
    // Empties both lists so a later step of a test can be checked on its own.
    void clear()
    {
        calls.clear();
        values.clear();
    }
    std::vector<std::string> calls;
    std::vector<ParamValue> values;

private:
    // Every recorded call reports success, so the editor never sees a refused edit.
    tresult log(const std::string& call)
    {
        calls.push_back(call);
        return kResultOk;
    }
};

// Parameters: 0 "Cutoff", 1 "Res", 2 "Type" (3 items), 3 "X", 4 "Y", 5 "Page" (2 items).
class TestController : public EditController, public VSTGUI::VST3EditorDelegate
{
public:
    // Parameter ids 0 to 5 match the tags in the description's control-tags. These are the numbers
    // the tests pass to setParamNormalized and read back in the handler summary.
    TestController()
    {
        parameters.addParameter(new RangeParameter(u"Cutoff", 0));
        parameters.addParameter(new RangeParameter(u"Res", 1));
        auto* type = new StringListParameter(u"Type", 2);
        type->appendString(u"Saw");
        type->appendString(u"Square");
        type->appendString(u"Noise");
        parameters.addParameter(type);
        parameters.addParameter(new RangeParameter(u"X", 3, nullptr, 0, 1, 0.5));
        parameters.addParameter(new RangeParameter(u"Y", 4, nullptr, 0, 1, 0.5));
        auto* page = new StringListParameter(u"Page", 5);
        page->appendString(u"A");
        page->appendString(u"B");
        parameters.addParameter(page);
        // From here on, every edit the editor sends lands in handler. The destructor undoes this
        // before the member is destroyed.
        setComponentHandler(&handler);
    }
    // The handler is a member: the controller lets go of it before it goes.
    ~TestController() override { setComponentHandler(nullptr); }

    // Records every name it is asked for. Only "ResKnob" gets a view of its own; any other name
    // returns nullptr, and a test shows the node's own class is then built instead.
    VSTGUI::CView* createCustomView(VSTGUI::UTF8StringPtr name, const VSTGUI::UIAttributes& attributes,
                                    const VSTGUI::IUIDescription* description,
                                    VSTGUI::VST3Editor* editor) override
    {
        (void)attributes;
        (void)description;
        (void)editor;
        customViewNames.push_back(name);
        if (std::string(name) == "ResKnob")
        {
            // Built at the origin; the description's attributes move it afterwards.
            auto* knob = new VSTGUI::CAnimKnob(VSTGUI::CRect(0, 0, 1, 1), nullptr, -1, 1, 1, nullptr);
            // Kept so tests can check the size, tag and listener the knob ends up with after the
            // description is applied.
            customKnob = knob;
            return knob;
        }
        return nullptr;
    }
    // Only "Pad" gets a sub-controller, tied to parameter objects 3 and 4 (X and Y). Every name
    // asked for is recorded.
    VSTGUI::IController* createSubController(VSTGUI::UTF8StringPtr name, const VSTGUI::IUIDescription*,
                                             VSTGUI::VST3Editor* editor) override
    {
        subControllerNames.push_back(name);
        if (std::string(name) == "Pad")
            return new VSTGUI::PadController(editor, this, getParameterObject(3), getParameterObject(4));
        return nullptr;
    }
    // Records the delegate callbacks in order. The close test counts one didOpen and one willClose
    // for each open and close.
    void didOpen(VSTGUI::VST3Editor*) override { events.push_back("didOpen"); }
    void willClose(VSTGUI::VST3Editor*) override { events.push_back("willClose"); }

    RecordingHandler handler;
    std::vector<std::string> customViewNames;
    std::vector<std::string> subControllerNames;
    std::vector<std::string> events;
    // Stays null until createCustomView has answered "ResKnob".
    VSTGUI::CAnimKnob* customKnob = nullptr;
};

// ResourceFolder writes this text as fixture.uidesc. Two knobs share the Cutoff tag, so a test can
// check that one follows the other. The page A slider, the ResKnob and the text edit all use Res,
// which gives parameter 1 three controls while page A shows.
inline const char* fixtureDescription()
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<vstgui-ui-description version="1">
  <fonts><font name="Title" font-name="Liberation Sans" size="14" bold="true"/></fonts>
  <colors>
    <color name="panel" rgba="#202830ff"/>
    <color name="puck" rgba="#436374ff"/>
  </colors>
  <template name="Editor" class="CViewContainer" size="300, 200" minSize="300, 200" maxSize="300, 200"
            background-color="panel" background-color-draw-style="filled and stroked">
    <view class="CAnimKnob" origin="10, 10" size="40, 40" control-tag="Cutoff" bitmap="knob"
          height-of-one-image="40" sub-pixmaps="10" angle-start="135" angle-range="270"/>
    <view class="CAnimKnob" origin="60, 10" size="40, 40" control-tag="Res" bitmap="knob"
          height-of-one-image="40" sub-pixmaps="10" custom-view-name="ResKnob"/>
    <view class="CAnimKnob" origin="110, 10" size="40, 40" control-tag="Cutoff" bitmap="nothere"
          custom-view-name="UnansweredKnob"/>
    <view class="COptionMenu" origin="10, 60" size="80, 20" control-tag="Type" font="~ NormalFont"
          font-color="~ WhiteCColor" back-color="#000000ff" frame-color="~ GreyCColor"
          style-round-rect="true" round-rect-radius="6"/>
    <view class="COnOffButton" origin="120, 60" size="20, 20" control-tag="Page" bitmap="button"/>
    <view class="UIViewSwitchContainer" origin="150, 60" size="100, 60" template-names="PageA, PageB"
          template-switch-control="Page" animation-time="200"/>
    <view class="CXYPad" origin="10, 100" size="100, 90" control-tag="PAD" sub-controller="Pad"
          round-rect-radius="10" style-round-rect="true" style-no-frame="true" back-color="~ BlackCColor"
          font-color="puck" min-value="0" max-value="2"/>
    <view class="CTextLabel" origin="120, 150" size="80, 16" title="Label" font="Title" transparent="true"/>
    <view class="CTextEdit" origin="200, 10" size="90, 20" control-tag="Res" font="~ NormalFontSmall"/>
  </template>
  <bitmaps>
    <bitmap name="knob" path="knob.png"/>
    <bitmap name="button" path="Button.PNG"/>
    <bitmap name="nothere" path="nothere.png"/>
  </bitmaps>
  <control-tags>
    <control-tag name="Cutoff" tag="0"/>
    <control-tag name="Res" tag="1"/>
    <control-tag name="Type" tag="2"/>
    <control-tag name="X" tag="3"/>
    <control-tag name="Y" tag="4"/>
    <control-tag name="Page" tag="5"/>
    <control-tag name="PAD" tag="32776"/>
  </control-tags>
  <template name="PageA" class="CViewContainer" size="100, 60" background-color="#303030ff">
    <view class="CTextLabel" origin="0, 0" size="100, 16" title="A"/>
    <view class="CSlider" orientation="horizontal" origin="5, 30" size="90, 20" control-tag="Res"
          handle-bitmap="button" mode="free click"/>
  </template>
  <template name="PageB" class="CViewContainer" size="100, 60" background-color="#303060ff">
    <view class="CTextLabel" origin="0, 0" size="100, 16" title="B"/>
  </template>
  <custom><attributes name="ignored" value="1"/></custom>
</vstgui-ui-description>
)";
}

// A temporary resource folder with the fixture description and generated images:
// "knob.png" (40 x 400, ten frames) and "button.png" (20 x 40, red above green).
class ResourceFolder
{
public:
    ResourceFolder()
    {
        // mkdtemp rewrites the trailing X's in place, so the pattern must be a writable array
        // rather than a pointer to a literal.
        char pattern[] = "/tmp/zarn-vstgui-XXXXXX";
        const char* made = mkdtemp(pattern);
        folder = made != nullptr ? made : "/tmp";
        // Ten frames, each 40 pixels high, are stacked down the image. Each is a disc of radius 18
        // centred at (20, frame * 40 + 20), with red rising and blue falling by frame: frame 0 is
        // (0, 0.2, 1) and frame 9 is (0.9, 0.2, 0.1).
        writeImage("knob.png", 40, 400, [](cairo_t* cr) {
            for (int frame = 0; frame < 10; ++frame)
            {
                cairo_set_source_rgb(cr, frame / 10., 0.2, 1. - frame / 10.);
                cairo_arc(cr, 20, frame * 40 + 20, 18, 0, 6.2832);
                cairo_fill(cr);
            }
        });
        // The top 20 rows are red and the bottom 20 rows are green.
        writeImage("button.png", 20, 40, [](cairo_t* cr) {
            cairo_set_source_rgb(cr, 1, 0, 0);
            cairo_rectangle(cr, 0, 0, 20, 20);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0, 1, 0);
            cairo_rectangle(cr, 0, 20, 20, 20);
            cairo_fill(cr);
        });
        // The description and images are written before setResourceFolder, so anything loaded by
        // name afterwards finds them in this folder.
        std::ofstream(folder + "/fixture.uidesc") << fixtureDescription();
        toolkit::setResourceFolder(folder);
    }
    ~ResourceFolder()
    {
        // The resource folder is unset before the files are removed. The error_code overload of
        // remove_all reports failure there instead of throwing from a destructor.
        toolkit::setResourceFolder({});
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    template <class Paint>
    void writeImage(const std::string& name, int width, int height, Paint paint)
    {
        // A new cairo image surface starts fully transparent, so pixels the callback leaves
        // unpainted stay transparent in the PNG.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(surface);
        paint(cr);
        // The context is destroyed before the surface is written, after all painting through it is
        // finished.
        cairo_destroy(cr);
        cairo_surface_write_to_png(surface, (folder + "/" + name).c_str());
        cairo_surface_destroy(surface);
    }
    // Lets a test add or overwrite a file in the folder by name.
    void writeText(const std::string& name, const std::string& text)
    {
        std::ofstream(folder + "/" + name) << text;
    }

    std::string folder;
};

// The fixture editor opened on a headless window.
struct EditorFixture
{
    EditorFixture()
    {
        // Linear mode is set before the editor is built. The click and drag tests depend on it.
        controller->setKnobMode(kLinearMode);
        editor = new VSTGUI::VST3Editor(controller, "Editor", "fixture.uidesc");
        // The window is 300 x 200, the same size as the "Editor" template. A raw pointer is kept
        // before ownership moves into openInWindow.
        auto owned = std::make_unique<toolkit::ImageWindow>(300, 200);
        window = owned.get();
        // The listener is attached before opening, so events from the window reach the editor.
        window->setListener(&editor->windowListener());
        opened = editor->openInWindow(std::move(owned));
    }
    ~EditorFixture()
    {
        // The editor is released before the controller it was built on. The knob mode goes back to
        // circular so the next fixture does not inherit linear mode.
        editor->release();
        controller->setKnobMode(kCircularMode);
        controller->release();
    }
    // One idle-timer call. The tests use it as the point where deferred redraws, page switches,
    // rebuilds and popup closing happen.
    void tick() { editor->onIdleTimer(); }
    VSTGUI::CFrame* frame() const { return editor->getFrame(); }
    // The view of class T at a frame point (deepest first).
    template <class T>
    T* viewAt(double x, double y) const
    {
        // The search is deep, so the innermost view at the point is returned. dynamic_cast gives
        // null when that view is of another class.
        return dynamic_cast<T*>(frame()->getViewAt(VSTGUI::CPoint(x, y), true));
    }

    // Declared first, so its files and resource folder exist before the controller and editor are
    // built. Being destroyed last, it removes them only after the destructor body has released
    // both.
    ResourceFolder resources;
    // Created with new and given back with release() in the destructor, never deleted directly.
    TestController* controller = new TestController;
    VSTGUI::VST3Editor* editor = nullptr;
    // Not owned here; openInWindow took the window.
    toolkit::ImageWindow* window = nullptr;
    bool opened = false;
};

} // namespace zarn::test
