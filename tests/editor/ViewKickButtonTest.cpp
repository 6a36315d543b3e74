/*
 * Drives a kick button subclass through KickFixture, which presses and releases it and turns the
 * listener's recorded events into one short string per step. The tests check the notifications of
 * each send mode, that only a press with the left button is taken, that the press reports 1
 * whatever the maximum, and how leaving, cancelling, type queries and copies behave.
 */
#include "editor/CKickButtonVyk.h"
#include "tests/vstgui/Harness.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using zarn::test::RecordingListener;

namespace {

// The button is built with the fixture's listener and tag 7, so every notification lands in
// listener.events; the destructor gives back the fixture's one reference.
struct KickFixture
{
    explicit KickFixture(int32_t mode, float maximum = 1.0f)
        : button(new CKickButtonVyk(CRect(10, 10, 50, 30), &listener, 7, nullptr, CPoint()))
    {
        button->sendMode = mode;
        button->setMax(maximum);
    }
    ~KickFixture() { button->forget(); }
    // Keeps the mouse result in result for the test to check, then reports and clears the events
    // of this press only.
    std::string press(CPoint where = CPoint(20, 20), int32_t buttons = kLButton)
    {
        result = button->onMouseDown(where, CButtonState(buttons));
        return describe();
    }
    std::string release(CPoint where = CPoint(20, 20))
    {
        button->onMouseUp(where, CButtonState(kLButton));
        return describe();
    }
    // A change gets the first three characters of std::to_string: 1.0f prints as "1.000000", so it
    // reads "change=1.0".
    std::string describe()
    {
        std::string s;
        for (const auto& e : listener.events)
            s += (s.empty() ? "" : " ") + e.what +
                 (e.what == "change" ? "=" + std::to_string(e.value).substr(0, 3) : "");
        listener.events.clear();
        return s;
    }
    RecordingListener listener;
    CKickButtonVyk* button;
    CMouseEventResult result = kMouseEventNotImplemented;
};

} // namespace

TEST(KickButtonVyk, NotificationsPerSendMode)
{
    struct Case
    {
        int32_t mode;
        const char* press;
        const char* release;
    };
    // Mode 0 reports a change on press and on release, mode 1 only on release, mode 2 only on
    // press; begin and end come in every mode.
    const Case cases[] = {
        {0, "begin change=1.0", "change=0.0 end"},
        {1, "begin", "change=0.0 end"},
        {2, "begin change=1.0", "end"},
    };
    for (const Case& c : cases)
    {
        KickFixture kick(c.mode);
        for (int round = 0; round < 2; ++round) // each further press notifies again
        {
            EXPECT_EQ(kick.press(), c.press) << c.mode;
            EXPECT_EQ(kick.result, kMouseEventHandled);
            EXPECT_EQ(kick.button->getValue(), 1.0f);
            EXPECT_EQ(kick.release(), c.release) << c.mode;
            EXPECT_EQ(kick.button->getValue(), 0.0f);
            EXPECT_FALSE(kick.button->isEditing());
        }
    }
}

TEST(KickButtonVyk, PressWithoutTheLeftButtonIsDeclined)
{
    // None of these includes the left button, so each press is declined, sends nothing and leaves
    // the value at 0.
    for (const int32_t buttons : {0, int32_t(kRButton), int32_t(kMButton), int32_t(kShift)})
    {
        KickFixture kick(0);
        EXPECT_EQ(kick.press(CPoint(20, 20), buttons), "");
        EXPECT_EQ(kick.result, kMouseEventNotHandled);
        EXPECT_EQ(kick.button->getValue(), 0.0f);
        EXPECT_FALSE(kick.button->isEditing());
    }
    // Modifier bits beside the left button do not stop the press.
    KickFixture withModifiers(0);
    EXPECT_EQ(withModifiers.press(CPoint(20, 20), kLButton | kShift | kDoubleClick), "begin change=1.0");
}

TEST(KickButtonVyk, ThePressSendsOneEvenWhenTheMaximumDiffers)
{
    KickFixture kick(0, 4.0f);
    EXPECT_EQ(kick.press(), "begin change=1.0");
    EXPECT_EQ(kick.button->getValue(), 4.0f); // then it takes its maximum, silently
    EXPECT_EQ(kick.release(), "change=0.0 end");
}

TEST(KickButtonVyk, ReleasingOutsideSendsTheSame)
{
    KickFixture kick(0);
    kick.press();
    // Dragging outside drops the value to 0 without notifying; the release there still sends the
    // closing change and end.
    CPoint outside(200, 200);
    kick.button->onMouseMoved(outside, CButtonState(kLButton));
    EXPECT_EQ(kick.button->getValue(), 0.0f);
    EXPECT_EQ(kick.describe(), "");
    EXPECT_EQ(kick.release(outside), "change=0.0 end");
}

TEST(KickButtonVyk, ACancelEndsTheGestureSilently)
{
    KickFixture kick(1);
    kick.press();
    // Mode 1 sent no change on the press, and the cancel sends only the end while the value
    // returns to 0.
    kick.button->onMouseCancel();
    EXPECT_EQ(kick.describe(), "end");
    EXPECT_EQ(kick.button->getValue(), 0.0f);
}

TEST(KickButtonVyk, CopiesAndTypeNamesAreTheLibrarys)
{
    KickFixture kick(2);
    // The subclass answers to the library class name and not to its own, and newCopy builds a
    // plain CKickButton.
    EXPECT_TRUE(kick.button->isTypeOf("CKickButton"));
    EXPECT_FALSE(kick.button->isTypeOf("CKickButtonVyk"));
    CView* copy = kick.button->newCopy();
    EXPECT_EQ(dynamic_cast<CKickButtonVyk*>(copy), nullptr);
    EXPECT_NE(dynamic_cast<CKickButton*>(copy), nullptr);
    copy->forget();
}
