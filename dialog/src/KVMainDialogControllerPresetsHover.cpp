// What the presets list shows over a preset row: the author and description as a tooltip, and the
// preset's preview image in the navigator's place.

#include "dialog/KVMainDialogController.h"
#include "engine/KVMainDialogModel.h"
#include "shared/KVStringUtils.h"

namespace {

// Both handlers turn a row number into copies of the category and preset name, ask the model for
// that preset's details and pass the result back through answerWith. They return 0 when the row is
// not a string item under a dictionary, and the preview handler also does so when the model yields
// no image data.
std::string TextOf(const plat::Plist& string)
{
    return string.type() == plat::PlistType::String ? string.stringValue() : std::string();
}

} // namespace

bool KVMainDialogController::CreateCategoryAndPresetName(int row, plat::Plist& category, plat::Plist& name) const
{
    const plat::Plist item = _presetsList.ItemAtIndex(row);
    if (item.type() != plat::PlistType::String)
        return false;
    const plat::Plist parent = _presetsList.ParentOfRow(row);
    if (parent.type() != plat::PlistType::Dictionary)
        return false;
    // The outputs are written only after both type checks pass, so a false result leaves the
    // caller's values untouched.
    category = parent.deepCopy();
    name = item.deepCopy();
    return true;
}

long KVMainDialogController::OnTooltipForRow(int, long value, double)
{
    plat::Plist category;
    plat::Plist name;
    if (!CreateCategoryAndPresetName(static_cast<int>(value), category, name))
        return 0;
    plat::Plist author;
    plat::Plist description;
    m_model->CopyAuthorAndDescription(category, name, &author, &description);
    // An author or description that is not a string becomes empty text, so both titles still
    // appear in the tooltip.
    const std::string tooltip =
        KVStringUtils::GetLocalizedString(plat::Plist::string("(STR_PRESET_AUTHOR_TOOLTIP_TITLE)")) + TextOf(author) +
        "\n" + KVStringUtils::GetLocalizedString(plat::Plist::string("(STR_PRESET_DESCRIPTION_TOOLTIP_TITLE)")) +
        TextOf(description);
    return KV2MainDialogMac::answerWith(plat::Plist::string(tooltip));
}

long KVMainDialogController::OnUpdatePreviewView(int, long value, double)
{
    plat::Plist category;
    plat::Plist name;
    if (!CreateCategoryAndPresetName(static_cast<int>(value), category, name))
        return 0;
    plat::Plist preview;
    m_model->CopyPreviewData(category, name, &preview);
    if (preview.type() != plat::PlistType::Data)
        return 0;
    return KV2MainDialogMac::answerWith(std::move(preview));
}
