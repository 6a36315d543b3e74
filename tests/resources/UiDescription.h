#pragma once
// The shipped GUI description read with expat into a plain tree, and the view tree that
// "Editor" makes when every placed template and every view-switch page is expanded once.

#include <map>
#include <string>
#include <vector>

namespace zarn::testing {

struct XmlNode
{
    std::string name;
    std::map<std::string, std::string> attributes;
    std::vector<XmlNode> children;

    const std::string* attribute(const std::string& key) const
    {
        auto found = attributes.find(key);
        return found == attributes.end() ? nullptr : &found->second;
    }
    std::string get(const std::string& key) const
    {
        const std::string* value = attribute(key);
        return value ? *value : std::string();
    }
};

// Parses a whole file; fails the calling test (and returns an empty root) on an error.
XmlNode parseXmlFile(const std::string& path);

struct Point
{
    int x = 0;
    int y = 0;
};
Point parsePoint(const std::string& text);

// A view of the reachable tree with its rectangle in editor coordinates and the template
// (or page) it was written in.
struct PlacedView
{
    const XmlNode* node = nullptr;
    std::string inTemplate;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // For views inside a view-switch page: the switch's control tag and the page's item.
    std::string switchTag;
    int switchItem = -1;
};

class UiDescription
{
public:
    explicit UiDescription(const std::string& path);

    const XmlNode& root() const { return rootNode; }
    const XmlNode* findTemplate(const std::string& name) const;
    std::vector<const XmlNode*> templates() const;
    std::vector<const XmlNode*> section(const std::string& name) const;
    // Every view reachable from "Editor", each page of every view switch expanded once.
    const std::vector<PlacedView>& reachableViews() const { return placed; }
    // Names of the templates reached from "Editor", "Editor" included.
    const std::vector<std::string>& reachedTemplates() const { return reached; }

private:
    void expand(const XmlNode& container, const std::string& templateName, int originX, int originY,
                const std::string& switchTag, int switchItem);

    XmlNode rootNode;
    std::vector<PlacedView> placed;
    std::vector<std::string> reached;
};

} // namespace zarn::testing
