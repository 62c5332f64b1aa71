#pragma once
// A scroll view of a window (a control of kind ScrollView) as an animation moves it. On screen
// the window's layout gives it the height the views above leave; the frame is what the
// animations and tests read. Main thread only.

#include "ui/CollapsibleViews.h"

class LMWScrollView : public LMWAnimatable {
public:
    explicit LMWScrollView(ui::Control* view = nullptr) : view_(view) {}

    const ui::RectF& frame() const override { return frame_; }
    void setFrame(const ui::RectF& frame) override { frame_ = frame; }
    bool onScreen() const override;
    ui::Control* view() const { return view_; }

private:
    ui::Control* view_;
    ui::RectF frame_;
};
