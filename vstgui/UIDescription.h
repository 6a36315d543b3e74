// The UI description: an XML file (expat) of fonts, colours, bitmaps, control tags and view
// templates, from which views are built by class name. A node is built in this order: a
// sub-controller it names, the controller's own custom view (else the class's creator), the
// attributes through the creators of the class and its bases (base first; the first creator that
// does not fit the view ends the step), the child nodes, then the controller's verifyView.
// Malformed XML, unknown classes, absurd values (negative or huge sizes, numbers that are not
// finite), missing templates and template cycles are logged and give no view.
// Threads: UI thread only.
#pragma once

#include "vstgui/CBitmap.h"
#include "vstgui/CDrawContext.h"
#include "vstgui/IController.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VSTGUI {

class UIAttributes
{
public:
    // Null when the node has no such attribute.
    const std::string* getAttributeValue(const std::string& name) const;
    void setAttribute(const std::string& name, const std::string& value) { values[name] = value; }
    bool hasAttribute(const std::string& name) const { return values.count(name) != 0; }
    void removeAttribute(const std::string& name) { values.erase(name); }

    // Typed reads; false (and the output untouched) when absent or unreadable.
    bool getPointAttribute(const std::string& name, CPoint& point) const;
    bool getDoubleAttribute(const std::string& name, double& value) const;
    bool getIntegerAttribute(const std::string& name, int32_t& value) const;
    bool getBooleanAttribute(const std::string& name, bool& value) const;

    const std::map<std::string, std::string>& all() const { return values; }

private:
    std::map<std::string, std::string> values;
};

class IUIDescription
{
public:
    virtual ~IUIDescription() = default;
    // The description keeps the bitmap; a view that uses it takes its own reference.
    virtual CBitmap* getBitmap(UTF8StringPtr name) const = 0;
    virtual CFontRef getFont(UTF8StringPtr name) const = 0;
    // A colour name of the description, a standard colour ("~ BlackCColor") or "#RRGGBB[AA]".
    virtual bool getColor(UTF8StringPtr name, CColor& color) const = 0;
    // -1 for a name the description does not define.
    virtual int32_t getTagForName(UTF8StringPtr name) const = 0;
    virtual CControlListener* getControlListener(UTF8StringPtr name) const = 0;
    // The controller in charge of the node being built.
    virtual IController* getController() const = 0;
    // Builds a template; null (logged) when it cannot.
    virtual CView* createView(UTF8StringPtr templateName, IController* controller) const = 0;
    virtual const UIAttributes* getViewAttributes(UTF8StringPtr templateName) const = 0;
};

class UIDescription : public IUIDescription
{
public:
    // The description file, looked up in the resource folder ignoring case.
    explicit UIDescription(const CResourceDescription& xmlFile);
    ~UIDescription() override;
    UIDescription(const UIDescription&) = delete;
    UIDescription& operator=(const UIDescription&) = delete;

    // Reads and parses the file; false (logged) when it is missing or not a valid description.
    bool parse();
    // Parses a description held in memory (tests, tools).
    bool parseText(const std::string& xml);
    bool isParsed() const { return root != nullptr; }

    CBitmap* getBitmap(UTF8StringPtr name) const override;
    CFontRef getFont(UTF8StringPtr name) const override;
    bool getColor(UTF8StringPtr name, CColor& color) const override;
    int32_t getTagForName(UTF8StringPtr name) const override;
    CControlListener* getControlListener(UTF8StringPtr name) const override;
    IController* getController() const override;
    CView* createView(UTF8StringPtr templateName, IController* controller) const override;
    const UIAttributes* getViewAttributes(UTF8StringPtr templateName) const override;
    std::vector<std::string> getTemplateNames() const;

    // Node count and nesting limits: a description beyond them is refused.
    static constexpr size_t kMaxNodes = 200000;
    static constexpr int kMaxDepth = 64;

    struct Node
    {
        std::string name;
        UIAttributes attributes;
        std::vector<std::unique_ptr<Node>> children;
    };

private:
    struct BitmapEntry
    {
        std::string path;
        bool ninePart = false;
        CNinePartTiledBitmap::PartOffsets offsets;
    };

    void indexSections();
    CView* buildNode(const UIAttributes& nodeAttributes, const std::vector<std::unique_ptr<Node>>& children,
                     int depth) const;
    CView* buildChild(const Node& node, int depth) const;

    std::string fileName;
    std::unique_ptr<Node> root;
    std::map<std::string, const Node*> templates;
    std::map<std::string, BitmapEntry> bitmapEntries;
    std::map<std::string, CColor> colors;
    std::map<std::string, int32_t> tags;
    std::map<std::string, std::unique_ptr<CFontDesc>> fonts;
    mutable std::map<std::string, CBitmap*> bitmaps;
    // While building: the controller in charge and the templates being instantiated.
    mutable std::vector<IController*> controllerStack;
    mutable std::vector<std::string> templateStack;
};

} // namespace VSTGUI

namespace zarn::toolkit {

// Colour text: "#RRGGBB" or "#RRGGBBAA" (hex), or a standard colour name ("~ BlackCColor").
bool parseColorText(const std::string& text, VSTGUI::CColor& color);
// Two numbers separated by a comma, each finite and within +-1e7.
bool parsePointText(const std::string& text, VSTGUI::CPoint& point);
// A whole text as a finite number within +-1e7.
bool parseNumberText(const std::string& text, double& value);

} // namespace zarn::toolkit
