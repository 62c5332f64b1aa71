#pragma once
// The filter's error alerts: every user-visible error of the filter goes through here. Each
// alert is modal and answers once it is closed; with nobody to answer, it is logged and answered
// at once. Main thread only.

#include <string>

#include "engine/KVErrorAlert.h"

class KVErrorDialog {
public:
    // The alert for a program error code: the host's name of the plug-in as its title (the nib's
    // title when the host gives none or refuses its suites), the code's text from the filter's
    // string table and the code. 1.
    static int DoAlert(long code);
    // -108 and 1002 show the out-of-memory alert (16108); 0 and -128 show nothing and answer 0;
    // every other code shows its own alert and answers 1.
    static int DoAlertForLumakErr(int code);
    // The alert for a ready, localised text, with no code. 1.
    static int DoAlert(const char* text);

    // The title the host gives the plug-in, cut to 256 bytes; empty when it gives none or its
    // suites cannot be had.
    static std::string HostTitle();
};

// The engine's alert seam, answered by the filter's alert.
class KVErrorDialogAlert final : public KVErrorAlert {
public:
    int DoAlert(long code) override { return KVErrorDialog::DoAlertForLumakErr(static_cast<int>(code)); }
};
