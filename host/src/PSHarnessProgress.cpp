#include "host/PSHarnessProgress.h"

#include <algorithm>
#include <climits>

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

#include "ui/QtApplication.h"

namespace {

// The bar counts in int: positions beyond its range are shown at a coarser step.
int BarUnits(int64_t units, int64_t step) { return static_cast<int>(units / step); }

} // namespace

ProgressPosition ProgressPosition::Of(int32_t done, int32_t total)
{
    ProgressPosition position;
    position.maximum = std::max<int64_t>(int64_t{total} * 100, 0);
    position.percent = total > 0 ? int64_t{done} * 100 / total : 0;
    position.value = std::clamp<int64_t>(int64_t{done} * 100 + position.percent, 0, position.maximum);
    return position;
}

PSHarnessProgress::PSHarnessProgress()
{
    if (ui::EnsureApplication())
        BuildPanel();
}

PSHarnessProgress::~PSHarnessProgress() { mProgressSession.reset(); }

void PSHarnessProgress::BuildPanel()
{
    _panel = std::make_unique<QWidget>(nullptr, Qt::Dialog);
    _panel->setWindowTitle(QStringLiteral("Progress"));
    auto* layout = new QVBoxLayout(_panel.get());
    _fileName = new QLabel(_panel.get());
    _progress = new QProgressBar(_panel.get());
    _progress->setTextVisible(false);
    _progressText = new QLabel(_panel.get());
    layout->addWidget(_fileName);
    layout->addWidget(_progress);
    layout->addWidget(_progressText);
    _panel->setMinimumWidth(360);
}

void PSHarnessProgress::start()
{
    if (_panel && !mProgressSession)
        mProgressSession.emplace(*_panel);
}

void PSHarnessProgress::stop() { mProgressSession.reset(); }

void PSHarnessProgress::Show(const ProgressPosition& position)
{
    position_ = position;
    if (!_progress)
        return;
    const int64_t step = position.maximum / INT_MAX + 1;
    _progress->setRange(0, BarUnits(position.maximum, step));
    _progress->setValue(BarUnits(position.value, step));
    _progress->repaint();
    if (mProgressSession)
        mProgressSession->Service();
}

void PSHarnessProgress::SetFileName(const std::string& name)
{
    if (_fileName)
        _fileName->setText(QString::fromStdString(name));
}
