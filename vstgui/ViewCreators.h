// The class creators the description builds views with: each makes a view of its class and
// applies the attributes that class knows. Internal to the description.
// Threads: UI thread only.
#pragma once

#include "vstgui/UIDescription.h"

#include <string>
#include <vector>

namespace VSTGUI {

struct ViewCreator
{
    const char* name;
    const char* baseName; // null for the root class
    // A new view with default settings; null for classes that are not made directly.
    CView* (*create)(const UIAttributes& attributes, const IUIDescription* description);
    // Applies the class's attributes; false when the view is not of this class.
    bool (*apply)(CView* view, const UIAttributes& attributes, const IUIDescription* description);
};

// Null for an unknown class name.
const ViewCreator* findViewCreator(const std::string& className);
// The creators of a class and its bases, base first.
std::vector<const ViewCreator*> creatorChain(const std::string& className);
// Checks the numeric attributes every creator reads; false (with the reason) for an absurd one.
bool validateAttributes(const UIAttributes& attributes, std::string& reason);

} // namespace VSTGUI
