/*
 * Forwards each register, lookup and remove to the host's ICC registry suite. Every call acquires
 * the suite through a ScopedRegistry and gives it back when that goes out of scope, so no table is
 * kept between calls. Without a basic suite or a table, nothing is forwarded.
 */
#include "hostbridge/ExLibICCClient.h"

#include "hostbridge/PIUSuites.h"
#include "pluginapi/PIBarrier.h"

namespace {

// The registry suite for one call. The acquisition's answer is not needed: a refused suite
// leaves the table null, and then nothing is called and nothing released.
class ScopedRegistry {
public:
    // The pointer is copied so that the release goes to the basic suite that gave the table, even
    // if the global changes meanwhile.
    ScopedRegistry() : basic_(gSPBasicSuite)
    {
        if (!basic_)
            return;
        const void* table = nullptr;
        basic_->AcquireSuite(kExLibICCSuite, kExLibICCSuiteVersion1, &table);
        suite_ = static_cast<const _ExLibICCSuite*>(table);
    }
    ~ScopedRegistry()
    {
        if (suite_)
            basic_->ReleaseSuite(kExLibICCSuite, kExLibICCSuiteVersion1);
    }
    // A copy would release a single acquisition twice.
    ScopedRegistry(const ScopedRegistry&) = delete;
    ScopedRegistry& operator=(const ScopedRegistry&) = delete;

    const _ExLibICCSuite* operator->() const { return suite_; }
    explicit operator bool() const { return suite_ != nullptr; }

private:
    const SPBasicSuite* basic_;
    const _ExLibICCSuite* suite_ = nullptr;
};

} // namespace

void ExLibICCRegister(uint32_t key, void* value)
{
    PIGuardVoid([&] {
        if (ScopedRegistry registry; registry)
            registry->Register(key, value);
    });
}

uint8_t ExLibICCLookup(uint32_t key, void** value)
{
    return PIGuardValue(
        [&]() -> uint8_t {
            ScopedRegistry registry;
            // The answer is computed before `registry` releases the suite. On 0 for want of a
            // suite, `value` is left unwritten.
            return registry ? registry->Lookup(key, value) : 0;
        },
        uint8_t{0});
}

void ExLibICCRemove(uint32_t key, void* value)
{
    PIGuardVoid([&] {
        if (ScopedRegistry registry; registry)
            registry->Remove(key, value);
    });
}
