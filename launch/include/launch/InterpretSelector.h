#pragma once
// The name of a filter selector for the log: "About" .. "Finish", else "UNKNOWN SELECTOR".

#include <cstdint>

const char* InterpretSelector(int16_t selector);
