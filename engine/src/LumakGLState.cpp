/*
 * Takes a snapshot of the GL context, blend factors, current colour and program, and puts it back
 * later, so that drawing in between may change them. Save fills static members that Restore reads,
 * so there is a single snapshot: a second Save overwrites the first, and pairs do not nest.
 */
#include "engine/LumakGLState.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/LumakGLErrors.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

LumakGLContext LumakGLState::m_glContext;
// These starting values match GL's own defaults for blending and colour.
int LumakGLState::m_blendSrc = GL_ONE;
int LumakGLState::m_blendDst = GL_ZERO;
float LumakGLState::m_curColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
int LumakGLState::m_curProgram = 0;

namespace {

int ReadInteger(GLenum query, int* value) {
    glGetIntegerv(query, value);
    return LUMAK_CHECK_GL_ERROR();
}

}  // namespace

int LumakGLState::Save() {
    m_glContext.Save();
    // The first failed read ends the save, and the members after it keep their earlier values.
    if (const int error = ReadInteger(GL_BLEND_SRC, &m_blendSrc)) return error;
    if (const int error = ReadInteger(GL_BLEND_DST, &m_blendDst)) return error;
    glGetFloatv(GL_CURRENT_COLOR, m_curColor);
    if (const int error = LUMAK_CHECK_GL_ERROR()) return error;
    return ReadInteger(GL_CURRENT_PROGRAM, &m_curProgram);
}

int LumakGLState::Restore() {
    // The context comes first, because the GL calls below act on whichever context is current.
    if (const int error = m_glContext.Restore()) {
        LUMAK_LOG_ERROR(error);
        return error;
    }
    glBlendFunc(static_cast<GLenum>(m_blendSrc), static_cast<GLenum>(m_blendDst));
    glColor4fv(m_curColor);
    glUseProgram(static_cast<GLuint>(m_curProgram));
    return kLumakNoErr;
}

void LumakGLState::DebugDump() {
    LumakErrors::LogEntry("LumakGLContext::DebugDump> m_ctx = 0x%08lx\n",
                          reinterpret_cast<unsigned long>(m_glContext.Handle().context));
    LumakErrors::LogEntry("LumakGLState::DebugDump> blend source = %d\n", m_blendSrc);
    LumakErrors::LogEntry("LumakGLState::DebugDump> blend dest   = %d\n", m_blendDst);
    LumakErrors::LogEntry("LumakGLState::DebugDump> cur program  = %d\n", m_curProgram);
    LumakErrors::LogEntry("LumakGLState::DebugDump> cur color    = (%f, %f, %f, %f)\n",
                          m_curColor[0], m_curColor[1], m_curColor[2], m_curColor[3]);
}
