// The framework's filmstrip knob. Switch mode picks the frame by value / maximum (a stepped
// parameter's control holds plain steps); alpha-wheel mode wraps the value into one turn when it
// draws and then refreshes the LCD controllers attached to it.
// Threads: UI thread only.
#pragma once

#include "vstgui/CKnob.h"

#include <vector>

namespace VSTGUI {

class LCDController;

class CKnobVyk : public CAnimKnob
{
public:
    CKnobVyk(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
             CCoord heightOfOneImage, CBitmap* background, const CPoint& offset, bool switchMode,
             bool alphaWheelMode);
    // Tells each attached controller that this knob is gone; the controllers stay alive.
    ~CKnobVyk() override;

    // Appends; the same controller may be attached more than once and is refreshed as often.
    void addLcdController(LCDController* controller);
    // Drops every entry of a controller that is going away.
    void removeLcdController(LCDController* controller);

    // A pointer elsewhere that remembers this knob (the editor delegate's alpha wheel); cleared
    // when the knob goes while it still points here. The slot's owner must outlive the knob.
    void setRememberedBy(CKnobVyk** slot) { rememberedBy = slot; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    void valueChanged() override;

    bool switchMode;
    bool alphaWheelMode;
    std::vector<LCDController*> lcdControllers;

private:
    CKnobVyk** rememberedBy = nullptr;
};

} // namespace VSTGUI
