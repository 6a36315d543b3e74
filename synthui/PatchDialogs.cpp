// The patch dialogs the engine's update asks for. The update (audio thread) only records a
// press; the editor's timer runs the dialog here on the UI thread and hands the chosen file to
// the engine's load or save, so audio keeps playing while the user chooses. A save or load
// that fails is told to the user once the dialog has closed, by the chooser's own program.
#include "synthui/SynthEditor.h"

#include "synth/VelmorSynthi.h"

#include <string>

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

// Saves or loads the chosen file; a failure shows its message box, which nothing waits for.
void runPatchFile(CVelmorSynthi& synth, zarn::FileChooser& chooser, zarn::FileChooserMode mode,
                  const std::string& path)
{
    std::string failure;
    if (mode == zarn::FileChooserMode::kSave)
        synth.savePatchFile(path, &failure);
    else
        synth.loadPatchFile(path, &failure);
    if (!failure.empty())
        chooser.showError(patchRequest(mode, nullptr).title, failure);
}

} // namespace

// ---- UI thread, audioLock not held on entry ----

void zarn::CSynthEditor::runRequestedDialogs()
{
    if (patchDialog == nullptr || !patchDialog->isOpen())
    {
        // With nothing requested the poll below only reaps closed message boxes.
        const bool requested = synth.saveDialogRequested.load() || synth.loadDialogRequested.load();
        if (!requested && patchDialog == nullptr)
            return;
        if (patchDialog == nullptr && fileChooserMaker)
            patchDialog = fileChooserMaker(synth.hostLog);
        if (patchDialog == nullptr)
        { // no dialog to show: a press must not fire when a chooser turns up later
            synth.saveDialogRequested.store(false);
            synth.loadDialogRequested.store(false);
            return;
        }
        // Save before load when both were pressed; presses while a dialog is open wait.
        if (synth.saveDialogRequested.exchange(false))
            patchDialog->start(patchRequest(zarn::FileChooserMode::kSave, nullptr));
        else if (synth.loadDialogRequested.exchange(false))
            patchDialog->start(patchRequest(zarn::FileChooserMode::kOpen, nullptr));
    }
    // A desktop dialog answers on a later tick; the host's UI thread never waits for it.
    std::string path;
    if (patchDialog->poll(path) == zarn::FileChooser::Answer::kChosen && !path.empty())
        runPatchFile(synth, *patchDialog, patchDialog->currentRequest().mode, path);
}

void zarn::CSynthEditor::servicePatchRequests(zarn::FileChooser& chooser)
{
    // Presses that arrive while a dialog is open wait for the next timer tick.
    if (synth.saveDialogRequested.exchange(false))
        savePatchDialog(chooser, nullptr);
    if (synth.loadDialogRequested.exchange(false))
        openPatchDialog(chooser, nullptr);
}

void zarn::CSynthEditor::savePatchDialog(zarn::FileChooser& chooser, const char* initialFolder)
{
    std::string path;
    if (chooser.choose(patchRequest(zarn::FileChooserMode::kSave, initialFolder), path) && !path.empty())
        runPatchFile(synth, chooser, zarn::FileChooserMode::kSave, path);
}

void zarn::CSynthEditor::openPatchDialog(zarn::FileChooser& chooser, const char* initialFolder)
{
    std::string path;
    if (chooser.choose(patchRequest(zarn::FileChooserMode::kOpen, initialFolder), path) && !path.empty())
        runPatchFile(synth, chooser, zarn::FileChooserMode::kOpen, path);
}
