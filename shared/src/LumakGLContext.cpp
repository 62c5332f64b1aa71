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
