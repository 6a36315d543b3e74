// The engine's patch operations: the dialogs the update asks for, and the load and save
// that they run. The update (audio thread) only records a press; the editor's timer runs
// the dialog here on the UI thread, so audio keeps playing while the user chooses.
#include "platform/DebugLog.h"
#include "synth/PatchFile.h"
#include "synth/VelmorSynthi.h"
#include "vstgui/CParamDisplay.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

zarn::FileChooserRequest patchRequest(zarn::FileChooserMode mode, const char* initialFolder)
{
    zarn::FileChooserRequest request;
    request.mode = mode;
    request.title = mode == zarn::FileChooserMode::kSave ? "Save Patch" : "Load Patch";
    request.filterName = "Zarn Patch";
    request.filterPattern = "*.zrn";
    if (initialFolder != nullptr)
        request.initialFolder = initialFolder;
    return request;
}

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

void CVelmorSynthi::runRequestedDialogs()
{
    if (patchDialog == nullptr || !patchDialog->isOpen())
    {
        if (!saveDialogRequested.load() && !loadDialogRequested.load())
            return;
        if (patchDialog == nullptr && fileChooserMaker)
            patchDialog = fileChooserMaker(hostLog);
        if (patchDialog == nullptr)
        { // no dialog to show: a press must not fire when a chooser turns up later
            saveDialogRequested.store(false);
            loadDialogRequested.store(false);
            return;
        }
        // Save before load when both were pressed; presses while a dialog is open wait.
        if (saveDialogRequested.exchange(false))
            patchDialog->start(patchRequest(zarn::FileChooserMode::kSave, nullptr));
        else if (loadDialogRequested.exchange(false))
            patchDialog->start(patchRequest(zarn::FileChooserMode::kOpen, nullptr));
    }
    // A desktop dialog answers on a later tick; the host's UI thread never waits for it.
    std::string path;
    if (patchDialog->poll(path) == zarn::FileChooser::Answer::kChosen && !path.empty())
    {
        if (patchDialog->currentRequest().mode == zarn::FileChooserMode::kSave)
            savePatchFile(path);
        else
            loadPatchFile(path);
    }
}

void CVelmorSynthi::servicePatchRequests(zarn::FileChooser& chooser)
{
    // Presses that arrive while a dialog is open wait for the next timer tick.
    if (saveDialogRequested.exchange(false))
        savePatchDialog(chooser, nullptr);
    if (loadDialogRequested.exchange(false))
        openPatchDialog(chooser, nullptr);
}

void CVelmorSynthi::savePatchDialog(zarn::FileChooser& chooser, const char* initialFolder)
{
    std::string path;
    if (chooser.choose(patchRequest(zarn::FileChooserMode::kSave, initialFolder), path) && !path.empty())
        savePatchFile(path);
}

void CVelmorSynthi::openPatchDialog(zarn::FileChooser& chooser, const char* initialFolder)
{
    std::string path;
    if (chooser.choose(patchRequest(zarn::FileChooserMode::kOpen, initialFolder), path) && !path.empty())
        loadPatchFile(path);
}

bool CVelmorSynthi::savePatchFile(const std::string& path)
{
    // While the label exists a path without a folder does nothing at all.
    if (patchTextLabel != nullptr && zarn::patchfile::nameStart(path) == std::string::npos)
        return false;

    zarn::CSynthControls snapshot;
    {
        std::lock_guard<zarn::AudioLock> hold(audioLock);
        snapshot = static_cast<const zarn::CSynthControls&>(*this);
    }
    if (!zarn::patchfile::writeFileAtomically(zarn::patchfile::savePath(path),
                                              zarn::patchfile::format(snapshot)))
        return false;

    if (patchTextLabel != nullptr)
    {
        std::lock_guard<zarn::AudioLock> hold(audioLock);
        showPatchName(path);
    }
    return true;
}

bool CVelmorSynthi::loadPatchFile(const std::string& path)
{
    if (patchTextLabel != nullptr && zarn::patchfile::nameStart(path) == std::string::npos)
        return false;

    // Parse outside the lock; audio only waits for the copy and one update.
    zarn::CSynthControls parsed;
    int count = 0;
    const char* refusal = nullptr;
    const bool opened = zarn::patchfile::readFile(path, parsed, count, &refusal);
    if (!opened && hostLog != nullptr)
    {
        *hostLog << "Load Patch: " << path.c_str() << " " << (refusal != nullptr ? refusal : "cannot be read")
                 << "; nothing loaded";
        hostLog->endLine();
    }

    // The values before a failure are taken, but the label names only a file that loaded
    // whole: a partial load leaves a sound that is not that file's.
    const bool complete = opened && count == zarn::patchfile::kValueCount;
    std::lock_guard<zarn::AudioLock> hold(audioLock);
    zarn::patchfile::copyValues(parsed, *this, count);
    if (complete && patchTextLabel != nullptr)
        showPatchName(path);
    applyAllControls();
    requestGuiRefresh();
    return complete;
}

// ---- audioLock held ----

void CVelmorSynthi::showPatchName(const std::string& path)
{
    copyLabelText(zarn::patchfile::displayName(path), editorState.patchName, sizeof editorState.patchName);
    publishEditorState();
    // the dialogs that load and save run on the UI thread, which owns the label
    if (patchTextLabel != nullptr)
        patchTextLabel->setText(editorState.patchName);
}
