#include "ui/ControlLooks.h"

#include <algorithm>
#include <map>
#include <utility>

#include <QLabel>

namespace ui {
namespace {

// Small text, and never larger than the window's own.
constexpr double kSmallPointSize = 11.0;

QWidget* MakeSmallWrappedLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Its text never widens its column: it wraps to the width the layout gives it.
    label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
    QFont font = label->font();
    font.setPointSizeF(std::min(font.pointSizeF(), kSmallPointSize));
    label->setFont(font);
    return label;
}

std::map<std::pair<std::string, ControlKind>, LookMaker>& Makers()
{
    static std::map<std::pair<std::string, ControlKind>, LookMaker> makers = {
        {{kSmallWrappedLabel, ControlKind::Label}, MakeSmallWrappedLabel}};
    return makers;
}

} // namespace

void RegisterLook(const std::string& look, ControlKind kind, LookMaker maker)
{
    Makers()[{look, kind}] = std::move(maker);
}

QWidget* MakeLookWidget(const std::string& look, ControlKind kind, QWidget* parent)
{
    if (look.empty())
        return nullptr;
    const auto found = Makers().find({look, kind});
    return found == Makers().end() ? nullptr : found->second(parent);
}

} // namespace ui
