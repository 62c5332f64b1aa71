/*
 * Prepares preset files for the tests and reads back what came of them. A test empties the preset
 * folder, turns an author, a description and a preview into property list text, and files it under
 * a category folder. The remaining helpers list an item's children and count logged events.
 */
#include "PresetFiles.h"

#include "shared/LumakErrors.h"
#include "shared/LumakFileUtils.h"
#include "support/TestFiles.h"

namespace kvtest {

std::string FreshPresetFolder()
{
    std::string folder;
    GetPresetFolderPath(folder);
    DeleteFolder(folder);
    GetPresetFolderPath(folder);
    return folder;
}

std::string PresetFileText(const char* author, const char* description,
                           const std::vector<uint8_t>* preview)
{
    plat::Plist file = plat::Plist::dictionary();
    file.set("KVMainDialogModel.BlurAmount", plat::Plist::real(0.5));
    // A null argument leaves its key out of the file altogether, which differs from storing an
    // empty text.
    if (author)
        file.set("KVMainDialogModel.Author", plat::Plist::string(author));
    if (description)
        file.set("KVMainDialogModel.Description", plat::Plist::string(description));
    if (preview)
        file.set("KVMainDialogModel.PreviewImage", plat::Plist::data(*preview));
    return plat::WritePlistXml(file);
}

void WriteInCategory(const std::string& folder, const std::string& category,
                     const std::string& file, const std::string& text)
{
    CreateFolder(folder + "/" + category);
    WriteFileText(folder + "/" + category + "/" + file, text);
}

std::vector<std::string> ChildNames(const plat::Plist& item)
{
    std::vector<std::string> names;
    const plat::Plist children = item.get("children");
    for (size_t index = 0; index < children.count(); ++index)
        names.push_back(children.at(index).get("name").stringValue());
    return names;
}

int LoggedCount(int code)
{
    const std::string log = ReadFileText(LumakErrors::LogPath());
    // The closing bracket is part of the search text, so code 101 does not match an entry for
    // 1016.
    const std::string entry = "Event (" + std::to_string(code) + ")";
    int count = 0;
    for (size_t at = log.find(entry); at != std::string::npos; at = log.find(entry, at + 1))
        ++count;
    return count;
}

} // namespace kvtest
