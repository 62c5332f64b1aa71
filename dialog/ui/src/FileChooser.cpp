/*
 * Runs a modal dialog for picking several existing files and returns their paths in UTF-8, or an
 * empty list if the window has no widget or the user cancels.
 */
#include "ui/FileChooser.h"

#include <QDir>
#include <QFileDialog>

#include "ui/Window.h"

namespace ui {

std::vector<std::string> ChooseFilesToOpen(const Window& window, const std::string& nameFilter)
{
    if (!window.Widget())
        return {};
    QFileDialog files(window.Widget(), QString::fromStdString(window.Title()));
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setDirectory(QDir::homePath());
    files.setFileMode(QFileDialog::ExistingFiles);
    files.setNameFilter(QString::fromStdString(nameFilter));
    // Blocks in a nested event loop until the dialog closes.
    if (files.exec() != QDialog::Accepted)
        return {};
    std::vector<std::string> paths;
    for (const QString& path : files.selectedFiles())
        paths.push_back(path.toStdString());
    return paths;
}

} // namespace ui
