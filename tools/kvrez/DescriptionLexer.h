#pragma once
// Splits one line of a resource description into words: blanks separate them, a word that
// starts with '#' starts a comment ("STR#" is a word), and "quoted text" is one word that may
// hold blanks and '#', with the escapes \" \\ and \xHH.

#include <string>
#include <string_view>
#include <vector>

namespace kvrez {

struct Token {
    std::string text;
    bool quoted = false;
};

// 0-15 for a hexadecimal digit, else -1.
int HexDigitValue(char c);

// False, with the reason in `error`, for an unterminated quote or a bad escape.
bool SplitLine(std::string_view line, std::vector<Token>& tokens, std::string& error);

} // namespace kvrez
