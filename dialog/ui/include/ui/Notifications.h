#pragma once
// Named notifications posted with an object, as the window layer's lists post them when their
// tracking rectangles are gone. Main thread only.

#include <functional>
#include <string>

namespace ui {

using Observer = std::function<void(const std::string& name, const void* object)>;

// Answers a token for RemoveObserver.
int AddObserver(const std::string& name, Observer observer);
void RemoveObserver(int token);
void PostNotification(const std::string& name, const void* object);

} // namespace ui
