// Editor creation and the own-editor view: which view a host gets, what the plug-in is told,
// the size it answers, and what is given up on close.
#include "ProcessorFixture.h"

#include "framework/ZimbCustomView.h"
#include "vst3/ModuleEntry.h"
#include "vstgui/ImageWindow.h"

#include <vector>

namespace zarn::test {

namespace {

using Steinberg::Vst::Mesk2VST3::CZimbCustomView;

// A copy of one message, taken on arrival. Its reply fields therefore show what the view sent,
// before the plug-in wrote its answer.
struct Seen
{
    uint32_t message;
    void* parentWindow;
    void* moduleHandle;
    void* reservedHandle;
    int32_t replyWidth;
    int32_t replyHeight;
};

// A plug-in that draws its own editor (or not), answering with a scripted size.
class OwnEditorPlugIn : public CFakePlugIn
{
public:
    // Records each message, then answers two of them. The own-editor question is answered through
    // replyFlag. The open request gets the scripted size, and returning this accepts it while null
    // refuses.
    void* handleGuiMessage(GuiMessageRecord* record) override
    {
        if (record == nullptr)
            return nullptr;
        seen.push_back({record->message, record->parentWindow, record->moduleHandle, record->reservedHandle,
                        record->replyWidth, record->replyHeight});
        if (record->message == kGuiHasOwnEditor)
            record->replyFlag = ownEditor ? 7 : 0; // any non-zero byte is yes
        if (record->message == kGuiOwnEditorOpen)
        {
            record->replyWidth = width;
            record->replyHeight = height;
            return accept ? this : nullptr;
        }
        return nullptr;
    }
    bool ownEditor = true;
    bool accept = true;
    int32_t width = 640;
    int32_t height = 480;
    std::vector<Seen> seen;
};

class ParentedView : public CZimbCustomView
{
public:
    explicit ParentedView(Steinberg::Vst::EditController* controller) : CZimbCustomView(controller, nullptr)
    {}
    // Sets systemWindow directly, which open then passes to the plug-in as the parent window.
    void setParent(void* parent) { systemWindow = parent; }
};

CPlugIn* makeOwnEditorPlugIn()
{
    auto* plugIn = new OwnEditorPlugIn;
    plugIn->hasEditor = true;
    return plugIn;
}

} // namespace

class OwnEditorTest : public ProcessorTest
{
protected:
    void SetUp() override { start(makeOwnEditorPlugIn); }
    OwnEditorPlugIn& plug() const { return *static_cast<OwnEditorPlugIn*>(processor->getPlugIn()); }
    // Null when createView gives nothing or gives a view other than the own-editor view.
    CZimbCustomView* makeView()
    {
        Steinberg::IPlugView* view = processor->createView("editor");
        return view != nullptr ? dynamic_cast<CZimbCustomView*>(view) : nullptr;
    }
};

TEST_F(OwnEditorTest, OnlyTheViewTypeEditorIsMade)
{
    // Only the exact name "editor" makes a view. Case, a trailing space, an empty string and null
    // all fail before the plug-in is asked anything.
    for (const char* name : std::initializer_list<const char*>{"Editor", "EDITOR", "editor ", "", nullptr})
        EXPECT_EQ(processor->createView(name), nullptr) << (name ? name : "null");
    EXPECT_TRUE(plug().seen.empty());
    // With hasEditor off, even the right name makes no view and sends no message.
    plug().hasEditor = false;
    EXPECT_EQ(processor->createView("editor"), nullptr);
    EXPECT_TRUE(plug().seen.empty());
}

TEST_F(OwnEditorTest, OpenHandsOverTheWindowAndTakesTheSize)
{
    CZimbCustomView* view = makeView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->plugIn, processor->getPlugIn());
    EXPECT_EQ(processor->getCustomView(), view);
    Steinberg::ViewRect size;
    view->getSize(&size);
    // A view that has not been opened reports a width of 0.
    EXPECT_EQ(size.getWidth(), 0);

    view->release();
    EXPECT_EQ(processor->getCustomView(), nullptr); // forgotten with the view
    plug().seen.clear();

    // The bridge records the parent before it opens; a test view does the same without X.
    auto* own = new ParentedView(processor);
    view = own;
    // Built directly rather than through createView, so the plug-in pointer is set by hand.
    view->plugIn = processor->getPlugIn();
    int parent = 0;
    own->setParent(&parent);
    zarn::toolkit::ImageWindow window(10, 10);
    ASSERT_TRUE(view->open(window));
    view->getSize(&size);
    // Open takes the plug-in's 640 by 480 reply as the view size, and sizes the frame to match.
    EXPECT_EQ(size.getWidth(), 640);
    EXPECT_EQ(size.getHeight(), 480);
    ASSERT_NE(view->getFrame(), nullptr);
    EXPECT_EQ(view->getFrame()->getViewSize().getWidth(), 640);

    view->close();
    EXPECT_EQ(view->getFrame(), nullptr);
    // Since the clear, only the open and close messages reached the plug-in.
    ASSERT_EQ(plug().seen.size(), 2u);
    EXPECT_EQ(plug().seen[0].message, kGuiOwnEditorOpen);
    EXPECT_EQ(plug().seen[1].message, kGuiOwnEditorClose);
    // Both records carry the parent, the module handle, a null reserved handle and zero reply
    // sizes. The 640 by 480 written into the open record is not seen here because Seen was copied
    // before the answer.
    for (int i : {0, 1})
    {
        EXPECT_EQ(plug().seen[i].parentWindow, &parent);
        EXPECT_EQ(plug().seen[i].moduleHandle, Steinberg::getModuleHandle());
        EXPECT_EQ(plug().seen[i].reservedHandle, nullptr);
        EXPECT_EQ(plug().seen[i].replyWidth, 0);
        EXPECT_EQ(plug().seen[i].replyHeight, 0);
    }
    view->release();
}

TEST_F(OwnEditorTest, RefusalsAndOddSizes)
{
    zarn::toolkit::ImageWindow window(10, 10);
    struct Case
    {
        bool accept;
        int32_t width;
        int32_t height;
        bool opened;
        int32_t expectWidth;
        int32_t expectHeight;
    };
    // A refused open returns false and keeps the size at 0 by 0. An accepted size passes through
    // as given, apart from a negative side.
    const Case cases[] = {
        {true, 300, 200, true, 300, 200},
        {true, 0, 0, true, 0, 0},
        {true, -5, 120, true, 0, 120}, // a negative size is held at 0
        {false, 300, 200, false, 0, 0},
    };
    for (const auto& c : cases)
    {
        plug().accept = c.accept;
        plug().width = c.width;
        plug().height = c.height;
        CZimbCustomView* view = makeView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->open(window), c.opened);
        // Opened twice without a close: the first frame is given up, not leaked (ASan run).
        EXPECT_EQ(view->open(window), c.opened);
        Steinberg::ViewRect size;
        view->getSize(&size);
        EXPECT_EQ(size.getWidth(), c.expectWidth);
        EXPECT_EQ(size.getHeight(), c.expectHeight);
        // A frame exists even after a refused open.
        ASSERT_NE(view->getFrame(), nullptr);
        view->close();
        view->release();
    }

    // Without a plug-in the open fails at once and close sends nothing.
    plug().seen.clear();
    CZimbCustomView* view = makeView();
    ASSERT_NE(view, nullptr);
    view->plugIn = nullptr;
    // With the plug-in pointer cleared, open fails without asking anything, but the view still
    // holds a frame. Close then stays silent.
    EXPECT_FALSE(view->open(window));
    EXPECT_NE(view->getFrame(), nullptr);
    view->close();
    EXPECT_EQ(plug().seen.size(), 1u); // only the question
    view->release();
}

TEST_F(OwnEditorTest, AFrameHeldElsewhereIsOnlyLetGo)
{
    zarn::toolkit::ImageWindow window(10, 10);
    CZimbCustomView* view = makeView();
    ASSERT_TRUE(view->open(window));
    VSTGUI::CFrame* frame = view->getFrame();
    // The test's extra reference makes two holders. Close drops only the view's reference and
    // clears its pointer, leaving a count of 1, which forget then releases.
    frame->remember();
    view->close();
    EXPECT_EQ(view->getFrame(), nullptr);
    EXPECT_EQ(frame->getNbReference(), 1);
    frame->forget();
    view->release();
}

TEST_F(OwnEditorTest, APlugInThatDoesNotAnswerGetsNoOwnEditor)
{
    // When the plug-in says no to the own-editor question, createView does not make the own-editor
    // view and the processor records no custom view.
    plug().ownEditor = false;
    Steinberg::IPlugView* view = processor->createView("editor");
    EXPECT_EQ(dynamic_cast<CZimbCustomView*>(view), nullptr);
    if (view != nullptr)
        view->release();
    EXPECT_EQ(processor->getCustomView(), nullptr);
}

} // namespace zarn::test
