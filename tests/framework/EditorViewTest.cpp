// The framework editor view on a headless window: its knob mode, the order of its tick (the
// controller first, then the frame's redraw), and what the plug-in hears of its life.
#include "ProcessorFixture.h"

#include "framework/VST3EditorVyk.h"
#include "vstgui/CBitmap.h"
#include "vstgui/ImageWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace zarn::test {

namespace {

using Steinberg::Vst::Mesk2VST3::VST3EditorVyk;

// The description the editor loads. It has one knob on control tag 0, which is named like the
// plug-in's "Int" control, and a label with a custom view name. The tests below expect a
// kGuiCustomView message each time the views are built.
const char* const kDescription = R"(<?xml version="1.0" encoding="UTF-8"?>
<vstgui-ui-description version="1">
  <control-tags><control-tag name="Int" tag="0"/></control-tags>
  <template name="Editor" class="CViewContainer" origin="0, 0" size="200, 100" background-color="~ BlackCColor">
    <view class="CKnob" origin="10, 10" size="40, 40" control-tag="Int"/>
    <view class="CTextLabel" origin="60, 10" size="80, 20" custom-view-name="Mine" title="x"/>
  </template>
</vstgui-ui-description>
)";

// A resource folder holding the test description for the life of the test.
class DescriptionFolder
{
public:
    // Writes the description as zimb.uidesc into a temp folder named after the process id, so
    // concurrent test processes do not share a file, and points the toolkit's resource lookup at
    // that folder.
    DescriptionFolder()
    {
        folder = std::filesystem::temp_directory_path() / ("zarn-editor-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before the folder is registered.
        std::ofstream(folder / "zimb.uidesc") << kDescription;
        zarn::toolkit::setResourceFolder(folder.string());
    }
    ~DescriptionFolder()
    {
        // The resource folder is unset before the folder is deleted. The error_code overload keeps
        // a failed removal from throwing out of a destructor.
        zarn::toolkit::setResourceFolder("");
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

private:
    std::filesystem::path folder;
};

class MessagePlugIn : public CFakePlugIn
{
public:
    // Logs every message code and its editor pointer in arrival order, and ignores a null record.
    // onPing runs inside the timer ping itself, so a test can act at the exact point where the
    // controller's tick work happens.
    void* handleGuiMessage(GuiMessageRecord* r) override
    {
        if (r == nullptr)
            return nullptr;
        codes.push_back(r->message);
        editors.push_back(r->editor);
        if (r->message == kGuiTimerPing && onPing)
            onPing();
        return nullptr;
    }
    std::vector<uint32_t> codes;
    std::vector<VST3EditorVyk*> editors;
    std::function<void()> onPing;
};

CPlugIn* makeMessagePlugIn()
{
    auto* plugIn = new MessagePlugIn;
    plugIn->hasEditor = true;
    // This mode is what KnobModeTable expects the editor to report in place of its own default.
    plugIn->knobMode = 2;
    plugIn->addControl(zarn::kControlInt, 0.0f, 10.0f, "Int");
    return plugIn;
}

} // namespace

// As a member, DescriptionFolder is built with the fixture, before SetUp, and is destroyed after
// TearDown. So the description file exists for the whole life of every editor a test makes.
class EditorViewTest : public ProcessorTest
{
protected:
    void SetUp() override { start(makeMessagePlugIn); }
    // The cast holds because SetUp always starts the processor with makeMessagePlugIn.
    MessagePlugIn& plug() const { return *static_cast<MessagePlugIn*>(processor->getPlugIn()); }
    // Null when createView gives nothing, or gives a view that is not the framework editor.
    VST3EditorVyk* makeEditor() { return dynamic_cast<VST3EditorVyk*>(processor->createView("editor")); }
    // The image window is headless and sized like the template, 200 by 100. Its events go to the
    // editor's own window listener.
    static bool open(VST3EditorVyk* editor)
    {
        return editor->openInWindow(
            std::make_unique<zarn::toolkit::ImageWindow>(200, 100, &editor->windowListener()));
    }
    DescriptionFolder resources;
};

TEST_F(EditorViewTest, KnobModeTable)
{
    VST3EditorVyk* editor = makeEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->knobMode, 2); // the plug-in's mode replaces the constructor's 3
    EXPECT_EQ(editor->getIdleRate(), 50u);
    struct Case
    {
        int32 knobMode;
        Steinberg::Vst::KnobMode host;
        int32_t expected;
    };
    // Read from the table: an editor mode of 0, 1 or 2 wins over the host. A mode of 3 follows the
    // host, but a host mode of 7 still comes back as 2. Any other editor mode, such as 4 or -1,
    // gives 2 whatever the host says.
    const Case cases[] = {
        {3, 0, 0}, {3, 1, 1}, {3, 2, 2}, {3, 7, 2}, {0, 2, 0}, {1, 2, 1}, {2, 0, 2}, {4, 0, 2}, {-1, 1, 2},
    };
    for (const auto& c : cases)
    {
        editor->knobMode = c.knobMode;
        processor->setKnobMode(c.host);
        EXPECT_EQ(editor->getKnobMode(), c.expected) << c.knobMode << " with host " << c.host;
    }
    processor->setKnobMode(0);
    // Drops the reference that createView handed to the test.
    editor->release();
}

TEST_F(EditorViewTest, EachTickReachesTheControllerBeforeTheRedraw)
{
    VST3EditorVyk* editor = makeEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(open(editor));
    VSTGUI::CFrame* frame = editor->getFrame();
    ASSERT_NE(frame, nullptr);
    // A first tick on the fresh frame is run before the baseline, so only the draws of the second
    // tick are counted.
    editor->onIdleTimer();
    // The plug-in's tick work invalidates the frame: the same tick draws it.
    plug().onPing = [frame] {
        frame->invalid();
    };
    const int32_t drawsBefore = frame->getDrawCount();
    plug().codes.clear();
    editor->onIdleTimer();
    EXPECT_EQ(plug().codes, std::vector<uint32_t>{kGuiTimerPing});
    // One ping and exactly one more draw: the invalidation made during the ping is painted in the
    // same tick. That holds only if the controller is ticked before the frame's redraw.
    EXPECT_EQ(frame->getDrawCount(), drawsBefore + 1);
    plug().onPing = nullptr;

    // Another message sends no ping and is not handled.
    EXPECT_EQ(editor->notify(nullptr, "other"), VSTGUI::kMessageUnknown);
    // Still the single ping from before, so notify passed nothing on to the plug-in.
    EXPECT_EQ(plug().codes.size(), 1u);

    // A rebuild: the ping first, the custom views again, then kGuiDidOpen.
    editor->requestRecreateView();
    plug().codes.clear();
    editor->onIdleTimer();
    // At least the ping and kGuiDidOpen. The custom view message may come anywhere between them,
    // so it is only searched for.
    ASSERT_GE(plug().codes.size(), 2u);
    EXPECT_EQ(plug().codes.front(), kGuiTimerPing);
    EXPECT_EQ(plug().codes.back(), kGuiDidOpen);
    EXPECT_NE(std::find(plug().codes.begin(), plug().codes.end(), kGuiCustomView), plug().codes.end());
    // The window is closed while the editor is still alive, and only then is the last reference
    // dropped.
    editor->closeWindow();
    editor->release();
}

TEST_F(EditorViewTest, OpeningAndClosingAsThePlugInHearsIt)
{
    VST3EditorVyk* first = makeEditor();
    VST3EditorVyk* second = makeEditor();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The processor keeps only the editor made last, so the second one replaces the first.
    EXPECT_EQ(processor->getEditor(), second);
    EXPECT_EQ(processor->getCustomView(), nullptr);

    plug().codes.clear();
    ASSERT_TRUE(open(first)); // not the editor built last: no kGuiDidOpen
    EXPECT_EQ(plug().codes, std::vector<uint32_t>{kGuiCustomView});
    first->closeWindow();
    EXPECT_EQ(plug().codes.back(), kGuiWillClose); // every closing editor is reported
    // The close report carries the processor's current editor, second, even though first was the
    // one closed.
    EXPECT_EQ(plug().editors.back(), second);

    plug().codes.clear();
    ASSERT_TRUE(open(second));
    // Only the editor the processor holds gets kGuiDidOpen, after its custom view message.
    EXPECT_EQ(plug().codes, (std::vector<uint32_t>{kGuiCustomView, kGuiDidOpen}));
    second->closeWindow();
    EXPECT_EQ(plug().codes.back(), kGuiWillClose);

    second->release();
    EXPECT_EQ(processor->getEditor(), nullptr); // forgotten with its view
    plug().codes.clear();
    first->release();
    EXPECT_TRUE(plug().codes.empty()); // a view destroyed unopened tells nothing
}

} // namespace zarn::test
