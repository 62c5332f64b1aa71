#pragma once
// The browser's error alert: the error window titled with the product's name. Main thread only.

class LKVErrorDialog {
public:
    // The code's text from the string table, with the code. 1.
    static int DoAlert(long code);
    // A ready, localised text, with no code. 1.
    static int DoAlert(const char* text);
};
