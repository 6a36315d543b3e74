/*
 * Implements the filmstrip knob: draw picks a bitmap offset from the value through the knob
 * geometry helpers, and alpha-wheel mode wraps the value before drawing and refreshes the attached
 * LCD controllers after. Knob and controllers are linked both ways, so the destructor sends each
 * controller knobGone and clears a remembering slot that still points here.
 */
#include "editor/CKnobVyk.h"

#include "editor/KnobGeometry.h"
#include "editor/LCDController.h"
#include "vstgui/CBitmap.h"

#include <algorithm>

namespace VSTGUI {

CKnobVyk::CKnobVyk(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                   CCoord heightOfOneImage, CBitmap* background, const CPoint& offset, bool switchMode,
                   bool alphaWheelMode)
    : CAnimKnob(size, listener, tag, subPixmaps, heightOfOneImage, background, offset)
    , switchMode(switchMode)
    , alphaWheelMode(alphaWheelMode)
{}

CKnobVyk::~CKnobVyk()
{
    if (rememberedBy && *rememberedBy == this)
        *rememberedBy = nullptr;
    // The list is moved out and cleared first, so a controller that calls removeLcdController from
    // knobGone edits the emptied list, not the copy being walked.
    const std::vector<LCDController*> attached = std::move(lcdControllers);
    lcdControllers.clear();
    for (LCDController* controller : attached)
        controller->knobGone(this);
}

void CKnobVyk::addLcdController(LCDController* controller)
{
    lcdControllers.push_back(controller);
    if (controller)
        controller->attachedToKnob(this);
}

void CKnobVyk::removeLcdController(LCDController* controller)
{
    lcdControllers.erase(std::remove(lcdControllers.begin(), lcdControllers.end(), controller),
                         lcdControllers.end());
}

void CKnobVyk::draw(CDrawContext* context)
{
    if (CBitmap* bitmap = getDrawBackground())
    {
        if (alphaWheelMode)
            value = zarn::knob::wrapWheelValue(value); // stays; nobody is told
        const float shown = zarn::knob::frameValue(value, getMax(), switchMode);
        const double offsetY =
            zarn::knob::frameOffset(shown, getNumSubPixmaps(), getHeightOfOneImage(), getInverseBitmap());
        bitmap->draw(context, getViewSize(), CPoint(0.0, offsetY), 1.0f);
        if (alphaWheelMode)
        {
            // Over a copy: the list may change while a controller refreshes.
            const std::vector<LCDController*> attached = lcdControllers;
            for (LCDController* controller : attached)
                if (controller)
                    controller->refresh();
        }
    }
    // Cleared even when there is no bitmap, so the knob no longer reads as dirty after any draw.
    setDirty(false);
}

CMouseEventResult CKnobVyk::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // Calls CKnob's handler directly, passing over CAnimKnob's.
    return CKnob::onMouseMoved(where, buttons);
}

void CKnobVyk::valueChanged()
{
    CControl::valueChanged();
}

} // namespace VSTGUI
