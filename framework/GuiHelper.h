#pragma once
// Bitmap factories for the plug-ins' custom views. Each result holds one reference, which
// belongs to the caller: a view given the bitmap takes its own, then the caller forgets its.

#include "framework/GuiMessage.h"

namespace VSTGUI {
class CBitmap;
class CResourceDescription;
} // namespace VSTGUI

// ---- UI thread: builds toolkit objects ----
class CGuiHelper
{
public:
    // A new bitmap of the described PNG resource (imageless when no resource has the name).
    VSTGUI::CBitmap* createBitmap(const VSTGUI::CResourceDescription& description);
    // The background a custom view's record asks for: null for an empty bitmap name, a
    // nine-part tiled bitmap with the record's offsets when it says so, else a plain one.
    VSTGUI::CBitmap* createBackgroundBitmap(const GuiMessageRecord* record);
};
