#pragma once
// The product's small windows around its dialog: the about box, the update check and the welcome
// page, modal windows of the window layer. The texts come from the string table of the bundle
// with the given identifier. With nobody to answer, each is answered at once. Main thread only.

#include <string>

// Nib names of the windows, and the outlet of the welcome page's choice.
inline constexpr const char* kLumakAboutBoxName = "LumakAboutBox";
inline constexpr const char* kLumakUpdateCheckName = "LumakUpdateCheck";
inline constexpr const char* kLumakWelcomePageName = "LumakWelcomePage";
inline constexpr const char* kLumakShowAgainName = "_showAgain";

// The product's name and version.
void LumakAboutProduct(const char* bundleIdentifier, const char* stringsTable);

// Says that updates cannot be looked for: this build never goes on the network. `userAsked` is
// false for the check made on the product's own initiative, which then shows nothing.
void LumakCheckUpdate(const char* bundleIdentifier, const char* stringsTable, bool userAsked);

// Shows the page at `url` with a "show again" choice preset to `showAgain`: non-zero when the
// choice was on when the user closed the page; `showAgain` itself when nothing could be shown.
int doWelcomeDialog(const std::string& title, bool showAgain, const std::string& url);
