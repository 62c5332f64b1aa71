/*
 * Gathers an XML answer in text_ and writes it out in one go. AppendValue escapes what it adds,
 * while Append and the element names of AppendElementLine go in unchanged, so they must already be
 * valid markup. CanHold and Printable are static and touch no answer: one tests a text for XML,
 * the other makes it fit for a log line, as WriteTo does with its path.
 */
#include "KVXMLAnswer.h"

#include <cstdint>
#include <cstdio>

#include "platform/AtomicFile.h"
#include "platform/UnicodeText.h"
#include "platform/XmlText.h"
#include "shared/LumakErrors.h"

namespace {

constexpr int kAnswerNotWritten = 1002;

void AppendByteEscape(std::string& out, unsigned char byte)
{
    // Backslash, x, two hex digits and the closing NUL fill the five chars: byte 0x0A gives \x0A.
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02X", byte);
    out += escape;
}

} // namespace

bool KVXMLAnswer::CanHold(std::string_view text, std::string& problem)
{
    size_t offset = 0;
    if (plat::xmltext::CheckCharacters(text, offset, problem))
        return true;
    problem += " at byte " + std::to_string(offset);
    return false;
}

std::string KVXMLAnswer::Printable(std::string_view text)
{
    std::string out;
    for (size_t at = 0; at < text.size();) {
        uint32_t code = 0;
        const size_t length = plat::DecodeUTF8Sequence(text, at, code);
        // Just one byte is escaped before decoding resumes at the next, so valid text behind a bad
        // byte is kept: a, 0xFF, b becomes a\xFFb.
        if (length == 0 || code < 0x20 || code == 0x7F) {
            AppendByteEscape(out, static_cast<unsigned char>(text[at]));
            ++at;
            continue;
        }
        out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

void KVXMLAnswer::AppendValue(std::string_view value) { plat::xmltext::AppendEscapedValue(text_, value); }

void KVXMLAnswer::AppendElementLine(std::string_view element, std::string_view value)
{
    text_ += "   <";
    text_ += element;
    text_ += '>';
    AppendValue(value);
    text_ += "</";
    text_ += element;
    text_ += ">\n";
}

int KVXMLAnswer::WriteTo(const std::string& path, const char* writer) const
{
    std::string reason;
    // An empty path skips the write, which leaves the reason to be filled in below.
    if (!path.empty() && plat::WriteFileAtomically(path, text_.data(), text_.size(), &reason))
        return 0;
    if (path.empty())
        reason = "no answer file was named";
    LUMAK_LOG_ERROR(kAnswerNotWritten);
    LumakErrors::LogEntry("%s> Cannot write the answer \"%s\": %s\n", writer, Printable(path).c_str(), reason.c_str());
    return kAnswerNotWritten;
}
