#include "platform/JpegErrorManager.h"

#include <jerror.h>

namespace plat {
namespace {

[[noreturn]] void JumpOnError(j_common_ptr info)
{
    auto* error = reinterpret_cast<JpegErrorManager*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// Warnings that leave every pixel intact: other readers open such files without a word.
bool IsStructuralWarning(int code)
{
    switch (code) {
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_ADOBE_XFORM:
    case JWRN_BOGUS_ICC:
    case JWRN_JFIF_MAJOR:
        return true;
    default:
        return false;
    }
}

// Any other warning means damaged pixels (a truncated file decodes to gray otherwise).
void FailOnWarning(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    if (!IsStructuralWarning(info->err->msg_code))
        JumpOnError(info);
    auto* error = reinterpret_cast<JpegErrorManager*>(info->err);
    if (error->warning[0] == '\0')
        (*info->err->format_message)(info, error->warning);
}

} // namespace

jpeg_error_mgr* InstallJpegErrorManager(JpegErrorManager& error)
{
    jpeg_error_mgr* manager = jpeg_std_error(&error.manager);
    manager->error_exit = JumpOnError;
    manager->emit_message = FailOnWarning;
    error.message[0] = '\0';
    error.warning[0] = '\0';
    return manager;
}

} // namespace plat
