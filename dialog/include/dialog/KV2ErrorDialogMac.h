#pragma once
// The error alert's window: the description, the code and OK.

#include <memory>
#include <string>

#include "ui/Window.h"

class KV2ErrorDialogMac {
public:
    // Null when the window cannot be loaded; the log says so.
    static std::unique_ptr<KV2ErrorDialogMac> init();

    void setErrorCode(long code);
    void setErrorDesc(const char* text);
    // An empty or null text keeps the nib's title.
    void setWindowTitle(const char* text);
    // Centres the window and runs it until OK.
    void doModal();
    void onOKButton();

    ui::Window& window() { return *m_window; }

private:
    explicit KV2ErrorDialogMac(std::unique_ptr<ui::Window> window);
    // With nobody to answer: the alert goes to standard error, answered OK.
    void ReportUnattended();
    // "<title>: <description> (<code>)", without the code when it has none, as the log keeps it.
    std::string alertText() const;

    std::unique_ptr<ui::Window> m_window;
    ui::Control* m_errorCodeTextField;
    ui::Control* m_errorDescTextField;
};
