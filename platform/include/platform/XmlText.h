#pragma once
// The rules of XML 1.0 text that the property-list reader and writer and the conduit's answers
// share: which characters a document may carry, the character references it may use, and
// escaping on the way out.

#include <cstddef>
#include <string>
#include <string_view>

namespace plat::xmltext {

inline bool IsWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view TrimWhitespace(std::string_view text);

// Answers true when `text` is UTF-8 made only of characters XML 1.0 allows. Otherwise `offset`
// is the byte where the trouble starts and `problem` says what it is.
bool CheckCharacters(std::string_view text, size_t& offset, std::string& problem);

// Replaces the five predefined entities and numeric character references; any other reference
// is refused, since no document-type declarations are honoured.
bool DecodeReferences(std::string_view raw, std::string& out, std::string& error);

// Appends `text` escaped for element content. A carriage return becomes a reference, because a
// reader turns a literal one into a line feed.
void AppendEscaped(std::string& out, std::string_view text);

// Appends `text` escaped for element content or an attribute value in either quote: the five
// predefined entities, and tab, line feed and carriage return as references, since a reader
// turns them into blanks inside an attribute.
void AppendEscapedValue(std::string& out, std::string_view text);

} // namespace plat::xmltext
