/*
 * Finds the cursor pictures in a bundle and gives the pane the chosen one. init collects the paths
 * by kind and ends with the arrow; setCurrentCursor passes on the cursor with its path, which is
 * empty where no file was found.
 */
#include "dialog/LumakCursor.h"

#include <filesystem>

#include "platform/Bundle.h"
#include "shared/LumakErrors.h"
#include "ui/GLPane.h"

void LumakCursor::init(const char* bundleIdentifier)
{
    // Forgets the paths of an earlier init, so a picture missing now is not taken from there.
    m_images = {};
    if (bundleIdentifier) {
        if (auto bundle = plat::Bundle::WithIdentifier(bundleIdentifier)) {
            for (int kind = kHand; kind <= kBlank; ++kind) {
                const std::string path = bundle->resourcePath() + "/" + kImageNames[kind] + ".png";
                if (std::filesystem::is_regular_file(path))
                    m_images[size_t(kind)] = path;
            }
        }
        // The blank picture is not checked: the brush tools draw their own cursor.
        for (int kind = kHand; kind <= kCrop; ++kind) {
            if (m_images[size_t(kind)].empty()) {
                LumakErrors::LogEntry("LumakCursor::init A Cursor Image was not loaded correctly. \n");
                break;
            }
        }
    }
    setCurrentCursor(kArrow);
}

void LumakCursor::setCurrentCursor(int kind)
{
    m_kind = kind;
    // m_kind keeps an unknown kind as given, but the pane then gets the arrow without a picture.
    const bool known = kind >= kArrow && kind <= kBlank;
    if (m_pane)
        m_pane->SetCursor(known ? ui::PaneCursor(kind) : ui::PaneCursor::Arrow,
                          known ? m_images[size_t(kind)] : std::string());
}
