#pragma once
// Choosing a file for the user: the one seam between the plug-in and whatever file dialog the
// desktop offers. The engine asks through this interface only, so tests script the answers
// (ScriptedFileChooser) and the product runs a desktop program (DesktopFileChooser.h).
//
// UI thread only. choose() blocks until the user answers; start() and poll() let a caller
// (the editor's timer) keep the host's UI thread free while a dialog is open. showError()
// tells the user of a failure through the same desktop program and never waits for it.

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace zarn {

enum class FileChooserMode
{
    kOpen, // an existing file
    kSave, // any file name in an existing folder; no extension is added
};

struct FileChooserRequest
{
    FileChooserMode mode = FileChooserMode::kOpen;
    std::string title;
    std::string filterName;    // e.g. "Zarn Patch"
    std::string filterPattern; // e.g. "*.zrn"; the only filter offered
    std::string initialFolder; // empty: the chooser's own default
};

class FileChooser
{
public:
    virtual ~FileChooser() = default;

    // True with the chosen path (UTF-8, as the chooser gave it) when the user chose a file;
    // false when the user cancelled or no chooser could be shown. `path` is untouched then.
    virtual bool choose(const FileChooserRequest& request, std::string& path) = 0;

    enum class Answer
    {
        kWaiting,   // the dialog is open (or nothing was started)
        kChosen,    // `path` holds the chosen file
        kCancelled, // closed without a file (a dialog that broke down tells why itself), or none shown
    };
    // Opens a dialog and returns; false when one is open already. A chooser that cannot
    // wait in the background (the base) answers right here, for the next poll().
    virtual bool start(const FileChooserRequest& request);
    // The answer once the dialog closed; never waits.
    virtual Answer poll(std::string& path);
    virtual bool isOpen() const { return started; }
    // The request of the dialog that is open or closed last.
    const FileChooserRequest& currentRequest() const { return request; }

    // Shows `text` in an error message box titled `title` and returns at once; the box
    // closes when the user dismisses it. A chooser with no way to show one (the base) drops it.
    virtual void showError(const std::string& title, const std::string& text);

protected:
    FileChooserRequest request;

private:
    bool started = false;
    std::optional<std::string> answer;
};

// Answers from a script, in order; records every request that reached it.
class ScriptedFileChooser : public FileChooser
{
public:
    void answerWith(std::string path) { answers.emplace_back(std::move(path)); }
    void answerCancel() { answers.emplace_back(std::nullopt); }

    // Takes the next answer; with none left the request counts as cancelled.
    bool choose(const FileChooserRequest& request, std::string& path) override;
    void showError(const std::string& title, const std::string& text) override;

    std::vector<FileChooserRequest> requests;
    struct Message
    {
        std::string title;
        std::string text;
    };
    std::vector<Message> errors;

private:
    std::deque<std::optional<std::string>> answers;
};

} // namespace zarn
