// The plug-in view as a host drives it: X11 embedding only, a fixed size, the host's frame kept.
#include "vst3/PluginView.h"

#include <gtest/gtest.h>

using namespace Steinberg;

namespace {

// A host frame stub whose count is a plain field and which never deletes itself, so a stack object
// shows how many references the view holds.
class Frame final : public IPlugFrame
{
public:
    tresult queryInterface(const TUID _iid, void** obj) override
    {
        return answerSingleInterface<IPlugFrame>(this, _iid, obj);
    }
    uint32 addRef() override { return ++refs; }
    uint32 release() override { return --refs; }
    tresult resizeView(IPlugView*, ViewRect*) override { return kResultOk; }
    uint32 refs = 1;
};

// Builds a rect of width w and height h, leaving left and top at their default values.
ViewRect sized(int32 w, int32 h)
{
    ViewRect r;
    r.right = w;
    r.bottom = h;
    return r;
}

} // namespace

TEST(PluginView, OnlyX11EmbeddingIsSupported)
{
    const ViewRect initial = sized(810, 560);
    auto* view = new CPluginView(&initial);
    EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultTrue);
    // The platform string must match exactly, so different case, a trailing space, empty text and
    // nullptr are all refused.
    for (const char* type : std::initializer_list<const char*>{"HWND", "NSView", "x11embedwindowid",
                                                               "X11EmbedWindowID ", "", nullptr})
        EXPECT_EQ(view->isPlatformTypeSupported(type), kResultFalse) << (type ? type : "null");
    int parent = 0;
    // attached refuses an unsupported type or a null parent and leaves the view detached. Only the
    // supported pair attaches and stores the parent as the system window.
    EXPECT_EQ(view->attached(&parent, "HWND"), kResultFalse);
    EXPECT_FALSE(view->isAttached());
    EXPECT_EQ(view->attached(nullptr, "X11EmbedWindowID"), kResultFalse);
    EXPECT_EQ(view->attached(&parent, "X11EmbedWindowID"), kResultOk);
    EXPECT_EQ(view->getSystemWindow(), &parent);
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_FALSE(view->isAttached());
    view->release();
}

TEST(PluginView, KeepsItsFixedSize)
{
    const ViewRect initial = sized(810, 560);
    auto* view = new CPluginView(&initial);
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), 810);
    EXPECT_EQ(size.getHeight(), 560);
    EXPECT_EQ(view->canResize(), kResultFalse);

    ViewRect bigger = sized(1000, 700);
    // Any other size is refused. The view's own size is accepted, and the size stays 810 by 560.
    EXPECT_EQ(view->onSize(&bigger), kResultFalse);
    ViewRect same = sized(810, 560);
    EXPECT_EQ(view->onSize(&same), kResultOk);
    view->getSize(&size);
    EXPECT_EQ(size.getWidth(), 810);

    ViewRect constraint{10, 20, 400, 300};
    // The constraint is rewritten to the fixed size but keeps its origin: left 10 and top 20
    // remain, and width and height become 810 and 560.
    EXPECT_EQ(view->checkSizeConstraint(&constraint), kResultOk);
    EXPECT_EQ(constraint.left, 10);
    EXPECT_EQ(constraint.getWidth(), 810);
    EXPECT_EQ(constraint.getHeight(), 560);
    EXPECT_EQ(view->getSize(nullptr), kInvalidArgument);
    view->release();
}

TEST(PluginView, HoldsTheHostFrameUntilReplaced)
{
    auto* view = new CPluginView;
    Frame frame;
    EXPECT_EQ(view->setFrame(&frame), kResultOk);
    // setFrame takes one reference to the frame, and setting nullptr gives it back.
    EXPECT_EQ(frame.refs, 2u);
    view->setFrame(nullptr);
    EXPECT_EQ(frame.refs, 1u);
    view->setFrame(&frame);
    void* asView = nullptr;
    ASSERT_EQ(view->queryInterface(IPlugView::iid, &asView), kResultOk);
    EXPECT_EQ(asView, static_cast<IPlugView*>(view));
    // One release is for the reference from queryInterface and one for the creation reference. The
    // last one drops the view's reference to the frame, bringing it back to 1.
    view->release();
    view->release();
    EXPECT_EQ(frame.refs, 1u);
}

TEST(PluginView, SlotsAsACHostCallsThem)
{
    const ViewRect initial = sized(810, 560);
    auto* view = new CPluginView(&initial);
    // The IPlugView pointer is what a C host holds. Its first word is read below as the table of
    // function slots, and each slot is called with the object as an ordinary first argument.
    IPlugView* asView = view;
    // Raw vtable slots, as a C host reaches the view.
    void** vtable = *reinterpret_cast<void***>(asView);
    // After FUnknown's three: isPlatformTypeSupported, attached, removed, onWheel, onKeyDown,
    // onKeyUp, getSize, onSize, onFocus, setFrame, canResize, checkSizeConstraint.
    using TypeQuery = tresult (*)(void*, const char*);
    using SizeQuery = tresult (*)(void*, ViewRect*);
    using SelfOnly = tresult (*)(void*);
    // Slot 3 is isPlatformTypeSupported.
    EXPECT_EQ(reinterpret_cast<TypeQuery>(vtable[3])(asView, "X11EmbedWindowID"), kResultTrue);
    ViewRect size;
    // Slot 9 is getSize.
    EXPECT_EQ(reinterpret_cast<SizeQuery>(vtable[9])(asView, &size), kResultOk);
    EXPECT_EQ(size.getWidth(), 810);
    // Slot 13 is canResize, which the fixed-size view refuses.
    EXPECT_EQ(reinterpret_cast<SelfOnly>(vtable[13])(asView), kResultFalse);
    EXPECT_EQ(reinterpret_cast<SelfOnly>(vtable[5])(asView), kResultOk); // removed
    view->release();
}
