#pragma once
// The main dialog's controller as the launch sequence drives it. The dialog supplies the
// implementation through KVDialogServices; the launch creates one per run and deletes it.

class KVMainDialogModel;

// While the launch holds a controller, KVLaunchProgress::m_controller names it, so that hiding the
// launch progress brings the dialog's window to the front.
class KVDialogControllerSeam {
public:
    virtual ~KVDialogControllerSeam() = default;

    // Binds the model to the controller and its views; takes no ownership.
    virtual void SetModel(KVMainDialogModel* model) = 0;
    // Creates the dialog's window and wires its controls: 0, else a code already logged.
    virtual int Init() = 0;
    // The interactive run: 1 when the user applied, 2 when the first render failed, the code of
    // Apply's failed render or write-back (see KVDialogApplyFailed), else cancelled. Loads the
    // persistent values first while LoadsPersistentValues().
    virtual int Run() = 0;
    // Playback without a modal loop: 0 when the apply step succeeded, the code of its failed
    // render or write-back, else -128.
    virtual int RunAutoPilot() = 0;
    // Brings the dialog's window to the front, when it has one.
    virtual void BringToFront() = 0;

    // Cleared by the launch when a handed-over preset was loaded before Run.
    bool LoadsPersistentValues() const { return m_loadPersistentValues; }
    void SetLoadsPersistentValues(bool load) { m_loadPersistentValues = load; }

private:
    bool m_loadPersistentValues = true;
};
