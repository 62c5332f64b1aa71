#pragma once
// The update check; `userAsked` is true from the dialog's menu command. 0.
int DoCheckUpdate(bool userAsked);
