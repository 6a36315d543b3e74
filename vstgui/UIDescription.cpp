/*
 * Reads a UI description's XML with expat into a tree of named nodes with attributes, indexes the
 * root's template, bitmap, color, control-tag and font sections by name, and builds view trees
 * from templates on request. parse or parseText must come first, and each call throws away all
 * that the previous parse held, cached bitmaps included. While createView runs, templateStack
 * holds the templates being placed and controllerStack holds the controller in charge of each
 * node; getController, getTagForName and getControlListener consult these, and every push is
 * matched by a pop before the call returns. Attribute texts become numbers, points and colors
 * through the parse helpers, and every refusal goes to logRefusal.
 */
#include "vstgui/UIDescription.h"

#include "vst3/HexDigit.h"
#include "vstgui/Log.h"
#include "vstgui/UIViewSwitchContainer.h"
#include "vstgui/ViewCreators.h"

#include <expat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace VSTGUI {
namespace {

// parseNumberText refuses any number whose magnitude exceeds this, which also keeps each accepted
// value inside the 32-bit range that the integer and tag readers convert to.
constexpr double kNumberLimit = 1e7;

// Builds the node tree from expat's callbacks; stops at the node and depth limits.
struct TreeBuilder
{
    std::unique_ptr<UIDescription::Node> root;
    std::vector<UIDescription::Node*> stack;
    size_t nodes = 0;
    std::string error;
    XML_Parser parser = nullptr;

    // The node count and the depth are checked before a node is made. XML_StopParser with
    // XML_FALSE ends the parse for good, so XML_Parse fails and parseText reports this error.
    static void start(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        auto* self = static_cast<TreeBuilder*>(data);
        if (++self->nodes > UIDescription::kMaxNodes ||
            self->stack.size() >= static_cast<size_t>(UIDescription::kMaxDepth))
        {
            self->error = "too many or too deeply nested elements";
            XML_StopParser(self->parser, XML_FALSE);
            return;
        }
        auto node = std::make_unique<UIDescription::Node>();
        node->name = name;
        for (int i = 0; attributes[i] != nullptr && attributes[i + 1] != nullptr; i += 2)
            node->attributes.setAttribute(attributes[i], attributes[i + 1]);
        // The raw pointer stays valid after the node moves into its parent, because only the
        // unique_ptr moves, not the node it owns.
        UIDescription::Node* raw = node.get();
        if (self->stack.empty())
        {
            if (self->root != nullptr)
                return;
            self->root = std::move(node);
        }
        else
            self->stack.back()->children.push_back(std::move(node));
        // The stack holds the open elements, so its top is the parent of the next start tag and
        // its size is the current depth.
        self->stack.push_back(raw);
    }

    static void end(void* data, const XML_Char*)
    {
        auto* self = static_cast<TreeBuilder*>(data);
        if (!self->stack.empty())
            self->stack.pop_back();
    }
};

} // namespace
} // namespace VSTGUI

namespace zarn::toolkit {

using namespace VSTGUI;

// Spaces and tabs around the number are allowed, anything else fails: " 12.5\t" gives 12.5, while
// "12px" and "" fail. strtod accepts "inf" and "nan", which the finiteness test refuses, and "1e8"
// exceeds kNumberLimit. value is left untouched on failure.
bool parseNumberText(const std::string& text, double& value)
{
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    if (*begin == '\0')
        return false;
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(begin, &end);
    if (end == begin || errno == ERANGE)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != '\0' || !std::isfinite(parsed) || std::fabs(parsed) > kNumberLimit)
        return false;
    value = parsed;
    return true;
}

// The text splits at its first comma, and each side must be a whole number text: "10, 20" gives
// (10, 20), while "1,2,3" fails because "2,3" has text after the number.
bool parsePointText(const std::string& text, CPoint& point)
{
    const size_t comma = text.find(',');
    if (comma == std::string::npos)
        return false;
    double x = 0, y = 0;
    if (!parseNumberText(text.substr(0, comma), x) || !parseNumberText(text.substr(comma + 1), y))
        return false;
    point = CPoint(x, y);
    return true;
}

bool parseColorText(const std::string& text, CColor& color)
{
    static const struct
    {
        const char* name;
        CColor color;
    } standard[] = {{"~ TransparentCColor", kTransparentCColor},
                    {"~ BlackCColor", kBlackCColor},
                    {"~ WhiteCColor", kWhiteCColor},
                    {"~ GreyCColor", kGreyCColor},
                    {"~ RedCColor", kRedCColor},
                    {"~ GreenCColor", kGreenCColor},
                    {"~ BlueCColor", kBlueCColor},
                    {"~ YellowCColor", kYellowCColor},
                    {"~ MagentaCColor", kMagentaCColor},
                    {"~ CyanCColor", kCyanCColor}};
    for (const auto& entry : standard)
        if (text == entry.name)
        {
            color = entry.color;
            return true;
        }
    // Any other text must be #RRGGBB or #RRGGBBAA, with alpha 255 when left out: "#FF800080" gives
    // red 255, green 128, blue 0, alpha 128.
    if (text.size() != 7 && text.size() != 9)
        return false;
    if (text[0] != '#')
        return false;
    uint8_t parts[4] = {0, 0, 0, 255};
    for (size_t i = 1, part = 0; i < text.size(); i += 2, ++part)
    {
        const int high = zarn::hexDigit(text[i]), low = zarn::hexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        parts[part] = static_cast<uint8_t>(high * 16 + low);
    }
    color = CColor(parts[0], parts[1], parts[2], parts[3]);
    return true;
}

} // namespace zarn::toolkit

namespace VSTGUI {

// ---------------------------------------------------------------------------------------------
const std::string* UIAttributes::getAttributeValue(const std::string& name) const
{
    auto it = values.find(name);
    return it != values.end() ? &it->second : nullptr;
}

bool UIAttributes::getPointAttribute(const std::string& name, CPoint& point) const
{
    const std::string* text = getAttributeValue(name);
    return text != nullptr && zarn::toolkit::parsePointText(*text, point);
}

bool UIAttributes::getDoubleAttribute(const std::string& name, double& value) const
{
    const std::string* text = getAttributeValue(name);
    return text != nullptr && zarn::toolkit::parseNumberText(*text, value);
}

bool UIAttributes::getIntegerAttribute(const std::string& name, int32_t& value) const
{
    double number = 0;
    if (!getDoubleAttribute(name, number))
        return false;
    // Truncates toward zero: "2.9" gives 2 and "-2.9" gives -2.
    value = static_cast<int32_t>(number);
    return true;
}

bool UIAttributes::getBooleanAttribute(const std::string& name, bool& value) const
{
    const std::string* text = getAttributeValue(name);
    if (text == nullptr)
        return false;
    // Only the exact texts true and false count; any other text leaves value unchanged and returns
    // false, as a missing attribute does.
    if (*text == "true")
        value = true;
    else if (*text == "false")
        value = false;
    else
        return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
UIDescription::UIDescription(const CResourceDescription& xmlFile)
    : fileName(xmlFile.type == CResourceDescription::kStringType ? xmlFile.getName() : "")
{}

UIDescription::~UIDescription()
{
    // Entries cached for missing names are null and are skipped.
    for (auto& entry : bitmaps)
        if (entry.second != nullptr)
            entry.second->forget();
}

bool UIDescription::parse()
{
    std::string xml;
    // The constructor gives an empty name to any resource that is not of string type, and an empty
    // name is refused like an unreadable one.
    if (fileName.empty() || !zarn::toolkit::readResource(fileName, xml))
    {
        zarn::toolkit::logRefusal("description not found: " + fileName);
        return false;
    }
    return parseText(xml);
}

bool UIDescription::parseText(const std::string& xml)
{
    // Everything from an earlier parse is dropped first, so a failed parse leaves the description
    // empty, not half old and half new.
    root.reset();
    templates.clear();
    bitmapEntries.clear();
    colors.clear();
    tags.clear();
    fonts.clear();
    for (auto& entry : bitmaps)
        if (entry.second != nullptr)
            entry.second->forget();
    bitmaps.clear();

    TreeBuilder builder;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    if (parser == nullptr)
        return false;
    builder.parser = parser;
    XML_SetUserData(parser, &builder);
    XML_SetElementHandler(parser, &TreeBuilder::start, &TreeBuilder::end);
    // XML_Parse takes an int length, so a text of 2^30 bytes or more is refused without parsing.
    // The final flag tells expat that this is the whole document.
    const bool ok = xml.size() < (1u << 30) &&
                    XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), XML_TRUE) == XML_STATUS_OK;
    // The tree builder's own limit message comes first, because after a stop expat only reports
    // that parsing was aborted.
    std::string error = builder.error;
    if (!ok && error.empty())
        error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                std::to_string(XML_GetCurrentLineNumber(parser));
    XML_ParserFree(parser);
    // A well-formed document is still refused unless its root element is vstgui-ui-description.
    if (!ok || builder.root == nullptr || builder.root->name != "vstgui-ui-description")
    {
        zarn::toolkit::logRefusal("description " + fileName + " refused: " +
                                  (error.empty() ? std::string("no vstgui-ui-description root") : error));
        return false;
    }
    root = std::move(builder.root);
    indexSections();
    return true;
}

void UIDescription::indexSections()
{
    // Only direct children of the root are sections; unnamed templates and unknown sections are
    // skipped.
    for (const auto& section : root->children)
    {
        const std::string* name = section->attributes.getAttributeValue("name");
        if (section->name == "template" && name != nullptr)
            templates.emplace(*name, section.get());
        else if (section->name == "bitmaps")
        {
            for (const auto& entry : section->children)
            {
                const std::string* bitmapName = entry->attributes.getAttributeValue("name");
                const std::string* path = entry->attributes.getAttributeValue("path");
                if (entry->name != "bitmap" || bitmapName == nullptr || path == nullptr)
                    continue;
                BitmapEntry bitmap;
                bitmap.path = *path;
                // The offsets are a comma-separated list read until four numbers are found:
                // "4,4,4,4" makes a nine-part bitmap, while "4,4,4" or a bad number leaves a plain
                // one. Reading stops after the fourth number.
                if (const std::string* offsets = entry->attributes.getAttributeValue("nineparttiled-offsets"))
                {
                    double v[4] = {0, 0, 0, 0};
                    size_t start = 0;
                    int count = 0;
                    // After the last field, start becomes size + 1 and the loop ends; a trailing
                    // comma leaves start at size, and the empty field read there fails.
                    while (count < 4 && start <= offsets->size())
                    {
                        size_t end = offsets->find(',', start);
                        if (end == std::string::npos)
                            end = offsets->size();
                        if (!zarn::toolkit::parseNumberText(offsets->substr(start, end - start), v[count]))
                            break;
                        ++count;
                        start = end + 1;
                    }
                    if (count == 4)
                    {
                        bitmap.ninePart = true;
                        bitmap.offsets = {v[0], v[1], v[2], v[3]};
                    }
                }
                bitmapEntries.emplace(*bitmapName, bitmap);
            }
        }
        else if (section->name == "colors")
        {
            for (const auto& entry : section->children)
            {
                const std::string* colorName = entry->attributes.getAttributeValue("name");
                const std::string* rgba = entry->attributes.getAttributeValue("rgba");
                CColor color;
                if (entry->name == "color" && colorName != nullptr && rgba != nullptr &&
                    zarn::toolkit::parseColorText(*rgba, color))
                    colors.emplace(*colorName, color);
            }
        }
        else if (section->name == "control-tags")
        {
            for (const auto& entry : section->children)
            {
                const std::string* tagName = entry->attributes.getAttributeValue("name");
                const std::string* tagText = entry->attributes.getAttributeValue("tag");
                double tag = 0;
                // A tag must be a whole number of at least -1, the value for no tag: "7" is kept,
                // "7.5" and "-2" are not.
                if (entry->name == "control-tag" && tagName != nullptr && tagText != nullptr &&
                    zarn::toolkit::parseNumberText(*tagText, tag) && tag == std::floor(tag) && tag >= -1)
                    tags.emplace(*tagName, static_cast<int32_t>(tag));
            }
        }
        else if (section->name == "fonts")
        {
            for (const auto& entry : section->children)
            {
                const UIAttributes& a = entry->attributes;
                const std::string* fontName = a.getAttributeValue("name");
                if (entry->name != "font" || fontName == nullptr)
                    continue;
                const std::string* family = a.getAttributeValue("font-name");
                // A missing, unreadable or out-of-range size, one not strictly between 0 and 1000,
                // becomes 12; bold and italic are set only by the text true.
                double size = 12;
                a.getDoubleAttribute("size", size);
                int32_t style = kNormalFace;
                bool flag = false;
                if (a.getBooleanAttribute("bold", flag) && flag)
                    style |= kBoldFace;
                if (a.getBooleanAttribute("italic", flag) && flag)
                    style |= kItalicFace;
                fonts.emplace(*fontName,
                              std::make_unique<CFontDesc>(family != nullptr ? family->c_str() : "",
                                                          size > 0 && size < 1000 ? size : 12, style));
            }
        }
    }
}

CBitmap* UIDescription::getBitmap(UTF8StringPtr name) const
{
    if (name == nullptr)
        return nullptr;
    // Misses are cached as well as hits, so a missing name is logged once per parse; each cached
    // bitmap is released by the destructor or the next parseText.
    auto cached = bitmaps.find(name);
    if (cached != bitmaps.end())
        return cached->second;
    auto entry = bitmapEntries.find(name);
    CBitmap* bitmap = nullptr;
    if (entry == bitmapEntries.end())
        zarn::toolkit::logRefusal(std::string("no bitmap named ") + name + " in " + fileName);
    else if (entry->second.ninePart)
        bitmap =
            new CNinePartTiledBitmap(CResourceDescription(entry->second.path.c_str()), entry->second.offsets);
    else
        bitmap = new CBitmap(CResourceDescription(entry->second.path.c_str()));
    bitmaps.emplace(name, bitmap);
    return bitmap;
}

CFontRef UIDescription::getFont(UTF8StringPtr name) const
{
    if (name == nullptr)
        return nullptr;
    static const struct
    {
        const char* name;
        const CFontRef* font;
    } standard[] = {{"~ SystemFont", &kSystemFont},
                    {"~ NormalFontVeryBig", &kNormalFontVeryBig},
                    {"~ NormalFontBig", &kNormalFontBig},
                    {"~ NormalFont", &kNormalFont},
                    {"~ NormalFontSmall", &kNormalFontSmall},
                    {"~ NormalFontSmaller", &kNormalFontSmaller},
                    {"~ NormalFontVerySmall", &kNormalFontVerySmall},
                    {"~ SymbolFont", &kSymbolFont}};
    // The standard names return the predefined fonts; other names come from the fonts section,
    // whose descriptors the map owns.
    for (const auto& entry : standard)
        if (std::string(name) == entry.name)
            return *entry.font;
    auto it = fonts.find(name);
    return it != fonts.end() ? it->second.get() : nullptr;
}

bool UIDescription::getColor(UTF8StringPtr name, CColor& color) const
{
    if (name == nullptr)
        return false;
    auto it = colors.find(name);
    if (it != colors.end())
    {
        color = it->second;
        return true;
    }
    // A name missing from the colors section is tried as color text itself, so "#FF0000" works
    // without an entry.
    return zarn::toolkit::parseColorText(name, color);
}

int32_t UIDescription::getTagForName(UTF8StringPtr name) const
{
    if (name == nullptr)
        return -1;
    auto it = tags.find(name);
    // An unknown name gives -1, and the controller in charge of the node being built may replace
    // the tag either way.
    const int32_t tag = it != tags.end() ? it->second : -1;
    if (IController* controller = getController())
        return controller->getTagForName(name, tag);
    return tag;
}

CControlListener* UIDescription::getControlListener(UTF8StringPtr name) const
{
    if (IController* controller = getController())
        return controller->getControlListener(name);
    return nullptr;
}

IController* UIDescription::getController() const
{
    // Outside createView the stack is empty and this is null.
    return controllerStack.empty() ? nullptr : controllerStack.back();
}

const UIAttributes* UIDescription::getViewAttributes(UTF8StringPtr templateName) const
{
    if (templateName == nullptr)
        return nullptr;
    auto it = templates.find(templateName);
    return it != templates.end() ? &it->second->attributes : nullptr;
}

std::vector<std::string> UIDescription::getTemplateNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : templates)
        names.push_back(entry.first);
    return names;
}

CView* UIDescription::createView(UTF8StringPtr templateName, IController* controller) const
{
    if (templateName == nullptr || root == nullptr)
        return nullptr;
    auto it = templates.find(templateName);
    if (it == templates.end())
    {
        zarn::toolkit::logRefusal(std::string("no template named ") + templateName + " in " + fileName);
        return nullptr;
    }
    // A template that is already being placed would place itself again without end, so it is
    // refused, as is nesting beyond kMaxDepth.
    for (const std::string& active : templateStack)
        if (active == templateName)
        {
            zarn::toolkit::logRefusal(std::string("template ") + templateName + " places itself");
            return nullptr;
        }
    if (templateStack.size() >= static_cast<size_t>(kMaxDepth))
    {
        zarn::toolkit::logRefusal("templates nested too deeply");
        return nullptr;
    }
    // Both stacks are popped in reverse order after the build, so nested createView calls leave
    // them as they found them.
    templateStack.push_back(templateName);
    controllerStack.push_back(controller);
    CView* view = buildNode(it->second->attributes, it->second->children, 0);
    controllerStack.pop_back();
    templateStack.pop_back();
    return view;
}

CView* UIDescription::buildChild(const Node& node, int depth) const
{
    if (node.name != "view")
        return nullptr;
    const std::string* placed = node.attributes.getAttributeValue("template");
    if (placed == nullptr)
        return buildNode(node.attributes, node.children, depth);

    // A placed template: its attributes overlaid by the placing node's, and its children.
    auto it = templates.find(*placed);
    if (it == templates.end())
    {
        zarn::toolkit::logRefusal("no template named " + *placed + " in " + fileName);
        return nullptr;
    }
    for (const std::string& active : templateStack)
        if (active == *placed)
        {
            zarn::toolkit::logRefusal("template " + *placed + " places itself");
            return nullptr;
        }
    // The placing node's attributes override the template's, except template and name, so the
    // template is not placed again and keeps its own name; the placing node's own children are not
    // built.
    UIAttributes merged = it->second->attributes;
    for (const auto& entry : node.attributes.all())
        if (entry.first != "template" && entry.first != "name")
            merged.setAttribute(entry.first, entry.second);
    templateStack.push_back(*placed);
    CView* view = buildNode(merged, it->second->children, depth);
    templateStack.pop_back();
    return view;
}

CView* UIDescription::buildNode(const UIAttributes& attributes,
                                const std::vector<std::unique_ptr<Node>>& children, int depth) const
{
    // depth counts view levels and templateStack counts placed templates; either one beyond
    // kMaxDepth refuses the node and its whole subtree.
    if (depth > kMaxDepth || templateStack.size() > static_cast<size_t>(kMaxDepth))
    {
        zarn::toolkit::logRefusal("views nested too deeply in " + fileName);
        return nullptr;
    }
    std::string reason;
    if (!validateAttributes(attributes, reason))
    {
        zarn::toolkit::logRefusal("view refused in " + fileName + ": " + reason);
        return nullptr;
    }
    const std::string* classText = attributes.getAttributeValue("class");
    // A missing or empty class means a plain CViewContainer.
    const std::string className = classText != nullptr && !classText->empty() ? *classText : "CViewContainer";
    const ViewCreator* creator = findViewCreator(className);
    if (creator == nullptr)
    {
        zarn::toolkit::logRefusal("unknown view class " + className + " in " + fileName);
        return nullptr;
    }

    // 1. A sub-controller is in charge of this node and everything inside it.
    IController* parentController = getController();
    // Only the parent controller is asked for a sub-controller; when there is none, or it returns
    // null, the node keeps the parent's controller, which may itself be null.
    IController* subController = nullptr;
    if (const std::string* subName = attributes.getAttributeValue("sub-controller"))
        if (parentController != nullptr)
            subController = parentController->createSubController(subName->c_str(), this);
    IController* controller = subController != nullptr ? subController : parentController;
    controllerStack.push_back(controller);

    // 2. The controller's own view, else the class's.
    CView* view = controller != nullptr ? controller->createView(attributes, this) : nullptr;
    // A view that the controller made itself gets the class attributes only when the node names a
    // class.
    const bool custom = view != nullptr;
    if (view == nullptr && creator->create != nullptr)
        view = creator->create(attributes, this);
    if (view == nullptr)
    {
        // The controller pushed above is popped and the sub-controller released, since no view
        // will own it.
        controllerStack.pop_back();
        zarn::toolkit::releaseController(subController);
        zarn::toolkit::logRefusal("no view made for class " + className + " in " + fileName);
        return nullptr;
    }

    // 3. Attributes, base class first; the first creator that does not fit ends the step.
    if (!custom || classText != nullptr)
        for (const ViewCreator* step : creatorChain(className))
            if (!step->apply(view, attributes, this))
                break;

    // 4. Children.
    if (auto* container = dynamic_cast<CViewContainer*>(view))
        if (dynamic_cast<UIViewSwitchContainer*>(view) == nullptr)
            for (const auto& child : children)
                if (CView* childView = buildChild(*child, depth + 1))
                    container->addView(childView);

    // 5. The controller sees the finished view (and binds it).
    if (controller != nullptr)
    {
        CView* verified = controller->verifyView(view, attributes, this);
        // A controller that returns another view, or null, replaces the built view, and the built
        // view is released with forget.
        if (verified != view)
        {
            view->forget();
            view = verified;
        }
    }
    controllerStack.pop_back();
    // The finished view takes ownership of the sub-controller, which is released instead when the
    // view was dropped.
    if (subController != nullptr)
    {
        if (view != nullptr)
            view->setOwnedController(subController);
        else
            zarn::toolkit::releaseController(subController);
    }
    return view;
}

} // namespace VSTGUI
