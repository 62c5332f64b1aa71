#pragma once
// What every action of the main dialog's window sends: the actions by name with their message
// and how the value is formed, which control sends which action, and which menu command ID
// leads to which action. Data only; KV2MainDialogMac performs them.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// How an action forms its message's value.
enum class KV2ActionValue {
    Zero,          // 0
    Constant,      // the action's constant
    SenderValue,   // the integer value of the control that sent the action
    SenderIndex,   // the selected item of the sender
    SenderOn,      // 1 when the sender's state is not 0, else 0
    OutletValue,   // the integer value of the named outlet
    OutletIndex,   // the selected item of the named outlet
    OutletStateOn, // 1 when the named outlet's state is 1, else 0
    LimitedTwin,   // the named field's value limited to 0..100, sent only when it differs from the
                   // twin slider's; the field shows the limited value in every case
    SelectedRow,   // the selected row of the named outlet, extra = the clicked column
};

// What an action does besides sending its message.
enum class KV2ActionKind {
    Message,            // sends its message
    Apply,              // message 0; ends the dialog with its answer
    Cancel,             // message 1; ends the dialog when the answer is 1
    PanZoomDoubleClick, // 79 for the pan cell, 77 for the zoom cell, nothing for the others
    BlurVersion,        // the motion title follows the index before the message
    SavePreset,         // expands the options pane first, without message 129
    Opacity,            // message 8 with the percent of the index (constant; 0 = the menu item index)
    Grid,               // message 10 with the state (constant; 0 = the menu item index)
    Pane,               // pane toggle (constant; 0 = the menu item index): message 129, then the toggle
    Edit,               // a standard edit command to the focused text field (constant = ui::EditCommand)
    Unperformed,        // nothing in the window performs it
};

struct KV2Action {
    std::string_view name;
    KV2ActionKind kind;
    int message;
    KV2ActionValue value;
    long constant = 0;
    const char* outlet = nullptr;
    const char* twin = nullptr;
};

// A control's action and double action.
struct KV2ControlBinding {
    const char* outlet;
    std::string_view action;
    std::string_view doubleAction = {};
};

// What a command ID leads to, and the state that must allow it.
// HostPreferences: only in the build that answers the host's Preferences command.
enum class KV2CommandGate { None, UndoEnabled, ApplyEnabled, HostPreferences };
struct KV2Command {
    uint32_t commandID;
    std::string_view action;
    KV2CommandGate gate = KV2CommandGate::None;
};

namespace KV2MainDialogActions {

std::span<const KV2Action> Actions();
std::span<const KV2ControlBinding> ControlBindings();
std::span<const KV2Command> Commands();

const KV2Action* Find(std::string_view name);
const KV2Command* FindCommand(uint32_t commandID);
// The percent of a focus-bug opacity index: 1 to 5 give 100, 80, 60, 40, 20; any other 100.
int OpacityPercent(int index);
// A field's value limited to 0..100 as the twin fields take it.
int LimitedTwinValue(long value);

} // namespace KV2MainDialogActions
