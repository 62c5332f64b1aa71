#include "host/PSHarnessProgress.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int kPanelWidth = 360;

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

PSHarnessProgress::PSHarnessProgress() : panel_("PSHarnessProgress")
{
    panel_.SetTitle("Progress");
    // The close box only puts the panel away: the run it reports on goes on.
    panel_.SetCancelAction([this] { panel_.OrderOut(); });
    fileName_ = &panel_.Add(ui::ControlKind::Label, "_fileName");
    panel_.NewRow();
    progress_ = &panel_.Add(ui::ControlKind::ProgressBar, "_progress");
    // Positions past int are shown at a coarser step (Show), never in hundredths.
    progress_->SetCountsWholeUnits(true);
    panel_.NewRow();
    panel_.Add(ui::ControlKind::Label, "_progressText");
    // As tall as its rows ask.
    panel_.SetContentSize(kPanelWidth, 0);
}

void PSHarnessProgress::start()
{
    if (panel_.Widget() && !mProgressSession)
        mProgressSession.emplace(*panel_.Widget());
}

void PSHarnessProgress::stop() { mProgressSession.reset(); }

void PSHarnessProgress::Show(const ProgressPosition& position)
{
    position_ = position;
    const int64_t step = position.maximum / INT_MAX + 1;
    progress_->SetRange(0, BarUnits(position.maximum, step));
    progress_->SetValue(BarUnits(position.value, step));
    panel_.DisplayNow();
    if (mProgressSession)
        mProgressSession->Service();
}

void PSHarnessProgress::SetFileName(const std::string& name) { fileName_->SetText(name); }
