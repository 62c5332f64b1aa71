#pragma once
// One filter, automation or selection entry of a loaded plug-in bundle, as its PiPL resource describes it.
// The process-wide list holds the kept entries of every loaded plug-in in the order they were
// parsed; each entry's type ID is the event ID under which the host plays it. Main thread only.

#include <algorithm>
#include <cstdint>
#include <list>
#include <string>

#include "pluginapi/PIFilter.h"
#include "pluginapi/PISelection.h"
#include "pluginapi/PITypes.h"

class PSPlugin;

inline constexpr int64_t kPSFilterKind = PIFourCC("8BFM");
inline constexpr int64_t kPSAutomationKind = PIFourCC("8LIZ");
// A selection module: kept on the list, run only by a test host that runs selection modules.
inline constexpr int64_t kPSSelectionKind = PIFourCC("8BSM");

// What an automation call answers when the bundle has no such entry.
inline constexpr int32_t kPSEntryNotFound = 1;
// What a call answers when an exception other than std::bad_alloc left the plug-in.
inline constexpr int16_t kPSPluginFailed = -1;

class PSEntryPoint {
public:
    // Takes the next type ID; the list's copies keep it.
    explicit PSEntryPoint(PSPlugin* owner = nullptr);

    // The entry function of the bundle; null without a plug-in, a bundle or such a function.
    void* GetEntryPointAddress() const;

    // The calls run with the bundle's resource map current, and restore the host's afterwards.
    // An exception leaving the plug-in stops at this boundary: std::bad_alloc answers memFullErr,
    // anything else kPSPluginFailed (the filter's in its result word).
    int32_t CallAutomationPlugin(const char* caller, const char* selector, void* message) const;
    // Without the function nothing is called and `result` keeps its value.
    void CallFilterPlugin(int16_t selector, FilterRecord* filterRecord, intptr_t* data,
                          int16_t* result) const;
    // The same for a selection module and its parameters.
    void CallSelectionPlugin(int16_t selector, PISelectionParams* params, intptr_t* data,
                             int16_t* result) const;

    // The first kept entry that `match` accepts, or null.
    template <class Match>
    static PSEntryPoint* FindFirst(Match match)
    {
        auto found = std::find_if(sEntryPointList.begin(), sEntryPointList.end(), match);
        return found == sEntryPointList.end() ? nullptr : &*found;
    }

    static PSEntryPoint* GetEntryPointFromTypeID(uint32_t typeID);
    // The type ID of the first kept entry whose event scope is exactly `scope`, or 0.
    static uint32_t GetDescriptorTypeID(const std::string& scope);

    PSPlugin* plugin = nullptr;
    int64_t kind = 0;     // kPSFilterKind, kPSAutomationKind or kPSSelectionKind once read
    uint32_t typeID = 0;
    std::string name;
    std::string scope;     // the event scope of the 'hstm' property
    std::string entryName; // the name of the entry function ('mi64')

    // Nodes of a list stay where they are, so the host may keep pointers to entries while
    // further plug-ins load.
    static std::list<PSEntryPoint> sEntryPointList;
    static uint32_t sNextTypeID; // type IDs start at 1 and are never reused

private:
    template <class Entry, class Params>
    void CallSelectorEntry(int16_t selector, Params* params, intptr_t* data, int16_t* result) const;
};
