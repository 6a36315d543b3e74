#include "platform/FileChooser.h"

namespace zarn {

bool ScriptedFileChooser::choose(const FileChooserRequest& request, std::string& path)
{
    requests.push_back(request);
    if (answers.empty())
        return false;
    std::optional<std::string> answer = std::move(answers.front());
    answers.pop_front();
    if (!answer)
        return false;
    path = std::move(*answer);
    return true;
}

} // namespace zarn
