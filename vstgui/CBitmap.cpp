/*
 * Locates image files in the plug-in's resource folder, decodes each PNG once into a process-wide
 * cache, and draws the images through cairo. resourceFolder prefers a folder set through
 * setResourceFolder over one derived from where this module was loaded. findResource takes a bare
 * file name and prefers an exact match to a case-insensitive one. sharedImage keys the cache by
 * lower-case name and stores failures as null, so a missing or broken file is searched and logged
 * only once. CBitmap holds its own cairo reference on the shared surface, and CNinePartTiledBitmap
 * draws that surface as a 3 by 3 grid whose middle parts repeat to fill the target.
 */
#include "vstgui/CBitmap.h"

#include "vstgui/CDrawContext.h"
#include "vstgui/Log.h"

#include <cairo.h>
#include <dirent.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

namespace zarn::toolkit {
namespace {

std::string& folderOverride()
{
    static std::string folder;
    return folder;
}

std::string lower(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

// The bundle folder of the module that holds this code: .../X.vst3/Contents/<arch>/X.so.
std::string moduleResourceFolder()
{
    Dl_info info{};
    // dladdr on this function's own address names the shared object that contains this code, not
    // the host executable.
    if (dladdr(reinterpret_cast<const void*>(&moduleResourceFolder), &info) == 0 || info.dli_fname == nullptr)
        return {};
    std::string path = info.dli_fname;
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    path.erase(slash); // .../Contents/<arch>
    slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    path.erase(slash); // .../Contents
    // Example: "/p/X.vst3/Contents/<arch>/X.so" becomes "/p/X.vst3/Contents/Resources".
    return path + "/Resources";
}

// Decoded images by lower-case name; each holds one cairo reference for the process's life.
struct ImageCache
{
    // The destructor runs at static destruction and releases the one reference the cache holds on
    // each decoded surface.
    std::map<std::string, cairo_surface_t*> images;
    int decoded = 0;
    ~ImageCache()
    {
        for (auto& entry : images)
            if (entry.second != nullptr)
                cairo_surface_destroy(entry.second);
    }
};

ImageCache& imageCache()
{
    static ImageCache cache;
    return cache;
}

bool validName(const std::string& name)
{
    // Refusing '/' and ".." means a lookup can only name an entry of the one resource folder.
    return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}

} // namespace

void setResourceFolder(const std::string& folder)
{
    folderOverride() = folder;
}

std::string resourceFolder()
{
    if (!folderOverride().empty())
        return folderOverride();
    // The module folder is computed once, on the first call made without an override; an override
    // set later still wins because it is checked first.
    static const std::string moduleFolder = moduleResourceFolder();
    return moduleFolder;
}

std::string findResource(const std::string& name)
{
    if (!validName(name))
        return {};
    const std::string folder = resourceFolder();
    if (folder.empty())
        return {};
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return {};
    const std::string wanted = lower(name);
    std::string found;
    // An exact match ends the scan at once. Otherwise the first case-insensitive match in readdir
    // order is kept, so when several spellings of one name exist, which one is picked follows
    // readdir's order.
    while (dirent* entry = readdir(dir))
    {
        const std::string entryName = entry->d_name;
        if (entryName == name)
        {
            found = entryName;
            break;
        }
        if (found.empty() && lower(entryName) == wanted)
            found = entryName;
    }
    closedir(dir);
    return found.empty() ? std::string() : folder + "/" + found;
}

bool readResource(const std::string& name, std::string& contents, size_t maxBytes)
{
    const std::string path = findResource(name);
    if (path.empty())
        return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::string data;
    char buffer[65536];
    size_t got;
    bool tooLarge = false;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    {
        // The file is read in 64 KiB chunks and is refused once the running total would pass
        // maxBytes. contents is left unchanged on any failure.
        if (data.size() + got > maxBytes)
        {
            tooLarge = true;
            break;
        }
        data.append(buffer, got);
    }
    std::fclose(file);
    if (tooLarge)
        return false;
    contents = std::move(data);
    return true;
}

int decodedImageCount()
{
    // Counts only successful decodes; failed lookups are cached but not counted.
    return imageCache().decoded;
}

// The shared image for `name`, or null; a failed lookup is remembered too.
cairo_surface_t* sharedImage(const std::string& name)
{
    ImageCache& cache = imageCache();
    const std::string key = lower(name);
    auto it = cache.images.find(key);
    if (it != cache.images.end())
        return it->second;
    cairo_surface_t* surface = nullptr;
    const std::string path = findResource(name);
    if (!path.empty())
    {
        surface = cairo_image_surface_create_from_png(path.c_str());
        // cairo reports a failed decode through an error surface rather than null, so the status
        // is checked and that surface is released.
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        {
            cairo_surface_destroy(surface);
            surface = nullptr;
            logRefusal("image cannot be decoded: " + name);
        }
        else
            ++cache.decoded;
    }
    else
        logRefusal("image not found: " + name);
    // A null entry is stored too, so later calls for the same name return at once without touching
    // the disk.
    cache.images.emplace(key, surface);
    return surface;
}

} // namespace zarn::toolkit

namespace VSTGUI {

CBitmap::CBitmap(const CResourceDescription& desc) : description(desc)
{
    if (description.type == CResourceDescription::kStringType)
    {
        surface = zarn::toolkit::sharedImage(description.getName());
        // The extra reference lets the bitmap and the cache each release the surface
        // independently. Descriptions of other types leave surface null, so the bitmap draws
        // nothing.
        if (surface != nullptr)
            cairo_surface_reference(surface);
    }
}

// Negative sizes clamp to 0. These sizes are reported only while no surface exists.
CBitmap::CBitmap(CCoord width, CCoord height)
    : emptyWidth(width > 0 ? width : 0)
    , emptyHeight(height > 0 ? height : 0)
{}

CBitmap::~CBitmap()
{
    if (surface != nullptr)
        cairo_surface_destroy(surface);
}

CCoord CBitmap::getWidth() const
{
    return surface != nullptr ? cairo_image_surface_get_width(surface) : emptyWidth;
}

CCoord CBitmap::getHeight() const
{
    return surface != nullptr ? cairo_image_surface_get_height(surface) : emptyHeight;
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha)
{
    // Coordinates that are not finite would leave cairo in an error state for the whole draw.
    if (context == nullptr || surface == nullptr || rect.isEmpty() ||
        !std::isfinite(rect.right - rect.left) || !std::isfinite(rect.bottom - rect.top) ||
        !std::isfinite(offset.x) || !std::isfinite(offset.y) || !std::isfinite(alpha))
        return;
    cairo_t* cr = context->getCairo();
    cairo_save(cr);
    cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    cairo_clip(cr);
    // Placing the source at rect minus offset puts image point offset at the rect's top-left
    // corner. With rect.left 10 and offset.x 4, image column 4 lands at x = 10, and the clip hides
    // everything outside rect.
    cairo_set_source_surface(cr, surface, rect.left - offset.x, rect.top - offset.y);
    cairo_paint_with_alpha(cr, static_cast<double>(alpha) * context->getGlobalAlpha());
    // The save and restore pair keeps this clip from narrowing whatever is drawn afterwards.
    cairo_restore(cr);
}

CNinePartTiledBitmap::CNinePartTiledBitmap(const CResourceDescription& desc, const PartOffsets& offsets)
    : CBitmap(desc)
    , offsets(offsets)
{}

void CNinePartTiledBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha)
{
    (void)offset;
    if (context == nullptr || surface == nullptr || rect.isEmpty())
        return;
    const double w = getWidth(), h = getHeight();
    auto clampPart = [](double v, double limit) {
        return v < 0 ? 0. : (v > limit ? limit : v);
    };
    // Each right or bottom margin is clamped to the space the left or top one leaves. With w 30,
    // left 12 and right 25, r becomes 18 and the middle column is empty.
    const double l = clampPart(offsets.left, w), r = clampPart(offsets.right, w - l);
    const double t = clampPart(offsets.top, h), b = clampPart(offsets.bottom, h - t);
    // Source columns and rows: [0,l) [l,w-r) [w-r,w); destination likewise within rect.
    const double sx[4] = {0, l, w - r, w};
    const double sy[4] = {0, t, h - b, h};
    const double dx[4] = {rect.left, rect.left + l, rect.right - r, rect.right};
    const double dy[4] = {rect.top, rect.top + t, rect.bottom - b, rect.bottom};
    cairo_t* cr = context->getCairo();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
        {
            const double sw = sx[col + 1] - sx[col], sh = sy[row + 1] - sy[row];
            const double dw = dx[col + 1] - dx[col], dh = dy[row + 1] - dy[row];
            // Parts with no source pixels or no room in the destination are skipped, such as
            // middle parts when rect is no larger than the two margins.
            if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
                continue;
            // The sub-surface shares the bitmap's pixels, so cutting a part copies nothing.
            cairo_surface_t* part = cairo_surface_create_for_rectangle(surface, sx[col], sy[row], sw, sh);
            cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
            cairo_matrix_t matrix;
            // The translation maps the part's origin to the destination cell's top-left. REPEAT
            // then tiles the part across the cell; corners are the same size as their cell, so
            // they show once.
            cairo_matrix_init_translate(&matrix, -dx[col], -dy[row]);
            cairo_pattern_set_matrix(pattern, &matrix);
            cairo_save(cr);
            cairo_rectangle(cr, dx[col], dy[row], dw, dh);
            cairo_clip(cr);
            cairo_set_source(cr, pattern);
            cairo_paint_with_alpha(cr, static_cast<double>(alpha) * context->getGlobalAlpha());
            cairo_restore(cr);
            cairo_pattern_destroy(pattern);
            cairo_surface_destroy(part);
        }
}

} // namespace VSTGUI
