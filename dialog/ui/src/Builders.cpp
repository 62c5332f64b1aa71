/*
 * Keeps a process-wide table of functions that fill a window, keyed by nib name, and runs the
 * matching one on a fresh window whenever a nib is loaded.
 */
#include "ui/Builders.h"

#include <map>
#include <set>

namespace ui {
namespace {

std::map<std::string, Builder, std::less<>>& Registry()
{
    static std::map<std::string, Builder, std::less<>> builders;
    return builders;
}

std::set<std::string, std::less<>>& Failing()
{
    static std::set<std::string, std::less<>> names;
    return names;
}

} // namespace

void RegisterBuilder(const std::string& nibName, Builder builder) { Registry()[nibName] = std::move(builder); }

std::unique_ptr<Window> LoadNib(std::string_view nibName)
{
    const auto found = Registry().find(nibName);
    if (found == Registry().end() || Failing().count(nibName))
        return nullptr;
    auto window = std::make_unique<Window>(std::string(nibName));
    // The builder fills the window in place. When it returns false, the partly filled window is
    // destroyed here and the caller gets null.
    if (!found->second(*window))
        return nullptr;
    return window;
}

void SetBuilderFailsForTesting(const std::string& nibName, bool fails)
{
    if (fails)
        Failing().insert(nibName);
    else
        Failing().erase(nibName);
}

} // namespace ui
