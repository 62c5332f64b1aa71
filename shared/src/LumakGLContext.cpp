/*
 * Wraps the platform's current GL context so that it can be remembered and made current again,
 * either by hand or for the length of a scope.
 */
#include "shared/LumakGLContext.h"

#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

LumakGLContext LumakGLContext::Current() { return LumakGLContext(plat::CurrentGLContext()); }

void LumakGLContext::Save() { m_ctx = plat::CurrentGLContext(); }

int LumakGLContext::Restore() const {
    if (plat::MakeGLContextCurrent(m_ctx)) return kLumakNoErr;
    LUMAK_LOG_ERROR(kLumakErrFailed);
    return kLumakErrFailed;
}

LumakGLContextUse::LumakGLContextUse(const LumakGLContext& context)
    : m_previous(LumakGLContext::Current()) {
    // No switch is attempted for a null context or for one that is already current.
    if (context.IsNull() || context == m_previous) return;
    m_switched = plat::MakeGLContextCurrent(context.Handle());
    m_failed = !m_switched;
}

LumakGLContextUse::~LumakGLContextUse() {
    if (m_switched) plat::MakeGLContextCurrent(m_previous.Handle());
}
