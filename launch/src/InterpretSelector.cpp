/*
 * Names a selector for the launch banner; the array's order is the selectors' numbering, so 0
 * gives "About" and 3 gives "Start", while -1 or 6 gives the unknown text.
 */
#include "launch/InterpretSelector.h"

#include <array>
#include <cstddef>

const char* InterpretSelector(int16_t selector)
{
    static constexpr std::array<const char*, 6> kNames = {"About",  "Parameters", "Prepare",
                                                          "Start",  "Continue",   "Finish"};
    if (selector < 0 || selector >= static_cast<int16_t>(kNames.size()))
        return "UNKNOWN SELECTOR";
    return kNames[static_cast<std::size_t>(selector)];
}
