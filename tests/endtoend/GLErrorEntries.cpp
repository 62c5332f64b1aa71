/*
 * Filters a log's text down to the lines that report a failed OpenGL step, returned whole and in
 * log order. An error event counts only if its code is in the table, while the texture message
 * counts by its form alone.
 */
#include "GLErrorEntries.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "shared/LumakResultCodes.h"

namespace kvtest {
namespace {

// An event with a code not listed here is passed over, so a new OpenGL result code must be added.
constexpr int kGLFailureCodes[] = {GL_INVALID_ENUM,
                                   GL_INVALID_VALUE,
                                   GL_INVALID_OPERATION,
                                   GL_STACK_OVERFLOW,
                                   GL_STACK_UNDERFLOW,
                                   GL_OUT_OF_MEMORY,
                                   GL_INVALID_FRAMEBUFFER_OPERATION,
                                   GL_CONTEXT_LOST,
                                   GL_TABLE_TOO_LARGE,
                                   kLumakErrGLShader,
                                   kLumakErrGLUniform};

bool IsGLFailure(const std::string& line)
{
    static const std::regex errorEvent(R"(^Event \((-?\d+)\) on line -?\d+ of .*$)");
    static const std::regex notATexture(R"(^LumakTexLayer::ReleaseResidentTile\(0x[0-9a-f]+\)> -?\d+ is NOT a texture!$)");
    std::smatch match;
    if (std::regex_match(line, match, errorEvent)) {
        const int code = std::stoi(match[1].str());
        return std::find(std::begin(kGLFailureCodes), std::end(kGLFailureCodes), code) != std::end(kGLFailureCodes);
    }
    return std::regex_match(line, notATexture);
}

} // namespace

std::vector<std::string> GLErrorEntries(const std::string& log)
{
    std::vector<std::string> entries;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (IsGLFailure(line))
            entries.push_back(line);
    return entries;
}

} // namespace kvtest
