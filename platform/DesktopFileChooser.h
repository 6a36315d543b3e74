#pragma once
// The desktop's file dialog: runs zenity, or else kdialog, found on the search path, as a
// child process with an argument vector (never through a shell, so no character of a title
// or folder can be taken as a command) and reads the chosen path from its output. Error
// messages run the same program the same way, as plain text (no markup).
// Without either program a request or a message is dropped and, when a debug log is given,
// logged.
//
// The child gets only stdin/stdout/stderr (every other descriptor of the host closed), a
// clear signal mask and default handlers, and the environment without LD_PRELOAD and
// LD_LIBRARY_PATH. start() returns at once and poll() collects the answer without waiting,
// so neither holds up the host's UI thread; choose() waits for its dialog (tests, tools).
// A file dialog still open when the chooser goes away is closed and reaped. One that ends
// without an answer and not as a cancel does (killed by a signal, or an exit status that is
// neither) is told in an error box, with what was not done, and logged.
//
// An error box is no child of the host: it is started through a child that exits at once,
// so the system reaps it when the user closes it, whether or not an editor polls, and the
// chooser never holds its process id (the box stays until the user closes it). That child
// shares the host's memory: a fork's copy of it would stall the host's audio thread. Its
// text is shown in lines of its own, a long one shortened in the middle, in a box of fixed
// width, so the box fits the screen whatever the file name; the log keeps the whole text.
//
// UI thread only.

#include "platform/FileChooser.h"

#include <string>
#include <vector>

namespace zarn {

class DebugLog;

class DesktopFileChooser : public FileChooser
{
public:
    // `searchPath` is a colon-separated folder list; empty uses the PATH environment variable.
    explicit DesktopFileChooser(DebugLog* log = nullptr, std::string searchPath = {});

    ~DesktopFileChooser() override;
    DesktopFileChooser(const DesktopFileChooser&) = delete;
    DesktopFileChooser& operator=(const DesktopFileChooser&) = delete;

    bool choose(const FileChooserRequest& request, std::string& path) override;

    // Starts the dialog's program and returns at once; false when none could be started
    // (logged when no program was found) or one is still open.
    bool start(const FileChooserRequest& request) override;
    // Reads what the dialog wrote so far and checks whether it ended; never waits.
    Answer poll(std::string& path) override;
    bool isOpen() const override { return child > 0; }

    // Returns once the box's program runs (or could not be started: logged).
    void showError(const std::string& title, const std::string& text) override;

    // The full path of an executable `name` in the search path, or empty.
    std::string findProgram(const std::string& name) const;

    // The argument vector (program path first) for the chooser program at `program`,
    // whose file name is "zenity" or "kdialog".
    static std::vector<std::string> buildArguments(const std::string& program,
                                                   const FileChooserRequest& request);
    // The argument vector of an error message box of the program at `program`; `text` as
    // the box shows it.
    static std::vector<std::string> buildErrorArguments(const std::string& program, const std::string& title,
                                                        const std::string& text);

    // The environment a dialog runs with: the host's, without the loader's variables.
    static std::vector<std::string> childEnvironment(char** environment);

private:
    // zenity, else kdialog, else empty.
    std::string findDialogProgram() const;
    Answer finish(bool succeeded, std::string& path);
    // Tells the user that the request's save or load was not done, and why.
    void tellFailure(const std::string& failure);
    void stop();

    DebugLog* log;
    std::string searchPath;
    int child = -1;
    int output = -1;
    std::string collected;
    std::string dialogName; // the file name of the program the open dialog runs
};

} // namespace zarn
