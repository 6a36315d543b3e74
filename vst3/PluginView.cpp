/*
 * Answers the host's IPlugView calls from the stored rectangle, parent window and frame. attached
 * and removed set or clear the parent window and then call the subclass hooks. The size calls all
 * report or enforce the stored rectangle.
 */
#include "vst3/PluginView.h"

#include <cstring>

namespace Steinberg {

CPluginView::CPluginView(const ViewRect* initial)
{
    // With no initial rectangle the member keeps its default value.
    if (initial != nullptr)
        rect = *initial;
}

CPluginView::~CPluginView() = default;

tresult CPluginView::queryInterface(const TUID _iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (queryInterfaceAs<IPlugView>(this, _iid, obj))
        return kResultOk;
    return FObject::queryInterface(_iid, obj);
}

bool CPluginView::isTypeOf(FClassID name, bool askBaseClass) const
{
    return classIDsEqual(name, getFClassID()) || (askBaseClass && FObject::isTypeOf(name, true));
}

tresult CPluginView::isPlatformTypeSupported(FIDString type)
{
    return type != nullptr && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue
                                                                                    : kResultFalse;
}

tresult CPluginView::attached(void* parent, FIDString type)
{
    // A null parent, or any platform type other than the X11 embed window id, is refused without
    // touching the stored window.
    if (parent == nullptr || isPlatformTypeSupported(type) != kResultTrue)
        return kResultFalse;
    // Stored before the hook runs, so attachedToParent already sees isAttached true; removed
    // likewise clears it before removedFromParent.
    systemWindow = parent;
    attachedToParent();
    return kResultOk;
}

tresult CPluginView::removed()
{
    systemWindow = nullptr;
    removedFromParent();
    return kResultOk;
}

tresult CPluginView::getSize(ViewRect* size)
{
    if (size == nullptr)
        return kInvalidArgument;
    *size = rect;
    return kResultOk;
}

// Only width and height are compared, so for a 400 by 300 view a move from 0,0,400,300 to
// 10,10,410,310 is accepted while the stored position stays as it was.
tresult CPluginView::onSize(ViewRect* newSize)
{
    if (newSize == nullptr)
        return kInvalidArgument;
    // A fixed-size view: any other size is refused and the rectangle stays.
    return newSize->getWidth() == rect.getWidth() && newSize->getHeight() == rect.getHeight() ? kResultOk
                                                                                              : kResultFalse;
}

tresult CPluginView::setFrame(IPlugFrame* frame)
{
    plugFrame = frame;
    return kResultOk;
}

tresult CPluginView::checkSizeConstraint(ViewRect* constraint)
{
    if (constraint == nullptr)
        return kInvalidArgument;
    // The host's top-left corner is kept, and right and bottom are moved to match the fixed size:
    // left 5 with a 400-wide view gives right 405.
    constraint->right = constraint->left + rect.getWidth();
    constraint->bottom = constraint->top + rect.getHeight();
    return kResultOk;
}

} // namespace Steinberg
