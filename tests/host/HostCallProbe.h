#pragma once
// What the host call probe answers to: selectors and texts that make its entries throw, and the
// caller its automation entry expects.

#include <cstdint>

inline constexpr int16_t kProbeThrowSelector = 100;
inline constexpr int16_t kProbeBadAllocSelector = 101;
inline constexpr const char* kProbeThrowText = "throw";
inline constexpr const char* kProbeBadAllocText = "badalloc";
inline constexpr const char* kProbeCaller = "host";
