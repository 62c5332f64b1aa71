// Stand-in of the refresh after undo, redo and preset loading until the messages' own one is
// merged: the views, the panes and the undo menu.

#include "dialog/KVMainDialogController.h"

void KVMainDialogController::RefreshAllFromModel()
{
    RefreshViews(kRefreshEverything, true);
    RefreshAperturePane();
    RefreshBlurPane();
    RefreshVignettePane();
    RefreshOptionsPane();
    RefreshMaskingPane();
    RefreshUndoRedoMenu();
}
