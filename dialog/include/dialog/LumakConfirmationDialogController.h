#pragma once
// A yes/no question, with an optional third button, as a modal alert with the alert sound.

#include <string>

#include "dialog/DialogBaseController.h"

class LumakConfirmationDialogController : public DialogBaseController {
public:
    static constexpr size_t kTitleCapacity = 256;
    static constexpr size_t kDescriptionCapacity = 1000;

    enum Answer { kDefault = 1, kAlternate = 2, kOther = 3 };

    long HandleMessage(int, long, double) override { return 0; }

    // Each text is cut to its field at a character boundary.
    void SetDialogTitle(const char* text);
    void SetDescription(const char* text);
    void SetDefaultButtonTitle(const char* text);
    void SetAlternateButtonTitle(const char* text);
    // An empty title leaves the alert with two buttons.
    void SetOtherButtonTitle(const char* text);

    // 1 default, 2 alternate, 3 other. The close box, Escape and a session nobody can answer give
    // the alternate answer, which changes nothing; so does a window that cannot be made.
    virtual int DoModal();

private:
    std::string title_;
    std::string description_;
    std::string defaultTitle_ = "Yes";
    std::string alternateTitle_ = "No";
    std::string otherTitle_;
};
