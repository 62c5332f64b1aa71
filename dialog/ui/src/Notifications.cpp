#include "ui/Notifications.h"

#include <map>
#include <utility>

namespace ui {
namespace {

struct Registration {
    std::string name;
    Observer observer;
};

std::map<int, Registration>& Observers()
{
    static std::map<int, Registration> observers;
    return observers;
}

int gNextToken = 1;

} // namespace

int AddObserver(const std::string& name, Observer observer)
{
    Observers()[gNextToken] = {name, std::move(observer)};
    return gNextToken++;
}

void RemoveObserver(int token) { Observers().erase(token); }

void PostNotification(const std::string& name, const void* object)
{
    // An observer may add or remove observers: call the ones registered now, from a copy.
    const std::map<int, Registration> observers = Observers();
    for (const auto& [token, registration] : observers) {
        if (registration.name == name && Observers().count(token))
            registration.observer(name, object);
    }
}

} // namespace ui
