#include "ui/ControlLooks.h"

#include <map>
#include <utility>

#include <QLabel>

namespace ui {
namespace {

QWidget* MakeSmallWrappedLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSize(11);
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
