// Bitmaps from the bundle's PNG images. Images are found in the bundle's Contents/Resources/
// folder ignoring case, decoded once per process and shared by every bitmap that names them.
// A bitmap whose image is missing or unreadable is an imageless bitmap (0 x 0, draws nothing).
// Threads: UI thread only.
#pragma once

#include "vstgui/CBaseObject.h"

#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI {

class CDrawContext;

// Names a resource; keeps its own copy of the name.
class CResourceDescription
{
public:
    enum Type
    {
        kUnknownType,
        kIntegerType,
        kStringType,
    };

    CResourceDescription() = default;
    CResourceDescription(int32_t id) : type(kIntegerType), id(id) {}
    CResourceDescription(UTF8StringPtr name)
        : type(name != nullptr ? kStringType : kUnknownType)
        , name(name != nullptr ? name : "")
    {}

    Type type = kUnknownType;
    int32_t id = 0;
    UTF8StringPtr getName() const { return name.c_str(); }

private:
    std::string name;
};

class CBitmap : public CBaseObject
{
public:
    // Loads the image the description names; an unknown type or name gives an imageless bitmap.
    explicit CBitmap(const CResourceDescription& description);
    // An imageless bitmap of the given size (drawing shows nothing).
    CBitmap(CCoord width, CCoord height);
    ~CBitmap() override;

    // Copies the image's pixels from `offset` (image pixels) onward into `rect`, clipped to the
    // context's clip; `alpha` 0..1.
    virtual void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0),
                      float alpha = 1.f);
    // The image's size in pixels; 0 when no image is loaded.
    CCoord getWidth() const;
    CCoord getHeight() const;
    bool isLoaded() const { return surface != nullptr; }
    const CResourceDescription& getResourceDescription() const { return description; }
    cairo_surface_t* getSurface() const { return surface; }

    bool isTypeOf(IdStringPtr name) const override
    {
        return zarn::toolkit::namesEqual(name, "CBitmap") || CBaseObject::isTypeOf(name);
    }

protected:
    CResourceDescription description;
    cairo_surface_t* surface = nullptr; // a reference to the shared decoded image
    CCoord emptyWidth = 0.;
    CCoord emptyHeight = 0.;
};

// A bitmap drawn as nine parts: the corners unscaled, the edges and the middle tiled.
class CNinePartTiledBitmap : public CBitmap
{
public:
    struct PartOffsets
    {
        CCoord left = 0.;
        CCoord top = 0.;
        CCoord right = 0.;
        CCoord bottom = 0.;
    };

    CNinePartTiledBitmap(const CResourceDescription& description, const PartOffsets& offsets);

    void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0),
              float alpha = 1.f) override;
    const PartOffsets& getPartOffsets() const { return offsets; }
    void setPartOffsets(const PartOffsets& value) { offsets = value; }

    bool isTypeOf(IdStringPtr name) const override
    {
        return zarn::toolkit::namesEqual(name, "CNinePartTiledBitmap") || CBitmap::isTypeOf(name);
    }

private:
    PartOffsets offsets;
};

} // namespace VSTGUI

namespace zarn::toolkit {

// The folder images and descriptions are read from. By default the bundle's Contents/Resources/
// next to the module holding this code (found with dladdr); tests set their own. An empty text
// restores the default.
void setResourceFolder(const std::string& folder);
std::string resourceFolder();

// The full path of the file named `name` in the resource folder, compared ignoring ASCII case;
// empty when there is none. Names holding a path separator or ".." are refused.
std::string findResource(const std::string& name);

// Reads a whole resource file; false when it is missing or larger than `maxBytes`.
bool readResource(const std::string& name, std::string& contents, size_t maxBytes = 16u << 20);

// How many images were decoded so far in this process (each decoded once).
int decodedImageCount();

} // namespace zarn::toolkit
