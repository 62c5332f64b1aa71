/*
 * Keeps the shared list of plug-in entry points and calls into them. Each call looks up the
 * entry's symbol in its plug-in's bundle, holds that bundle's resources open and runs the module's
 * function inside PIGuard, whose failure becomes a result code. Entries can also be found by type
 * ID or by descriptor scope.
 */
#include "host/PSEntryPoint.h"

#include <algorithm>

#include "host/PSPlugin.h"
#include "platform/ResourceMap.h"
#include "pluginapi/PIBarrier.h"
#include "pluginapi/SPBasic.h"

// A std::list leaves its elements in place, so pointers to entries survive later additions. They
// end when the owning PSPlugin is destroyed, as it erases its entries.
std::list<PSEntryPoint> PSEntryPoint::sEntryPointList;
uint32_t PSEntryPoint::sNextTypeID = 0;

namespace {

// Exported names of our modules are plain ASCII; a name with a NUL or a byte beyond ASCII would
// be looked up as another name.
bool IsPlainSymbolName(const std::string& name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return c > 0 && static_cast<unsigned char>(c) < 0x80;
    });
}

} // namespace

// Counting starts at 1, which leaves 0 free to mean "not found" in GetDescriptorTypeID. Entries
// that ParsePiPL drops use up a number too, so IDs may have gaps.
PSEntryPoint::PSEntryPoint(PSPlugin* owner) : plugin(owner), typeID(++sNextTypeID) {}

void* PSEntryPoint::GetEntryPointAddress() const
{
    if (!plugin || !plugin->GetBundle() || !IsPlainSymbolName(entryName))
        return nullptr;
    return plugin->GetBundle()->functionPointer(entryName);
}

int32_t PSEntryPoint::CallAutomationPlugin(const char* caller, const char* selector,
                                           void* message) const
{
    auto entry = reinterpret_cast<AutoPluginMainProc>(GetEntryPointAddress());
    if (!entry)
        return kPSEntryNotFound;
    // Must outlive the call below, so that the module runs with its own resources open.
    plat::ScopedResourceMap resources(*plugin->GetBundle());
    return PIGuard([&] { return entry(caller, selector, message); }, int32_t{kPSPluginFailed});
}

template <class Entry, class Params>
void PSEntryPoint::CallSelectorEntry(int16_t selector, Params* params, intptr_t* data,
                                     int16_t* result) const
{
    auto entry = reinterpret_cast<Entry>(GetEntryPointAddress());
    // Leaves *result untouched, so a caller that must tell this from success checks
    // GetEntryPointAddress first, as CallSelectionPlugin does.
    if (!entry)
        return;
    plat::ScopedResourceMap resources(*plugin->GetBundle());
    const int16_t failure = PIGuard(
        [&] {
            entry(selector, params, data, result);
            return int16_t{0};
        },
        kPSPluginFailed);
    // A guard failure replaces whatever the module had stored; otherwise the module's own answer
    // stands.
    if (failure != 0 && result)
        *result = failure;
}

void PSEntryPoint::CallFilterPlugin(int16_t selector, FilterRecord* filterRecord, intptr_t* data,
                                    int16_t* result) const
{
    CallSelectorEntry<FilterPluginMainProc>(selector, filterRecord, data, result);
}

void PSEntryPoint::CallSelectionPlugin(int16_t selector, PISelectionParams* params, intptr_t* data,
                                       int16_t* result) const
{
    CallSelectorEntry<SelectionPluginMainProc>(selector, params, data, result);
}

PSEntryPoint* PSEntryPoint::GetEntryPointFromTypeID(uint32_t typeID)
{
    return FindFirst([typeID](const PSEntryPoint& entry) { return entry.typeID == typeID; });
}

uint32_t PSEntryPoint::GetDescriptorTypeID(const std::string& scope)
{
    const PSEntryPoint* found =
        FindFirst([&scope](const PSEntryPoint& entry) { return entry.scope == scope; });
    return found ? found->typeID : 0;
}
