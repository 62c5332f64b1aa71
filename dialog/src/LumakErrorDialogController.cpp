/*
 * Shows an error dialog with a text given by the caller or looked up by error code. The setters
 * keep shortened copies, and DoModal creates the window, hands it what was set and runs it. It
 * returns 1 whether or not a window could be made.
 */
#include "dialog/LumakErrorDialogController.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "dialog/KV2ErrorDialogMac.h"
#include "dialog/LumakTextCut.h"
#include "platform/Bundle.h"
#include "shared/KVStringUtils.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

namespace {

// Finds the bundle by the address of a function compiled into it. The fixed identifier is used
// only when no path is found for that address.
std::shared_ptr<plat::Bundle> BundleOfThisCode()
{
    const std::string path = plat::Bundle::BundlePathOfModuleContaining(reinterpret_cast<const void*>(&LumakErrorText));
    if (!path.empty())
        return plat::Bundle::Open(path);
    return plat::Bundle::WithIdentifier(KVStringUtils::kBundleIdentifier);
}

// A table text is no format: only "%%" means anything, one percent sign.
std::string PercentsUnescaped(const std::string& text)
{
    std::string plain;
    plain.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        plain += text[at];
        // Skips the second sign of a pair: "50%%" gives "50%", and "%%%" gives "%%".
        if (text[at] == '%' && at + 1 < text.size() && text[at + 1] == '%')
            ++at;
    }
    return plain;
}

} // namespace

std::string LumakErrorText(long code, const char* table)
{
    char key[64];
    std::snprintf(key, sizeof key, "(STR_ERROR_%ld)", code);
    std::shared_ptr<plat::Bundle> bundle = BundleOfThisCode();
    // "ERROR" stands for no text: it is the result without a bundle, and a looked-up text equal to
    // it also comes back as an empty string.
    const std::string text = bundle ? bundle->localizedString(key, "ERROR", table ? table : "") : "ERROR";
    return text == "ERROR" ? std::string() : PercentsUnescaped(text);
}

void LumakErrorDialogController::SetDialogTitle(const char* title)
{
    title_ = CutToCapacity(title ? title : "", kTitleCapacity);
}

void LumakErrorDialogController::SetErrorDesc(const char* text)
{
    description_ = CutToCapacity(text ? text : "", kDescriptionCapacity);
}

void LumakErrorDialogController::SetErrorMsg(long code, const char* table)
{
    // The reminder is itself the text to show, so it becomes the description and the code is not
    // looked up.
    if (table && std::strcmp(table, kSetErrorMsgReminder) == 0) {
        SetErrorDesc(table);
        return;
    }
    description_ = CutToCapacity(LumakErrorText(code, table), kDescriptionCapacity);
}

int LumakErrorDialogController::DoModal()
{
    std::unique_ptr<KV2ErrorDialogMac> window = KV2ErrorDialogMac::init();
    if (!window) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        return 1;
    }
    // A zero code and empty texts are not passed on, which leaves the window with its own initial
    // contents.
    if (code_ != 0)
        window->setErrorCode(code_);
    if (!description_.empty())
        window->setErrorDesc(description_.c_str());
    if (!title_.empty())
        window->setWindowTitle(title_.c_str());
    window->doModal();
    return 1;
}
