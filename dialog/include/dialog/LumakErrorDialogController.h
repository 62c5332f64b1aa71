#pragma once
// The error alert: a code, a title and a description, shown in a modal window until OK.

#include <string>

#include "dialog/DialogBaseController.h"

inline constexpr const char* kSetErrorMsgReminder = "On MAC, need to call SetErrorMsg() with a string table.";

class LumakErrorDialogController : public DialogBaseController {
public:
    static constexpr size_t kTitleCapacity = 256;
    static constexpr size_t kDescriptionCapacity = 1000;

    long HandleMessage(int, long, double) override { return 0; }

    void SetErrorCode(long code) { code_ = code; }
    // Texts longer than their field are cut at a character boundary.
    void SetDialogTitle(const char* title);
    void SetErrorDesc(const char* text);
    // The description becomes the localised text of "(STR_ERROR_<code>)" from the table, with
    // "%%" read as "%"; empty when the table has none (or answers "ERROR").
    void SetErrorMsg(long code, const char* table = kSetErrorMsgReminder);

    // Shows the alert until OK; 1, also when the window could not be made.
    virtual int DoModal();

    long Code() const { return code_; }
    const std::string& Title() const { return title_; }
    const std::string& Description() const { return description_; }

private:
    long code_ = 0;
    std::string title_;
    std::string description_;
};

// The localised text of an error code's key in the named table of the bundle holding this code
// (the filter bundle when this code is in no bundle); empty when there is none.
std::string LumakErrorText(long code, const char* table);
