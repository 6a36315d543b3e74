/*
 * Builds VSTGUI bitmaps from resource names, choosing a nine-part tiled bitmap when a custom
 * view's record asks for one.
 */
#include "framework/GuiHelper.h"

#include "vstgui/CBitmap.h"

VSTGUI::CBitmap* CGuiHelper::createBitmap(const VSTGUI::CResourceDescription& description)
{
    return new VSTGUI::CBitmap(description);
}

VSTGUI::CBitmap* CGuiHelper::createBackgroundBitmap(const GuiMessageRecord* record)
{
    // A null or empty name gives no bitmap at all, not an imageless one.
    if (record->bitmapName == nullptr || record->bitmapName[0] == '\0')
        return nullptr;
    const VSTGUI::CResourceDescription description(record->bitmapName);
    if (record->ninePartTiled)
    {
        // The record's four offsets are read in left, top, right, bottom order.
        VSTGUI::CNinePartTiledBitmap::PartOffsets offsets;
        offsets.left = record->ninePartOffsets[0];
        offsets.top = record->ninePartOffsets[1];
        offsets.right = record->ninePartOffsets[2];
        offsets.bottom = record->ninePartOffsets[3];
        return new VSTGUI::CNinePartTiledBitmap(description, offsets);
    }
    return new VSTGUI::CBitmap(description);
}
