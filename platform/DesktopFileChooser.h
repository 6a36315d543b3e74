#pragma once
// The desktop's file dialog: runs zenity, or else kdialog, found on the search path, as a
// child process with an argument vector (never through a shell, so no character of a title
// or folder can be taken as a command) and reads the chosen path from its output.
// Without either program a request is dropped and, when a debug log is given, logged.
//
// UI thread only: choose() blocks until the dialog closes.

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

    bool choose(const FileChooserRequest& request, std::string& path) override;

    // The full path of an executable `name` in the search path, or empty.
    std::string findProgram(const std::string& name) const;

    // The argument vector (program path first) for the chooser program at `program`,
    // whose file name is "zenity" or "kdialog".
    static std::vector<std::string> buildArguments(const std::string& program,
                                                   const FileChooserRequest& request);

private:
    DebugLog* log;
    std::string searchPath;
};

} // namespace zarn
