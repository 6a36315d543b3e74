// A plug-in that draws its own editor, attached by a host in a real X server: whether the
// plug-in accepts the open or refuses it, the host is answered kResultOk and the plug-in
// hears that the editor closed when the host removes the view.
#include <gtest/gtest.h>

#include "X11HostDoubles.h"

#include "framework/PlugIn.h"
#include "framework/ZimbCustomView.h"
#include "vst3/EditController.h"

#include <X11/Xlib.h>

#include <vector>

namespace zarn::test {

namespace {

class OwnEditorPlugIn : public CPlugIn
{
public:
    void* handleGuiMessage(GuiMessageRecord* record) override
    {
        messages.push_back(record->message);
        parents.push_back(record->parentWindow);
        if (record->message != kGuiOwnEditorOpen)
            return nullptr;
        record->replyWidth = 200;
        record->replyHeight = 100;
        return accept ? this : nullptr;
    }
    bool accept = true;
    std::vector<uint32_t> messages;
    std::vector<void*> parents;
};

} // namespace

TEST(OwnEditorAttach, AnsweredOkAndToldOfTheCloseWhetherOrNotThePlugInAccepts)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X display (the CTest entry runs this under xvfb-run)";
    HostWindow host(300, 200);
    void* parent = reinterpret_cast<void*>(host.id());
    for (const bool accept : {true, false})
    {
        SCOPED_TRACE(accept ? "accepted" : "refused");
        auto* controller = new Steinberg::Vst::EditController;
        OwnEditorPlugIn plugIn;
        plugIn.accept = accept;
        auto* view = new Steinberg::Vst::Mesk2VST3::CZimbCustomView(controller, nullptr);
        view->plugIn = &plugIn;
        RunLoopFrame loop;
        view->setFrame(&loop);
        EXPECT_EQ(view->attached(parent, "X11EmbedWindowID"), kResultOk);
        EXPECT_EQ(view->getSystemWindow(), parent);
        EXPECT_EQ(view->attached(parent, "X11EmbedWindowID"), kResultFalse); // attached already
        EXPECT_EQ(view->removed(), kResultOk);
        EXPECT_EQ(view->getSystemWindow(), nullptr);
        EXPECT_EQ(plugIn.messages, (std::vector<uint32_t>{kGuiOwnEditorOpen, kGuiOwnEditorClose}));
        EXPECT_EQ(plugIn.parents, (std::vector<void*>{parent, parent}));
        EXPECT_EQ(loop.eventHandler, nullptr);
        EXPECT_EQ(loop.timer, nullptr);
        view->setFrame(nullptr);
        view->release();
        controller->release();
    }
}

} // namespace zarn::test
