/*
 * Holds one copy of the editor makers; each setEditorMakers call replaces it.
 */
#include "framework/EditorHooks.h"

namespace zarn {

namespace {

EditorMakers registered;

} // namespace

void setEditorMakers(const EditorMakers& makers)
{
    registered = makers;
}

const EditorMakers& editorMakers()
{
    return registered;
}

} // namespace zarn
