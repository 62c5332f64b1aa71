// The palette window, built in code from the window layer's controls: the preset list with its
// search band, the selected preset's description and preview, the hand-over options and the
// band of buttons, on the dark panes the catalogue's own panels use.
#include "conduit/MainPalette.h"

#include "conduit/KVPaletteModel.h"
#include "platform/Bundle.h"
#include "shared/LumakErrors.h"
#include "shared/LumakStringUtils.h"
#include "ui/Builders.h"
#include "ui/ControlLooks.h"
#include "ui/Modal.h"
#include "ui/Painters.h"

namespace {

constexpr int kErrorWindowNotLoaded = 1016;
// Three lines of the description's small font.
constexpr int kDescriptionHeight = 52;

// One level for all three components, so 255 is white and 32, 47 and 78 are ever lighter greys.
ui::Colour White(int level) { return {level, level, level}; }
const ui::Colour kLineWhite = White(255);

// The texts on the dark panes are white.
ui::Control& AddPaneText(ui::Window& window, ui::ControlKind kind, std::string outlet, const std::string& text,
                         const std::string& look = {})
{
    ui::Control& control = window.Add(kind, std::move(outlet), text, look);
    control.SetTextColour(kLineWhite);
    return control;
}

// The title is shown as it stands by AddPopUp, but serves as a string key in kEditWithFlavours.
// The tag is the number that SelectedTag reads and the palette's messages carry.
struct TaggedItem {
    const char* title;
    int tag;
};

void AddPopUp(ui::Window& window, const char* label, const char* labelText, const char* popUp,
              std::initializer_list<TaggedItem> items)
{
    AddPaneText(window, ui::ControlKind::Label, label, labelText);
    ui::Control& control = window.Add(ui::ControlKind::PopUp, popUp);
    for (const TaggedItem& item : items) {
        control.AddItem(item.title);
        // The item just added is the last one, so its index is the count less one: 0 for the first
        // item, 1 for the second.
        control.SetItemTag(control.ItemCount() - 1, item.tag);
    }
}

// A header: a framed band with the area's title.
void AddHeader(ui::Window& window, const char* outlet, const char* title, bool bottomLine)
{
    ui::Control& header = window.Add(ui::ControlKind::View, outlet);
    header.addPainter(LMWFrameRectPainter::painterWithColor(kLineWhite));
    if (bottomLine)
        header.addPainter(LMWBottomLinePainter::painterWithColor(kLineWhite));
    window.BeginInside(header, true);
    // The title's outlet name comes from the header's: "PresetsHeader" gives "PresetsHeaderTitle".
    AddPaneText(window, ui::ControlKind::Label, std::string(outlet) + "Title", title);
    window.EndInside();
}

// Adds the header first and then the pane below it, since controls are laid out in the order they
// are added. The texts start empty.
void AddDescriptionPane(ui::Window& window)
{
    AddHeader(window, "DescriptionHeader", "Description", true);
    ui::Control& pane = window.Add(ui::ControlKind::View, "DescriptionPane");
    pane.addPainter(LMWFillRectPainter::painterWithColor(White(78)));
    pane.addPainter(LMWLeftLinePainter::painterWithColor(kLineWhite));
    window.BeginInside(pane);
    // A long description wraps within the pane, which keeps its size.
    AddPaneText(window, ui::ControlKind::Label, "DescriptionTextBox", "", ui::kSmallWrappedLabel)
        .SetFixedSize(0, kDescriptionHeight);
    window.Add(ui::ControlKind::View, "PresetPreviewView").SetFixedSize(0, 120);
    AddPaneText(window, ui::ControlKind::Label, "NoPreviewText", "");
    window.EndInside();
}

// Holds the choices for handing the image over. The outlet names are what ConnectActions looks up,
// so a control renamed here must be renamed there too.
void AddOptionsPane(ui::Window& window)
{
    ui::Control& pane = window.Add(ui::ControlKind::View, "OptionsPane");
    pane.addPainter(LMWFillRectPainter::painterWithColor(White(78)));
    pane.addPainter(LMWLeftLinePainter::painterWithColor(kLineWhite));
    pane.addPainter(LMWTopLinePainter::painterWithColor(kLineWhite));
    window.BeginInside(pane);
    AddPaneText(window, ui::ControlKind::RadioButton, "EditOriginalRadioButton", "Edit Original");
    AddPaneText(window, ui::ControlKind::RadioButton, "EditCopyWithAdjRadioButton", "Edit a Copy with Adjustments");
    AddPaneText(window, ui::ControlKind::RadioButton, "EditAsSmartObjectRadioButton", "Edit as Smart Object");
    // Handlers receive the tags 0, 1 and 2, not the positions, so items can be reordered here as
    // long as each keeps its tag.
    AddPopUp(window, "FileFormatLabel", "File Format:", "FileFormatComboBox",
             {{"PSD", 0}, {"TIFF", 1}, {"PSD as Smart Object", 2}});
    AddPopUp(window, "ColorSpaceLabel", "Color Space:", "ColorSpaceComboBox",
             {{"Adobe RGB (1998)", 0}, {"ProPhoto RGB", 1}, {"sRGB", 2}});
    AddPopUp(window, "BitDepthLabel", "Bit Depth:", "BitDepthComboBox",
             {{"8 bits/component", 0}, {"16 bits/component", 1}});
    // Starts without items because they depend on the editors installed; FillEditWithItems adds
    // them once the window exists.
    AddPopUp(window, "EditWithAppLabel", "Edit With:", "EditWithComboBox", {});
    AddPaneText(window, ui::ControlKind::CheckBox, "StackWithOrigCheckBox", "Stack with Original");
    window.EndInside();
}

void AddPresetsArea(ui::Window& window)
{
    AddHeader(window, "PresetsHeader", "Presets", false);
    ui::Control& search = window.Add(ui::ControlKind::View, "SearchView");
    search.addPainter(LMWFillRectPainter::painterWithColor(White(47)));
    search.addPainter(LMWFrameRectPainter::painterWithColor(kLineWhite));
    // The search field goes inside the band, and EndInside must come before the list is added, or
    // the list would land in the band as well.
    window.BeginInside(search, true);
    window.Add(ui::ControlKind::TextField, "SearchField");
    window.EndInside();
    window.Add(ui::ControlKind::List, "PresetList").addPainter(LMWFillRectPainter::painterWithColor(White(78)));
}

void AddButtons(ui::Window& window)
{
    ui::Control& bottom = window.Add(ui::ControlKind::View, "BottomView");
    bottom.addPainter(LMWFillRectPainter::painterWithColor(White(32)));
    bottom.addPainter(LMWTopLinePainter::painterWithColor(kLineWhite));
    window.BeginInside(bottom, true);
    window.Add(ui::ControlKind::Button, "HelpButton", "Help");
    window.Add(ui::ControlKind::Button, "CancelButton", "Cancel");
    window.Add(ui::ControlKind::Button, "OpenButton", "Open");
    window.Add(ui::ControlKind::Button, "ApplyPresetButton", "Apply Preset");
    window.EndInside();
}

// Builds the whole window from the outside in: a master view with the presets column and the
// details column, then the row of buttons. Each BeginInside needs its EndInside, as the calls in
// between add to the innermost open view.
bool BuildMainPalette(ui::Window& window)
{
    window.SetTitle("Kestrovane 2");
    window.SetContentSize(640, 640);
    ui::Control& master = window.Add(ui::ControlKind::View, "PanesMasterView");
    master.addPainter(LMWFillRectPainter::painterWithColor(White(47)));
    window.BeginInside(master, true);
    ui::Control& presets = window.Add(ui::ControlKind::View, "PresetsColumn");
    window.BeginInside(presets);
    AddPresetsArea(window);
    // Closes the presets column, so that the details column becomes its neighbour within the
    // master view and not its child.
    window.EndInside();
    ui::Control& details = window.Add(ui::ControlKind::View, "DetailsColumn");
    window.BeginInside(details);
    AddDescriptionPane(window);
    AddHeader(window, "OptionsHeader", "Options", false);
    AddOptionsPane(window);
    // This closes the details column and the next call the master view, which puts the new row and
    // its buttons outside both.
    window.EndInside();
    window.EndInside();
    window.NewRow();
    AddButtons(window);
    // Names a control by its outlet, so AddButtons has to run first.
    window.SetDefaultButton("ApplyPresetButton");
    return true;
}

// Runs while the program's statics are set up, which puts the builder in place before init asks
// LoadNib for the same kNibName.
const bool kBuilderRegistered = [] {
    ui::RegisterBuilder(MainPalette::kNibName, BuildMainPalette);
    return true;
}();

// The editor flavours offered, newest first, with the keys of their titles.
constexpr TaggedItem kEditWithFlavours[] = {
    {"STR_PHOTOSHOP_CS5", 4}, {"STR_PHOTOSHOP_CS4", 2}, {"STR_PHOTOSHOP_CS3", 1}, {"STR_PHOTOSHOP_CS2", 0}};

// Tags are used because positions in the Edit With list shift with what is installed: with just
// CS4 and CS2 present, position 1 is CS2, whose tag is 0.
long SelectedTag(const ui::Control& popUp) { return popUp.ItemTag(popUp.SelectedIndex()); }

} // namespace

// Gives null, with the failure logged, when the window cannot be loaded, so callers must test the
// result. A null model is accepted and leaves the preset list without a data source.
std::unique_ptr<MainPalette> MainPalette::init(KVPaletteModel* model)
{
    (void)kBuilderRegistered;
    std::unique_ptr<ui::Window> window = ui::LoadNib(kNibName);
    if (!window) {
        LUMAK_LOG_ERROR(kErrorWindowNotLoaded);
        LumakErrors::LogEntry("Could not load MainPalette.nib\n");
        return nullptr;
    }
    return std::unique_ptr<MainPalette>(new MainPalette(std::move(window), model));
}

MainPalette::MainPalette(std::unique_ptr<ui::Window> window, KVPaletteModel* model)
    : window_(std::move(window)), m_pModel(model)
{
    window_->SetLevel(ui::WindowLevel::Status);
    // Needs the window complete: every outlet used from here on is dereferenced without a test, so
    // each name must exist in BuildMainPalette.
    ConnectActions();
    FillPresetList();
    FillEditWithItems();
}

MainPalette::~MainPalette() = default;

void MainPalette::setEventHandler(LumakMessageHandler* handler)
{
    // Null detaches the handler; the enabled flag of the one before it is left as it was.
    m_pEventHandler = handler;
    if (handler)
        handler->enabled = true;
}

int MainPalette::doModal()
{
    window_->MakeKeyAndOrderFront();
    // The code is the one given to stopModal, for example kPaletteCancelledCode from the cancel
    // action. The window is taken off the screen only after the session has ended.
    const int code = ui::runModal(*window_);
    window_->OrderOut();
    return code;
}

void MainPalette::Send(int message, long value)
{
    // The handler is looked up at each send, so one set after ConnectActions has run still gets
    // the messages.
    LumakMessageHandler::Send(m_pEventHandler, message, value);
}

void MainPalette::ConnectActions()
{
    // These two helpers build the actions: sendTag adds the pop-up's selected tag to the message,
    // send passes the message alone. Both capture this, so the palette must stay at its address
    // for as long as the window can call them.
    const auto sendTag = [this](int message) {
        return [this, message](ui::Control& popUp) { Send(message, SelectedTag(popUp)); };
    };
    const auto send = [this](int message) { return [this, message](ui::Control&) { Send(message); }; };
    Outlet("ColorSpaceComboBox")->SetAction(sendTag(kPaletteColorSpaceChanged));
    Outlet("FileFormatComboBox")->SetAction(sendTag(kPaletteFileFormatChanged));
    Outlet("BitDepthComboBox")->SetAction(sendTag(kPaletteBitDepthChanged));
    Outlet("EditWithComboBox")->SetAction(sendTag(kPaletteEditWithAppChanged));
    Outlet("ApplyPresetButton")->SetAction(send(kPaletteApplyPreset));
    Outlet("OpenButton")->SetAction(send(kPaletteOpen));
    Outlet("CancelButton")->SetAction(send(kPaletteCancel));
    Outlet("StackWithOrigCheckBox")->SetAction([this](ui::Control& box) {
        // Exactly 1.0 counts as ticked; any other value of the box is sent as 0.
        Send(kPaletteStackWithOriginalChanged, box.Value() == 1.0 ? 1 : 0);
    });
    Outlet("EditOriginalRadioButton")->SetAction(send(kPaletteEditOriginal));
    Outlet("EditCopyWithAdjRadioButton")->SetAction(send(kPaletteEditCopyWithAdjustments));
    Outlet("EditAsSmartObjectRadioButton")->SetAction(send(kPaletteEditAsSmartObject));
    ui::Control* list = Outlet("PresetList");
    list->SetAction(send(kPalettePresetSelectionChanged));
    // A double click on the list sends the same message as the Apply Preset button.
    list->SetDoubleAction(send(kPaletteApplyPreset));
    // The message carries no text, so the handler has to fetch the field's contents itself.
    Outlet("SearchField")->SetEditObserver(send(kPaletteSearchTextChanged));
    Outlet("HelpButton")->SetAction(send(kPaletteHelp));
    // The close box and Escape, and a session nobody can answer, end the palette like Cancel
    // whether or not a handler listens.
    window_->SetCancelAction([] { ui::stopModal(kPaletteCancelledCode); });
    window_->SetUnattendedAction([] { ui::stopModal(kPaletteCancelledCode); });
}

// Puts the list under a wrapper in a fixed order: the wrapper gets its control, then its data,
// then its rows. Selecting the first item comes last, when there are rows to select.
void MainPalette::FillPresetList()
{
    presetListWrapper_ = std::make_unique<KVAutoSizeHierListViewWrapper>();
    presetListWrapper_->Init(Outlet("PresetList"));
    // Without a model the remaining steps still run, on a wrapper that was given no data source.
    if (m_pModel)
        presetListWrapper_->SetDataSource(m_pModel->NewPresetDataSource());
    presetListWrapper_->Fill();
    presetListWrapper_->ReloadData();
    presetListWrapper_->SelectedItem(0);
}

// Offers just the editors found on this machine, in the order of kEditWithFlavours, so the newest
// one present comes first. With none present the pop-up stays empty.
void MainPalette::FillEditWithItems()
{
    ui::Control* popUp = Outlet("EditWithComboBox");
    // Clearing first keeps a repeated call from listing an editor twice.
    popUp->RemoveAllItems();
    const plat::Bundle* bundle = plat::Bundle::Main().get();
    for (const TaggedItem& flavour : kEditWithFlavours) {
        if (!KVPaletteModel::PhotoshopFlavorExists(flavour.tag))
            continue;
        popUp->AddItem(LumakStringUtils::GetUTF8Ex(flavour.title, bundle));
        // The tag is the flavour number that PhotoshopFlavorExists was asked about, so a choice
        // made here names the same editor to the handler.
        popUp->SetItemTag(popUp->ItemCount() - 1, flavour.tag);
    }
}
