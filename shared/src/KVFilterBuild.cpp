/*
 * Holds one pointer to the active build description: Install swaps it, Current reads it, and a
 * built-in fallback answers until the first Install.
 */
#include "shared/KVFilterBuild.h"

#include <atomic>

namespace {

int NoHostVersion(const FilterRecord*, unsigned& version)
{
    version = 0;
    return -1;
}

constexpr KVFilterBuild kUninstalled{
    .name = "none",
    .runMainDialog = nullptr,
    .readHostVersion = NoHostVersion,
    .lastHostVersionWithoutOwnMenuBar = 299,
    .answersPreferencesCommand = false,
    .timers = KVFilterBuild::TimerRule::ModalSessionsOnly,
    .addsSurroundingLayers = false,
    .hostBufferMemoryFirst = false,
};

// Read by the lens-blur workers' allocations too.
std::atomic<const KVFilterBuild*> sInstalled{&kUninstalled};

} // namespace

const KVFilterBuild& KVFilterBuild::Current()
{
    return *sInstalled.load(std::memory_order_acquire);
}

void KVFilterBuild::Install(const KVFilterBuild& build)
{
    // Only the address is stored, so the build must outlive every later Current(); release makes
    // its fields visible to acquiring threads.
    sInstalled.store(&build, std::memory_order_release);
}
