#include "platform/JpegErrorManager.h"

namespace plat {
namespace {

[[noreturn]] void JumpOnError(j_common_ptr info)
{
    auto* error = reinterpret_cast<JpegErrorManager*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// A warning means damaged data (a truncated file decodes to gray otherwise).
void FailOnWarning(j_common_ptr info, int level)
{
    if (level < 0)
        JumpOnError(info);
}

} // namespace

jpeg_error_mgr* InstallJpegErrorManager(JpegErrorManager& error)
{
    jpeg_error_mgr* manager = jpeg_std_error(&error.manager);
    manager->error_exit = JumpOnError;
    manager->emit_message = FailOnWarning;
    error.message[0] = '\0';
    return manager;
}

} // namespace plat
