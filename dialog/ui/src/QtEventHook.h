#pragma once
// Calls a function for the events that reach an object before the object sees them; the function
// answers whether it took the event. It goes with the object.

#include <functional>
#include <utility>

#include <QEvent>
#include <QObject>

namespace ui {

class EventHook final : public QObject {
public:
    using Hook = std::function<bool(QEvent*)>;
    EventHook(QObject* watched, Hook hook) : QObject(watched), hook_(std::move(hook)) { watched->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override { return hook_(event); }

private:
    Hook hook_;
};

} // namespace ui
