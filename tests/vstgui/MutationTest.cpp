/*
 * Each of 400 seeded rounds edits a copy of the fixture text one to four times, then parses it and
 * builds "Editor". Only when both succeed does it mount the view in a fresh frame, then idle,
 * click, drag and close it; rounds that fail are skipped.
 */
#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <random>

using namespace VSTGUI;

// Damaged copies of the fixture description (bytes changed, cut short, pieces repeated) are
// parsed, built and drawn: each gives a view or a refusal, never a crash (the sanitizer run
// checks the memory side).
TEST(DescriptionMutation, DamagedDescriptionsNeverCrash)
{
    zarn::test::ResourceFolder resources;
    const std::string original = zarn::test::fixtureDescription();
    // A fixed seed gives the same 400 mutations on every run, so a failing round can be
    // reproduced.
    std::mt19937 random(20261213);
    const char replacements[] = {'<', '>', '"', '/', ',', '-', '9', 'e', ' ', '\0', '#', '&'};
    int built = 0;
    for (int round = 0; round < 400; ++round)
    {
        std::string text = original;
        const int edits = 1 + static_cast<int>(random() % 4);
        // The loop stops once the text is empty, so random() % text.size() never divides by zero.
        for (int e = 0; e < edits && !text.empty(); ++e)
        {
            const size_t at = random() % text.size();
            switch (random() % 4)
            {
            case 0:
                text[at] = replacements[random() % sizeof replacements];
                break;
            case 1:
                text.resize(at);
                break;
            case 2:
                text.insert(at, text.substr(at, random() % 200));
                break;
            default:
                text.erase(at, random() % 40);
                break;
            }
        }
        UIDescription description(CResourceDescription("mutated.uidesc"));
        if (!description.parseText(text))
            continue;
        CView* view = description.createView("Editor", nullptr);
        if (view == nullptr)
            continue;
        ++built;
        zarn::toolkit::ImageWindow window(300, 200);
        auto* frame = new CFrame(CRect(0, 0, 300, 200), nullptr);
        window.setListener(frame);
        frame->addView(view);
        frame->open(&window);
        frame->idle();
        window.click(30, 30);
        window.drag(20, 110, 100, 180, 2);
        frame->idle();
        frame->close();
    }
    // At least one mutation must still build a view, or the mounting and drawing path would go
    // untested.
    EXPECT_GT(built, 0);
}
