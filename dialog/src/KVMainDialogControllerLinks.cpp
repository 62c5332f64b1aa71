// Help files and the pages of links, opened with the default application.

#include "dialog/KVMainDialogController.h"
#include "launch/LaunchFile.h"

namespace {

// Maps help message numbers to document keys and hands the matching key to LaunchFile, while the
// four link handlers each pass one fixed key to LaunchLink. The handlers keep no state and answer
// 0.
struct HelpFile {
    int message;
    const char* key;
};

constexpr HelpFile kHelpFiles[] = {
    {106, "(STR_GETTING_STARTED_FILENAME)"}, {107, "(STR_BATCH_PROCESSING_FILENAME)"},
    {108, "(STR_FILM_GRAIN_FILENAME)"},      {109, "(STR_FOCUSBUG_SHAPES_FILENAME)"},
    {110, "(STR_FOCUSBUG_USE_FILENAME)"},    {111, "(STR_LAYER_MASKS_FILENAME)"},
    {112, "(STR_PRESETS_FILENAME)"},         {113, "(STR_TILT_FILENAME)"},
    {114, "(STR_USER_INTERFACE_FILENAME)"},  {115, "(STR_VIGNETTING_FILENAME)"},
    {117, "(STR_HELP_FILENAME)"},
};

} // namespace

long KVMainDialogController::OnHelpFile(int message, long, double)
{
    // The message numbers in the table are unique, so at most one row launches although the loop
    // runs on to the end. 116 has no row because the dispatch table sends it to
    // OnShowAllTutorials.
    for (const HelpFile& file : kHelpFiles) {
        if (file.message == message)
            LaunchFile(file.key);
    }
    return 0;
}

long KVMainDialogController::OnShowAllTutorials(int, long, double)
{
    LaunchLink("(STR_URL_TUTORIAL)");
    return 0;
}

long KVMainDialogController::OnFindTutorialsOnline(int, long, double)
{
    LaunchLink("(STR_FIND_TUTORIALS_ONLINE)");
    return 0;
}

long KVMainDialogController::OnLogoButton(int, long, double)
{
    LaunchLink("(STR_URL_LOGO)");
    return 0;
}

long KVMainDialogController::OnFindMoreOnline(int, long, double)
{
    LaunchLink("(STR_FIND_MORE_ONLINE)");
    return 0;
}
