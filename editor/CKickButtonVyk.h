// The framework's momentary button: every left press is one edit gesture, and the send mode
// chooses which edges tell the listener (the press 1.0, the release the minimum).
// Threads: UI thread only.
#pragma once

#include "editor/KickButtonModes.h"
#include "vstgui/CButtons.h"

namespace VSTGUI {

class CKickButtonVyk : public CKickButton
{
public:
    CKickButtonVyk(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                   const CPoint& offset);

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;

    // 0 press and release, 1 release only, 2 press only; written once by the creator.
    int32_t sendMode = zarn::kick::kPressAndRelease;
};

} // namespace VSTGUI
