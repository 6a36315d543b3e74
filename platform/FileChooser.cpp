/*
 * Gives the base chooser the start/poll shape of a background dialog: it answers at once through
 * choose() and keeps the answer until the next poll(). The scripted chooser answers from its queue
 * in order and records each request and error.
 */
#include "platform/FileChooser.h"

namespace zarn {

bool FileChooser::start(const FileChooserRequest& newRequest)
{
    if (isOpen())
        return false;
    request = newRequest;
    std::string path;
    // The answer is taken here, before start() returns, and kept for poll().
    answer = choose(request, path) ? std::optional<std::string>(std::move(path)) : std::nullopt;
    started = true;
    return true;
}

FileChooser::Answer FileChooser::poll(std::string& path)
{
    if (!started)
        return Answer::kWaiting;
    // Cleared first, so a second poll() reports kWaiting and isOpen() turns false.
    started = false;
    if (!answer)
        return Answer::kCancelled;
    path = std::move(*answer);
    answer.reset();
    return Answer::kChosen;
}

void FileChooser::showError(const std::string&, const std::string&) {}

void ScriptedFileChooser::showError(const std::string& title, const std::string& text)
{
    errors.push_back({title, text});
}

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
