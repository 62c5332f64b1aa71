/*
 * Cuts one line into words with a single cursor that moves from left to right. SplitLine looks at
 * the character under the cursor to choose between blank, comment, quoted text and bare word, and
 * lends the cursor to ReadQuoted for the quoted ones. Each token remembers whether it was quoted,
 * so that a later stage can tell a keyword from text that reads the same.
 */
#include "DescriptionLexer.h"

#include <cctype>

namespace kvrez {
namespace {

// The carriage return counts as a blank so that lines ending in CR LF, cut at the LF, leave no
// stray character in the last word.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Reads the quoted word that starts at line[at] (the opening quote); `at` ends after the
// closing quote.
bool ReadQuoted(std::string_view line, size_t& at, std::string& text, std::string& error)
{
    for (++at; at < line.size(); ++at) {
        char c = line[at];
        if (c == '"') {
            ++at;
            return true;
        }
        if (c != '\\') {
            text += c;
            continue;
        }
        // A backslash at the very end of the line has nothing to escape and is reported as an
        // unclosed quote.
        if (++at == line.size())
            break;
        if (line[at] == '"' || line[at] == '\\') {
            text += line[at];
        } else if (line[at] == 'x' && at + 2 < line.size() && HexDigitValue(line[at + 1]) >= 0 &&
                   HexDigitValue(line[at + 2]) >= 0) {
            // \x41 gives 4 * 16 + 1 = 65, the letter A.
            text += static_cast<char>(HexDigitValue(line[at + 1]) * 16 +
                                      HexDigitValue(line[at + 2]));
            // Stops on the second digit; the loop's own step moves past it.
            at += 2;
        } else {
            error = "unknown escape in quoted text (use \\\", \\\\ or \\xHH)";
            return false;
        }
    }
    error = "quoted text is not closed on this line";
    return false;
}

} // namespace

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

bool SplitLine(std::string_view line, std::vector<Token>& tokens, std::string& error)
{
    tokens.clear();
    size_t at = 0;
    while (at < line.size()) {
        if (IsBlank(line[at])) {
            ++at;
        } else if (line[at] == '#') {
            break;
        } else if (line[at] == '"') {
            // Stored even when the text is empty, so "" counts as a word.
            Token token{"", true};
            if (!ReadQuoted(line, at, token.text, error))
                return false;
            tokens.push_back(std::move(token));
        } else {
            size_t end = at;
            // A quote also ends a bare word, so ab"c d" gives the two words ab and c d, while a
            // '#' inside the word is kept.
            while (end < line.size() && !IsBlank(line[end]) && line[end] != '"')
                ++end;
            tokens.push_back({std::string(line.substr(at, end - at)), false});
            at = end;
        }
    }
    return true;
}

} // namespace kvrez
