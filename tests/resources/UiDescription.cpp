/*
 * Reads a GUI description with expat into a tree of XmlNode, then walks that tree from the
 * "Editor" template to list each view it reaches, with a rectangle in editor coordinates. The
 * expat callbacks build the tree through a stack of open elements, and parseXmlFile returns its
 * root. The UiDescription constructor then calls expand, which recurses into any view that names a
 * template. For a template that lists template-names, it recurses into each page in turn and
 * passes along the page's index. Templates are looked up only among the root's direct children.
 */
#include "tests/resources/UiDescription.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zarn::testing {

namespace {

// The back of open is the element whose end tag has not yet come, and the next start tag becomes
// its child.
struct ParseState
{
    XmlNode root;
    std::vector<XmlNode*> open;
};

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto* state = static_cast<ParseState*>(data);
    XmlNode node;
    node.name = name;
    for (int i = 0; attributes[i] != nullptr; i += 2)
        node.attributes[attributes[i]] = attributes[i + 1];
    // An empty stack means this is the document element, so it becomes the root instead of a
    // child.
    if (state->open.empty())
    {
        state->root = std::move(node);
        state->open.push_back(&state->root);
        return;
    }
    XmlNode* parent = state->open.back();
    parent->children.push_back(std::move(node));
    // This pointer into the parent's children stays valid: the parent gets no further child until
    // this element's end tag has popped it.
    state->open.push_back(&parent->children.back());
}

void XMLCALL onEnd(void* data, const XML_Char*)
{
    static_cast<ParseState*>(data)->open.pop_back();
}

} // namespace

XmlNode parseXmlFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << path;
    std::stringstream text;
    text << file.rdbuf();
    const std::string content = text.str();

    ParseState state;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, onStart, onEnd);
    const bool ok = XML_Parse(parser, content.data(), static_cast<int>(content.size()), 1) == XML_STATUS_OK;
    EXPECT_TRUE(ok) << path << ": " << XML_ErrorString(XML_GetErrorCode(parser)) << " at line "
                    << XML_GetCurrentLineNumber(parser);
    XML_ParserFree(parser);
    // On a parse error the root is empty, so the constructor finds no "Editor" template and both
    // of its lists stay empty.
    return ok ? std::move(state.root) : XmlNode{};
}

// Parses "x,y" with atoi, so "12, 30" gives (12, 30) and a part that is not a number gives 0; text
// with no comma gives (0, 0).
Point parsePoint(const std::string& text)
{
    Point point;
    const size_t comma = text.find(',');
    if (comma == std::string::npos)
        return point;
    point.x = std::atoi(text.substr(0, comma).c_str());
    point.y = std::atoi(text.substr(comma + 1).c_str());
    return point;
}

UiDescription::UiDescription(const std::string& path) : rootNode(parseXmlFile(path))
{
    const XmlNode* editor = findTemplate("Editor");
    if (editor != nullptr)
    {
        reached.push_back("Editor");
        expand(*editor, "Editor", 0, 0, "", -1);
    }
}

// Only top-level templates are searched, and the first one with the name wins.
const XmlNode* UiDescription::findTemplate(const std::string& name) const
{
    for (const XmlNode& child : rootNode.children)
        if (child.name == "template" && child.get("name") == name)
            return &child;
    return nullptr;
}

std::vector<const XmlNode*> UiDescription::templates() const
{
    std::vector<const XmlNode*> result;
    for (const XmlNode& child : rootNode.children)
        if (child.name == "template")
            result.push_back(&child);
    return result;
}

// Collects the entries of every top-level element with this name, in document order.
std::vector<const XmlNode*> UiDescription::section(const std::string& name) const
{
    std::vector<const XmlNode*> result;
    for (const XmlNode& child : rootNode.children)
        if (child.name == name)
            for (const XmlNode& entry : child.children)
                result.push_back(&entry);
    return result;
}

// A view is recorded before its template is expanded, so a placement comes before its contents.
// Origins add up as the walk goes down: a view at (10, 20) in a template placed at (100, 50) ends
// at (110, 70). A template that is placed more than once is expanded, and listed in reached, once
// for each placement.
void UiDescription::expand(const XmlNode& container, const std::string& templateName, int originX,
                           int originY, const std::string& switchTag, int switchItem)
{
    for (const XmlNode& view : container.children)
    {
        const Point origin = parsePoint(view.get("origin"));
        const Point size = parsePoint(view.get("size"));
        placed.push_back({&view, templateName, originX + origin.x, originY + origin.y, size.x, size.y,
                          switchTag, switchItem});
        const std::string* placedName = view.attribute("template");
        if (placedName == nullptr)
            continue;
        const XmlNode* placedTemplate = findTemplate(*placedName);
        if (placedTemplate == nullptr)
            continue;
        reached.push_back(*placedName);
        const std::string* pages = placedTemplate->attribute("template-names");
        if (pages == nullptr)
        {
            expand(*placedTemplate, *placedName, originX + origin.x, originY + origin.y, switchTag,
                   switchItem);
            continue;
        }
        std::stringstream list(*pages);
        std::string page;
        // item also counts names that have no template, so each page keeps its position in
        // template-names.
        int item = 0;
        while (std::getline(list, page, ','))
        {
            if (const XmlNode* pageTemplate = findTemplate(page))
            {
                reached.push_back(page);
                expand(*pageTemplate, page, originX + origin.x, originY + origin.y,
                       placedTemplate->get("template-switch-control"), item);
            }
            ++item;
        }
    }
}

} // namespace zarn::testing
