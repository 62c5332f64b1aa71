#pragma once
// Reads the words of one description statement in order, as typed values. Each read answers
// false and keeps the reason (see error()) when the word is missing or of the wrong form.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "DescriptionLexer.h"
#include "platform/ResourceMap.h"

namespace kvrez {

class StatementArguments {
public:
    StatementArguments(const std::vector<Token>& tokens, size_t first)
        : tokens_(tokens), next_(first)
    {
    }

    bool atEnd() const { return next_ == tokens_.size(); }

    // Consumes the next word when it is this unquoted keyword.
    bool keyword(std::string_view word);

    bool code(plat::ResType& out, std::string_view what);
    bool number(int64_t min, int64_t max, int64_t& out, std::string_view what);
    bool text(std::string& out, std::string_view what);
    // Every remaining word, as hex bytes.
    bool hexBytes(std::vector<uint8_t>& out);
    // False when words remain.
    bool end();

    const std::string& error() const { return error_; }

private:
    const Token* take(std::string_view what);
    bool fail(std::string text);

    const std::vector<Token>& tokens_;
    size_t next_;
    std::string error_;
};

} // namespace kvrez
