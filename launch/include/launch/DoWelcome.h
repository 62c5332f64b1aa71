#pragma once
// The welcome page: offered at launch while the preference says so, and on the dialog's command.

// While true, DoWelcomeDialog shows nothing. The launch sets it before a playback run and clears
// it before an interactive one, so the first interactive launch after a playback stays quiet.
extern bool sDisableWelcome;

inline constexpr const char* kShowWelcomeDialogKey = "Show Welcome Dialog";

// Shows the page with the show-again choice preset to `showAgain`, which takes the user's choice;
// without the filter's bundle or the installed page nothing is shown (a missing page is logged)
// and the flag keeps its value.
void DoWelcome(bool& showAgain);
// At launch: unless disabled, shows the page when the preference (true when unreadable) says so
// and stores a changed choice.
void DoWelcomeDialog();
// The dialog's menu command: shows the page whatever the preference says; stores a changed choice.
void ShowWelcomeDialog();
