// The engine's patch operations: the load and save that the editor side's dialogs run.
// The update (audio thread) only records a press; the editor side runs the dialog on the UI
// thread, so audio keeps playing while the user chooses.
#include "platform/DebugLog.h"
#include "synth/PatchFile.h"
#include "synth/VelmorSynthi.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <system_error>

namespace {

// Copies text into a fixed label buffer, cut at a character boundary of its UTF-8.
void copyLabelText(const std::string& text, char* buffer, size_t size)
{
    size_t length = std::min(text.size(), size - 1);
    if (length < text.size())
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

} // namespace

// ---- UI thread, audioLock not held on entry ----

bool CVelmorSynthi::savePatchFile(const std::string& path, std::string* failure)
{
    const bool showsName = editorSide != nullptr && editorSide->showsPatchName();
    // While the editor shows the name a path without a folder does nothing at all.
    if (showsName && zarn::patchfile::nameStart(path) == std::string::npos)
        return false;

    zarn::CSynthControls snapshot;
    {
        std::lock_guard<zarn::AudioLock> hold(audioLock);
        snapshot = static_cast<const zarn::CSynthControls&>(*this);
    }
    const std::string file = zarn::patchfile::savePath(path);
    int error = 0;
    if (!zarn::patchfile::writeFileAtomically(file, zarn::patchfile::format(snapshot), &error))
    {
        const std::string reason = std::generic_category().message(error);
        if (hostLog != nullptr)
        {
            *hostLog << "Save Patch: " << file.c_str() << " cannot be written: " << reason.c_str()
                     << "; the file was not changed";
            hostLog->endLine();
        }
        if (failure != nullptr)
            *failure = "Could not save \"" + file + "\": " + reason + ". The file was not changed.";
        return false;
    }

    if (showsName)
    {
        std::lock_guard<zarn::AudioLock> hold(audioLock);
        showPatchName(path);
    }
    return true;
}

bool CVelmorSynthi::loadPatchFile(const std::string& path, std::string* failure)
{
    const bool showsName = editorSide != nullptr && editorSide->showsPatchName();
    if (showsName && zarn::patchfile::nameStart(path) == std::string::npos)
        return false;

    // Parse outside the lock; audio only waits for the copy and one update.
    zarn::CSynthControls parsed;
    int count = 0;
    const char* refusal = nullptr;
    const bool opened = zarn::patchfile::readFile(path, parsed, count, &refusal);
    if (!opened)
    {
        const char* const reason = refusal != nullptr ? refusal : "cannot be read";
        if (hostLog != nullptr)
        {
            *hostLog << "Load Patch: " << path.c_str() << " " << reason << "; nothing loaded";
            hostLog->endLine();
        }
        if (failure != nullptr)
            *failure = "Could not load \"" + path + "\": the file " + reason + ". Nothing was loaded.";
    }

    // A damaged file changes nothing. A short one (an older build's) gives the values it
    // holds, but the label names only a file that loaded whole.
    const bool complete = opened && count == zarn::patchfile::kValueCount;
    std::lock_guard<zarn::AudioLock> hold(audioLock);
    zarn::patchfile::copyValues(parsed, *this, count);
    if (complete && showsName)
        showPatchName(path);
    applyAllControls();
    // The host's state and values hold the load before a block or an editor tick can.
    announceControlChanges();
    return complete;
}

// ---- audioLock held ----

void CVelmorSynthi::showPatchName(const std::string& path)
{
    copyLabelText(zarn::patchfile::displayName(path), editorState.patchName, sizeof editorState.patchName);
    publishEditorState();
    // the dialogs that load and save run on the UI thread, which owns the editor's views
    if (editorSide != nullptr)
        editorSide->showPatchName(editorState.patchName);
}
