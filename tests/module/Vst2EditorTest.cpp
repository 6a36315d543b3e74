// Whether the VST 2 entry offers an editor: only one that can open, with a size.
#include <gtest/gtest.h>

#include "vst2/Vst2Editor.h"
#include "vst3/EditController.h"
#include "vst3/PluginView.h"

namespace zarn::test {
namespace {

using namespace Steinberg;

class SizedViewController : public Vst::EditController
{
public:
    explicit SizedViewController(ViewRect size) : size(size) {}
    IPlugView* createView(FIDString) override { return new CPluginView(&size); }
    ViewRect size;
};

TEST(Vst2EditorTest, OfferedOnlyWhenTheViewHasASize)
{
    // A view whose description was not found beside the library has no size; a host told of an
    // editor would make its window 0x0, which the X server refuses (and GTK hosts abort on).
    struct Case
    {
        ViewRect size;
        bool offered;
    } const cases[] = {{{0, 0, 810, 560}, true}, {{0, 0, 0, 0}, false}, {{0, 0, 810, 0}, false}};
    for (const auto& c : cases)
    {
        auto* controller = new SizedViewController(c.size);
        EXPECT_EQ(vst2::Vst2Editor::available(controller), c.offered)
            << c.size.getWidth() << "x" << c.size.getHeight();
        controller->release();
    }
    EXPECT_FALSE(vst2::Vst2Editor::available(nullptr));
}

} // namespace
} // namespace zarn::test
