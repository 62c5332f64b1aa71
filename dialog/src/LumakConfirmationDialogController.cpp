/*
 * Asks a modal question with two or three answers. The setters only keep shortened copies of the
 * texts, so they have to run before DoModal, which loads the window, fills its outlets, gives each
 * button its answer and runs the modal loop until one of them stops it. Cancelling, an unattended
 * run and a window that does not load all end in the alternate answer.
 */
#include "dialog/LumakConfirmationDialogController.h"

#include <memory>

#include "dialog/DialogNibs.h"
#include "dialog/LumakTextCut.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"
#include "shared/LumakUtils.h"
#include "ui/Builders.h"
#include "ui/Modal.h"

namespace {

// A null text becomes an empty one, so a setter called with null clears its text.
std::string Cut(const char* text, size_t capacity) { return CutToCapacity(text ? text : "", capacity); }

void Answers(ui::Control& button, int answer)
{
    button.SetAction([answer](ui::Control&) { ui::stopModal(answer); });
}

} // namespace

void LumakConfirmationDialogController::SetDialogTitle(const char* text) { title_ = Cut(text, kTitleCapacity); }

void LumakConfirmationDialogController::SetDescription(const char* text)
{
    description_ = Cut(text, kDescriptionCapacity);
}

void LumakConfirmationDialogController::SetDefaultButtonTitle(const char* text)
{
    defaultTitle_ = Cut(text, kTitleCapacity);
}

void LumakConfirmationDialogController::SetAlternateButtonTitle(const char* text)
{
    alternateTitle_ = Cut(text, kTitleCapacity);
}

void LumakConfirmationDialogController::SetOtherButtonTitle(const char* text) { otherTitle_ = Cut(text, kTitleCapacity); }

int LumakConfirmationDialogController::DoModal()
{
    DialogNibs::Register();
    std::unique_ptr<ui::Window> window = ui::LoadNib(DialogNibs::kConfirmation);
    if (!window) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return kAlternate;
    }
    // The window's title repeats the question, so that the window list tells what it asks.
    if (!title_.empty())
        window->SetTitle(title_);
    window->Outlet("_message")->SetText(title_);
    window->Outlet("_informative")->SetText(description_);
    window->Outlet("_default")->SetText(defaultTitle_);
    window->Outlet("_alternate")->SetText(alternateTitle_);
    window->Outlet("_other")->SetText(otherTitle_);
    // Without a third title the question has two answers only, and the button stays out of sight.
    window->Outlet("_other")->SetHidden(otherTitle_.empty());
    Answers(*window->Outlet("_default"), kDefault);
    Answers(*window->Outlet("_alternate"), kAlternate);
    Answers(*window->Outlet("_other"), kOther);
    window->SetCancelAction([] { ui::stopModal(kAlternate); });
    // Nobody chooses here, so the log records the question together with the title of the answer
    // taken.
    window->SetUnattendedAction([this] {
        LumakErrors::LogEntry("Question> %s: %s (answered \"%s\")\n", title_.c_str(), description_.c_str(),
                              alternateTitle_.c_str());
        ui::stopModal(kAlternate);
    });
    window->Center();
    LumakUtils::beep();
    const int answer = ui::runModal(*window);
    window->OrderOut();
    // A modal loop ended with some other code also counts as the alternate answer, so callers have
    // three values to handle.
    return answer == kDefault || answer == kOther ? answer : kAlternate;
}
