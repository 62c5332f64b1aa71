// The preset window of the edit session, built in code from the window layer's controls: the
// search band, the preset list on the hierarchical list's wrapper, the selected preset's
// description and preview, and the band of buttons.
#include "apertureedit/LKVApertureEdit.h"

#include <cstdio>

#include "conduit/LKVPresetDataSource.h"
#include "conduit/LKVPresetModel.h"
#include "dialog/LumakNativeControls.h"
#include "platform/OpenWithDefaultApp.h"
#include "platform/SpecialFolders.h"
#include "shared/LumakPreferences.h"
#include "ui/Builders.h"
#include "ui/ControlLooks.h"
#include "ui/Modal.h"
#include "ui/Painters.h"
#include "ui/Window.h"

namespace {

// The same name registers the builder and loads the window.
constexpr char kNibName[] = "LKVApertureEdit";
constexpr char kWindowPositionKey[] = "Window Position";

constexpr size_t kDescriptionCapacity = 255;
// Room for the longest description shown, wrapped in the description's small font.
constexpr int kDescriptionHeight = 96;

// The localised format with its one "%@" replaced by the value.
std::string Substituted(std::string format, const std::string& value)
{
    // Only the first "%@" is replaced and the inserted value is not searched again, so percent
    // signs in a preset's own text stay as they are. "Author: %@\n" with "Studio" gives "Author:
    // Studio\n"; a format without the mark comes back unchanged.
    if (const size_t at = format.find("%@"); at != std::string::npos)
        format.replace(at, 2, value);
    return format;
}

ui::Colour White(int level) { return {level, level, level}; }

// The control names given here are the ones the rest of the file passes to Outlet, whose results
// are used without a null test. Rename a control in both places. Each BeginInside needs its
// EndInside, or later controls would land in the wrong view.
bool BuildControls(ui::Window& window)
{
    window.SetTitle("Kestrovane");
    window.SetContentSize(420, 560);
    ui::Control& search = window.Add(ui::ControlKind::View, "searchView");
    search.addPainter(LMWFillRectPainter::painterWithColor(White(78)));
    search.addPainter(LMWFrameRectPainter::painterWithColor(White(142)));
    window.BeginInside(search, true);
    window.Add(ui::ControlKind::TextField, "searchField");
    window.EndInside();
    window.NewRow();
    window.Add(ui::ControlKind::List, "presetList").addPainter(LMWFillRectPainter::painterWithColor(White(78)));
    window.NewRow();
    // The description wraps within the window, which keeps its size.
    window.Add(ui::ControlKind::Label, "descriptionField", "", ui::kSmallWrappedLabel).SetFixedSize(0, kDescriptionHeight);
    window.NewRow();
    // Room for the preview a preset carries (at most 256 pixels a side), shown at half size.
    window.Add(ui::ControlKind::View, "presetImageView").SetFixedSize(128, 128);
    window.Add(ui::ControlKind::Label, "noPreviewTextView", "No Preview");
    window.NewRow();
    ui::Control& buttons = window.Add(ui::ControlKind::View, "buttonsEnclosingView");
    buttons.addPainter(LMWFillRectPainter::painterWithColor(White(32)));
    window.BeginInside(buttons, true);
    window.Add(ui::ControlKind::Button, "helpButton", "Help");
    window.Add(ui::ControlKind::Button, "cancelButton", "Cancel");
    window.Add(ui::ControlKind::Button, "openButton", "Open");
    window.Add(ui::ControlKind::Button, "applyPresetButton", "Apply");
    window.EndInside();
    window.SetDefaultButton("applyPresetButton");
    return true;
}

// Writes the four numbers in the order ParseFrame reads them, such as "100 200 420 560".
std::string FrameText(const ui::RectF& frame)
{
    char text[128];
    std::snprintf(text, sizeof text, "%g %g %g %g", frame.x, frame.y, frame.width, frame.height);
    return text;
}

std::optional<ui::RectF> ParseFrame(const std::string& text)
{
    ui::RectF frame{};
    // All four numbers must be present and the size positive; otherwise the caller keeps the frame
    // it has.
    if (std::sscanf(text.c_str(), "%lf %lf %lf %lf", &frame.x, &frame.y, &frame.width, &frame.height) != 4 ||
        frame.width <= 0 || frame.height <= 0)
        return std::nullopt;
    return frame;
}

// True if the rectangles overlap at all; touching edges do not count. On a screen from 0 to 1440,
// a frame starting at x 1439 passes and one at 1440 does not.
bool OnScreen(const ui::RectF& frame)
{
    const ui::RectF screen = ui::Window::ScreenRect();
    return frame.x < screen.x + screen.width && frame.x + frame.width > screen.x &&
           frame.y < screen.y + screen.height && frame.y + frame.height > screen.y;
}

} // namespace

// Builds the window on first use. It needs the model from beginEditSession and gives null before
// that.
ui::Window* LKVApertureEdit::editWindow()
{
    if (!presetsWindow_ && presetModel_)
        BuildPresetWindow();
    return presetsWindow_.get();
}

void LKVApertureEdit::BuildPresetWindow()
{
    // The builder must be registered before LoadNib looks it up by name.
    ui::RegisterBuilder(kNibName, BuildControls);
    presetsWindow_ = ui::LoadNib(kNibName);
    if (!presetsWindow_)
        return;
    ui::Window& window = *presetsWindow_;
    window.SetTitle(Localized("Kestrovane"));
    // Closing the window and running unattended both take the cancel path, so the session still
    // gets its end.
    window.SetCancelAction([this] { onCancelButton(); });
    window.SetUnattendedAction([this] { onCancelButton(); });
    window.SetBecameMainAction([this] { windowDidBecomeKey(); });
    ui::Control* list = window.Outlet("presetList");
    list->SetAction([this](ui::Control&) { updateForPresetSelection(); });
    list->SetSelectionObserver([this](ui::Control&) { updateForPresetSelection(); });
    // A double click applies only on a preset; on other rows, such as a category, it does nothing.
    list->SetDoubleAction([this](ui::Control&) {
        if (presetListWrapper_ && LKVPresetModel::ItemIsPreset(presetListWrapper_->SelectedItem()))
            onApplyPresetButton();
    });
    window.Outlet("searchField")->SetEditObserver([this](ui::Control&) { onSearchStringChanged(); });
    window.Outlet("applyPresetButton")->SetAction([this](ui::Control&) { onApplyPresetButton(); });
    window.Outlet("openButton")->SetAction([this](ui::Control&) { onOpenButton(); });
    window.Outlet("cancelButton")->SetAction([this](ui::Control&) { onCancelButton(); });
    window.Outlet("helpButton")->SetAction([this](ui::Control&) { onHelpButton(); });

    presetListWrapper_ = std::make_unique<KVAutoSizeHierListViewWrapper>();
    presetListWrapper_->Init(list);
    // The data source must be in place before the reload, and the reload must come before a row is
    // selected.
    presetListWrapper_->SetDataSource(std::make_unique<LKVPresetDataSource>(presetModel_->Categories()));
    presetListWrapper_->ReloadData();
    presetListWrapper_->SelectedItem(0);
    // Called directly so that the buttons and description match the list before the user's first
    // action.
    updateForPresetSelection();
}

void LKVApertureEdit::updateForPresetSelection()
{
    if (!presetsWindow_ || !presetListWrapper_)
        return;
    ui::Window& window = *presetsWindow_;
    const plat::Plist item = presetListWrapper_->SelectedItem();
    const bool isPreset = !item.isNull() && LKVPresetModel::ItemIsPreset(item);
    window.Outlet("applyPresetButton")->SetEnabled(isPreset);
    ui::Control* image = window.Outlet("presetImageView");
    ui::Control* noPreview = window.Outlet("noPreviewTextView");
    // Cleared first, so the previous preset's picture cannot remain when the new item has none.
    image->SetImage({});
    if (!isPreset) {
        // Forgetting the path makes a later apply end as cancelled and lets Open run without a
        // preset. Only the Apply button is disabled for such items.
        selectedPreset_.reset();
        window.Outlet("descriptionField")->SetText(Localized("Select a preset to see its description"));
        image->SetHidden(true);
        noPreview->SetHidden(true);
        return;
    }
    selectedPreset_ = LKVPresetModel::GetPresetPath(item);
    std::string text;
    if (const std::string author = LKVPresetModel::GetPresetAuthor(item); !author.empty())
        text += Substituted(Localized("Author: %@\n"), author);
    if (const std::string description = LKVPresetModel::GetPresetDescription(item); !description.empty())
        text += Substituted(Localized("Description: %@"), description);
    // The limit covers author and description together: an author line of 20 bytes leaves 235 for
    // the description.
    window.Outlet("descriptionField")->SetText(text.substr(0, kDescriptionCapacity));
    const plat::RasterImage picture = LumakNativeImageView::DecodedImage(LKVPresetModel::GetPresetPreviewImageData(item));
    // Empty samples mean there is no usable picture, so exactly one of the image and the "No
    // Preview" text is visible.
    image->SetHidden(picture.samples.empty());
    noPreview->SetHidden(!picture.samples.empty());
    image->SetImage(picture);
}

void LKVApertureEdit::onSearchStringChanged()
{
    if (!presetsWindow_ || !presetListWrapper_)
        return;
    const std::string text = presetsWindow_->Outlet("searchField")->Text();
    // An empty field ends the search and brings the full list back.
    if (text.empty()) {
        presetModel_->ClearSearch();
        presetListWrapper_->ReloadData();
        return;
    }
    presetModel_->PerformSearch(text.c_str());
    presetListWrapper_->ShowSearchResults();
    // The results replace the rows, so the selected preset and the controls are brought in line
    // with the new selection.
    updateForPresetSelection();
}

void LKVApertureEdit::onHelpButton()
{
    std::string share;
    if (!plat::FindFolder(plat::FolderDomain::Local, plat::kApplicationSupportFolder, share))
        return;
    // The sheet serves only as a notice here; its answer is ignored and the session goes on.
    if (!plat::OpenFile(share + "/" + Localized("Lumak Works/Kestrovane/Help/default.htm")))
        ConfirmWithSheet(Localized("The User Guide could not be found."));
    if (presetsWindow_)
        presetsWindow_->MakeKeyAndOrderFront();
}

void LKVApertureEdit::windowDidBecomeKey()
{
    if (windowPositionSet_ || !presetsWindow_)
        return;
    // Taken before the saved frame is applied, as the place to return to if that frame is off
    // screen, for instance after a display was removed.
    const ui::RectF built = presetsWindow_->Frame();
    plat::Plist saved;
    std::string text;
    if (preferences_->getString(kWindowPositionKey, saved) == 0 && saved.getString(text))
        if (const auto frame = ParseFrame(text))
            presetsWindow_->SetFrame(*frame);
    if (!OnScreen(presetsWindow_->Frame()))
        presetsWindow_->SetFrame(built);
    // Set once, so later activations do not move a window the user has placed.
    windowPositionSet_ = true;
}

int LKVApertureEdit::RunEditWindow()
{
    ui::Window* window = editWindow();
    if (!window)
        return -1;
    window->MakeKeyAndOrderFront();
    // Also called directly, in case showing the window did not trigger the action; the flag makes
    // a second call harmless.
    windowDidBecomeKey();
    // A session that has already ended has no further stopModal to come, so the modal loop must
    // not be entered.
    if (!sessionEnded_)
        ui::runModal(*window);
    window->OrderOut();
    // A loop that stopped without ending the session counts as a cancel, so the host still gets
    // its answer.
    if (!sessionEnded_)
        endEditSessionWithCancel(true);
    // The result comes from the session's state, not from runModal: 0 for done, 1 for cancelled,
    // and -1 above if there was no window.
    return sessionCancelled_ ? 1 : 0;
}

void LKVApertureEdit::EndWindowSession(bool cancel)
{
    // stopModal is called only while a modal session is running and this window is showing.
    if (presetsWindow_ && presetsWindow_->IsVisible() && ui::RunningSessions() > 0)
        ui::stopModal(cancel ? 0 : 1);
}

void LKVApertureEdit::StoreWindowFrame()
{
    if (!presetsWindow_)
        return;
    // Stored on cancel as well, and synchronized at once rather than left for a later write.
    preferences_->putString(kWindowPositionKey, plat::Plist::string(FrameText(presetsWindow_->Frame())));
    preferences_->synchronize();
}
