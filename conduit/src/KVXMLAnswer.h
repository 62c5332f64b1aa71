#pragma once
// An XML answer for the catalogue: built in memory, every value escaped, and put in place whole
// through a temporary file, so that the catalogue never reads a partial or malformed answer.

#include <string>
#include <string_view>

class KVXMLAnswer {
public:
    // False, with what is wrong in words, for text that no XML document can hold: it is not UTF-8
    // or holds a character XML 1.0 forbids.
    static bool CanHold(std::string_view text, std::string& problem);
    // The text with anything that could not appear as it stands in a log line (control
    // characters, bytes that are not UTF-8) shown as \xNN.
    static std::string Printable(std::string_view text);

    // Markup, as it stands.
    void Append(std::string_view markup) { text_ += markup; }
    // A value, escaped for element content or an attribute.
    void AppendValue(std::string_view value);
    // Three blanks, then the element holding the value, on one line.
    void AppendElementLine(std::string_view element, std::string_view value);

    const std::string& Text() const { return text_; }

    // 0, or 1002 (logged with the reason, written by `writer`) when the file cannot be replaced;
    // the file at `path` is then left as it was.
    int WriteTo(const std::string& path, const char* writer) const;

private:
    std::string text_;
};
