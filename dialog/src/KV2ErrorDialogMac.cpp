/*
 * Shows an error code and description in a nib-built window and runs it modally. init builds and
 * checks the window, the setters fill in its fields, and doModal logs the combined text before the
 * loop starts. The OK button, the cancel action and the unattended action all end in onOKButton,
 * so the loop is stopped in one place.
 */
#include "dialog/KV2ErrorDialogMac.h"

#include <cstdio>

#include "dialog/DialogNibs.h"
#include "shared/LumakErrors.h"
#include "ui/Builders.h"
#include "ui/Modal.h"
#include "ui/QtApplication.h"

namespace {
constexpr int kOK = 1;
}

std::unique_ptr<KV2ErrorDialogMac> KV2ErrorDialogMac::init()
{
    ui::EnsureApplication();
    DialogNibs::Register();
    std::unique_ptr<ui::Window> window = ui::LoadNib(DialogNibs::kErrorDialog);
    // The constructor and the setters use these outlets unchecked, so a window that lacks one is
    // turned away here.
    if (!window || !window->Outlet("m_errorCodeTextField") || !window->Outlet("m_errorDescTextField") ||
        !window->Outlet("_ok")) {
        LumakErrors::LogEntry("LumakErrorDialogMac::init> Failed to load LumakErrorDialog nib\n");
        return nullptr;
    }
    return std::unique_ptr<KV2ErrorDialogMac>(new KV2ErrorDialogMac(std::move(window)));
}

KV2ErrorDialogMac::KV2ErrorDialogMac(std::unique_ptr<ui::Window> window)
    : m_window(std::move(window)), m_errorCodeTextField(m_window->Outlet("m_errorCodeTextField")),
      m_errorDescTextField(m_window->Outlet("m_errorDescTextField"))
{
    m_errorCodeTextField->SetText("");
    m_window->Outlet("_ok")->SetAction([this](ui::Control&) { onOKButton(); });
    m_window->SetCancelAction([this] { onOKButton(); });
    m_window->SetUnattendedAction([this] { ReportUnattended(); });
}

void KV2ErrorDialogMac::setErrorCode(long code) { m_errorCodeTextField->SetText(std::to_string(code)); }

void KV2ErrorDialogMac::setErrorDesc(const char* text) { m_errorDescTextField->SetText(text ? text : ""); }

void KV2ErrorDialogMac::setWindowTitle(const char* text)
{
    if (text && *text)
        m_window->SetTitle(text);
}

std::string KV2ErrorDialogMac::alertText() const
{
    // Title "Error", text "Disk full" and code 5 give "Error: Disk full (5)"; with the code field
    // empty the brackets are dropped.
    const std::string& code = m_errorCodeTextField->Text();
    return m_window->Title() + ": " + m_errorDescTextField->Text() + (code.empty() ? "" : " (" + code + ")");
}

// Every alert is an error the user is told of: the log keeps it, whoever answers the window.
void KV2ErrorDialogMac::doModal()
{
    LumakErrors::LogEntry("Alert> %s\n", alertText().c_str());
    m_window->Center();
    ui::runModal(*m_window);
}

void KV2ErrorDialogMac::onOKButton()
{
    ui::stopModal(kOK);
    m_window->OrderOut();
}

void KV2ErrorDialogMac::ReportUnattended()
{
    // The text goes to stderr because nobody is there to read the window, which is then closed as
    // if OK had been pressed.
    std::fprintf(stderr, "%s\n", alertText().c_str());
    onOKButton();
}
