/*
 * Adds no_rast_linear to the LP_PERF environment variable and keeps the flags already there.
 */
#include "platform/GLDriverSettings.h"

#include <cstdlib>
#include <string>

namespace plat {

void PrepareGLDriver() {
    static constexpr char kVariable[] = "LP_PERF";
    static constexpr char kNoRectangleFastPath[] = "no_rast_linear";
    const char* current = std::getenv(kVariable);
    if (!current || !*current) {
        setenv(kVariable, kNoRectangleFastPath, 1);
        return;
    }
    const std::string flags = current;
    // A value "a" becomes "a,no_rast_linear"; a second call finds the flag and changes nothing.
    if (flags.find(kNoRectangleFastPath) == std::string::npos)
        setenv(kVariable, (flags + "," + kNoRectangleFastPath).c_str(), 1);
}

}  // namespace plat
