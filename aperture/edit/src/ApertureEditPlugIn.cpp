/*
 * Wraps an LKVApertureEdit session in the C interface the application calls. KVApertureEditCreate
 * hands out the table of calls and an opaque object that owns the session; the application passes
 * that object back to each call and ends with release. Calls that reach the session go through
 * Barrier, which turns an exception into a logged error and a failure value.
 */
#include "apertureedit/ApertureEditPlugIn.h"

#include <memory>

#include "apertureedit/LKVApertureEdit.h"
#include "apertureedit/ProcessImage.h"
#include "platform/Bundle.h"
#include "shared/LumakErrors.h"

struct KVApertureEditObject {
    std::unique_ptr<LKVApertureEdit> session;
};

namespace {

// Every call from the application ends here when something throws: logged, answered empty.
template <typename Call>
auto Barrier(Call call, decltype(call()) failed) noexcept -> decltype(call())
{
    // The type of `failed` follows from the lambda's result, so the lambdas spell out a return
    // type where it matters, and those with nothing to answer return a dummy 0.
    try {
        return call();
    } catch (...) {
        LUMAK_LOG_ERROR(-1);
        return failed;
    }
}

void BeginEditSession(KVApertureEditObject* object)
{
    Barrier([object] {
        if (object)
            object->session->beginEditSession();
        return 0;
    }, 0);
}

void* EditWindow(KVApertureEditObject* object)
{
    return Barrier([object]() -> void* { return object ? object->session->editWindow() : nullptr; }, nullptr);
}

int32_t RunEditWindow(KVApertureEditObject* object)
{
    return Barrier([object]() -> int32_t { return object ? object->session->RunEditWindow() : -1; }, -1);
}

void Release(KVApertureEditObject* object)
{
    // Deleting the object destroys its session too; null is allowed and does nothing.
    Barrier([object] {
        delete object;
        return 0;
    }, 0);
}

const KVApertureEditPlugIn kCalls{BeginEditSession, EditWindow, RunEditWindow, Release};

} // namespace

LKVApertureEdit* SessionOf(KVApertureEditObject* object) { return object ? object->session.get() : nullptr; }

KVApertureEditObject* KVApertureEditCreate(const KVApertureAPIManager* apiManager, const KVApertureEditPlugIn** calls)
{
    return Barrier([&]() -> KVApertureEditObject* {
        // Filled before any check, so the caller has the table even when null is answered.
        if (calls)
            *calls = &kCalls;
        if (!apiManager) {
            LUMAK_LOG_ERROR(-1);
            return nullptr;
        }
        // The address of a function in this module identifies the module, and with it the bundle
        // folder.
        const std::string bundle = plat::Bundle::BundlePathOfModuleContaining(
            reinterpret_cast<const void*>(&KVApertureEditCreate));
        auto session = LKVApertureEdit::Create(*apiManager, bundle);
        return session ? new KVApertureEditObject{std::move(session)} : nullptr;
    }, nullptr);
}

int KVApertureEditLastFailure(KVApertureEditFailure* failure)
{
    // The caller's struct is written only when there is a failure to report; on 0 it stays as it
    // was.
    KVApertureEditFailure last{};
    if (!failure || !LastProcessFailure(last))
        return 0;
    *failure = last;
    return 1;
}
