#include "dialog/LumakToolbox.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/Bundle.h"
#include "platform/SystemInfo.h"
#include "ui/ModalSession.h"
#include "ui/QtApplication.h"

namespace {

// Servicing the session handles pending events only; the pause keeps the wait from spinning.
constexpr long kServiceIntervalMilliseconds = 10;

QString Localized(const char* bundleIdentifier, const char* table, const char* key,
                  const char* fallback)
{
    std::shared_ptr<plat::Bundle> bundle =
        bundleIdentifier ? plat::Bundle::WithIdentifier(bundleIdentifier) : nullptr;
    if (!bundle)
        return QString::fromUtf8(fallback);
    return QString::fromStdString(bundle->localizedString(key, fallback, table ? table : ""));
}

QString InfoText(const char* bundleIdentifier, const char* key)
{
    std::shared_ptr<plat::Bundle> bundle =
        bundleIdentifier ? plat::Bundle::WithIdentifier(bundleIdentifier) : nullptr;
    plat::Plist value = bundle ? bundle->infoValue(key) : plat::Plist();
    return value.type() == plat::PlistType::String ? QString::fromStdString(value.stringValue())
                                                   : QString();
}

// A dialog with an OK button under `content`.
void AddOkButton(QDialog& dialog, QVBoxLayout& layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout.addWidget(buttons);
}

void RunModal(QDialog& dialog)
{
    bool finished = false;
    QObject::connect(&dialog, &QDialog::finished, [&finished] { finished = true; });
    ui::ModalSession session(dialog);
    while (!finished) {
        session.Service();
        if (!finished)
            plat::SleepMilliseconds(kServiceIntervalMilliseconds);
    }
}

void ShowMessageBox(const char* objectName, const QString& title, const QString& message)
{
    if (!ui::EnsureApplication())
        return;
    QDialog dialog;
    dialog.setObjectName(objectName);
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(message, &dialog);
    label->setWordWrap(true);
    layout->addWidget(label);
    AddOkButton(dialog, *layout);
    RunModal(dialog);
}

} // namespace

void LumakAboutProduct(const char* bundleIdentifier, const char* stringsTable)
{
    const QString name = InfoText(bundleIdentifier, "CFBundleName");
    const QString version = InfoText(bundleIdentifier, "CFBundleVersion");
    const QString title = Localized(bundleIdentifier, stringsTable, "(STR_ABOUT_TITLE)", "About");
    ShowMessageBox(kLumakAboutBoxName, title, QStringLiteral("%1 %2").arg(name, version));
}

void LumakCheckUpdate(const char* bundleIdentifier, const char* stringsTable, bool userAsked)
{
    if (!userAsked)
        return;
    const QString title =
        Localized(bundleIdentifier, stringsTable, "(STR_UPDATE_TITLE)", "Check for Updates");
    const QString message = Localized(
        bundleIdentifier, stringsTable, "(STR_UPDATE_NO_NETWORK)",
        "Updates cannot be checked: this version does not use the network.");
    ShowMessageBox(kLumakUpdateCheckName, title,
                   message + QStringLiteral("\n\n") + InfoText(bundleIdentifier, "CFBundleVersion"));
}

int doWelcomeDialog(const std::string& title, bool showAgain, const std::string& url)
{
    if (!ui::EnsureApplication())
        return showAgain;
    QDialog dialog;
    dialog.setObjectName(kLumakWelcomePageName);
    dialog.setWindowTitle(QString::fromStdString(title));
    auto* layout = new QVBoxLayout(&dialog);
    auto* page = new QTextBrowser(&dialog);
    page->setOpenExternalLinks(true);
    page->setSource(QUrl(QString::fromStdString(url)));
    layout->addWidget(page);
    auto* choice = new QCheckBox(QObject::tr("Show this page at launch"), &dialog);
    choice->setObjectName(kLumakShowAgainName);
    choice->setChecked(showAgain);
    layout->addWidget(choice);
    AddOkButton(dialog, *layout);
    RunModal(dialog);
    return choice->isChecked() ? 1 : 0;
}
