/*
 * Treats a scroll view without a widget as off screen.
 */
#include "ui/ScrollView.h"

#include <QWidget>

bool LMWScrollView::onScreen() const { return view_ && view_->Widget() && view_->Widget()->isVisible(); }
