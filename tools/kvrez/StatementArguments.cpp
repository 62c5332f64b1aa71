/*
 * Walks a cursor over the tokens of one statement and turns them into typed values. code(),
 * number() and text() draw their word through take(), which moves the cursor on, and write their
 * result only once the word has passed. Refusals leave a reason through fail(), except in
 * keyword(), where a mismatch just answers false and leaves the cursor in place, so optional words
 * can be tried one after another. end() comes last, to refuse leftover words.
 */
#include "StatementArguments.h"

#include <charconv>

namespace kvrez {
namespace {

// Decimal, or hexadecimal after "0x"; an optional '-' in front of either.
bool ParseNumber(std::string_view word, int64_t& value)
{
    const bool negative = word.starts_with('-');
    if (negative)
        word.remove_prefix(1);
    int base = 10;
    if (word.starts_with("0x") || word.starts_with("0X")) {
        word.remove_prefix(2);
        base = 16;
    }
    uint64_t magnitude = 0;
    auto [end, failure] = std::from_chars(word.data(), word.data() + word.size(), magnitude, base);
    // The end check refuses trailing characters, as in "12k". The cap of 2^62 keeps the cast and
    // the negation within int64_t. "-0x10" arrives here as "10" in base 16, giving 16, and leaves
    // as -16.
    if (word.empty() || failure != std::errc() || end != word.data() + word.size() ||
        magnitude > (uint64_t{1} << 62))
        return false;
    value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

} // namespace

const Token* StatementArguments::take(std::string_view what)
{
    if (atEnd()) {
        fail("missing " + std::string(what));
        return nullptr;
    }
    // The pointer leads into the caller's token vector, which is held by reference.
    return &tokens_[next_++];
}

bool StatementArguments::fail(std::string text)
{
    error_ = std::move(text);
    return false;
}

bool StatementArguments::keyword(std::string_view word)
{
    if (atEnd() || tokens_[next_].quoted || tokens_[next_].text != word)
        return false;
    ++next_;
    return true;
}

bool StatementArguments::code(plat::ResType& out, std::string_view what)
{
    const Token* token = take(what);
    if (!token)
        return false;
    // The size is in bytes. Quoted words are accepted, so a code can hold blanks.
    if (token->text.size() != 4)
        return fail(std::string(what) + " must be four characters, not \"" + token->text + "\"");
    out = plat::MakeResType(token->text);
    return true;
}

bool StatementArguments::number(int64_t min, int64_t max, int64_t& out, std::string_view what)
{
    const Token* token = take(what);
    if (!token)
        return false;
    int64_t value = 0;
    if (token->quoted || !ParseNumber(token->text, value))
        return fail(std::string(what) + " must be a number, not \"" + token->text + "\"");
    if (value < min || value > max)
        return fail(std::string(what) + " " + token->text + " is outside " + std::to_string(min) +
                    " to " + std::to_string(max));
    out = value;
    return true;
}

bool StatementArguments::text(std::string& out, std::string_view what)
{
    const Token* token = take(what);
    if (!token)
        return false;
    out = token->text;
    return true;
}

bool StatementArguments::hexBytes(std::vector<uint8_t>& out)
{
    for (; !atEnd(); ++next_) {
        const Token& token = tokens_[next_];
        // An odd length is refused per word, so a byte cannot be split between two words. In
        // "001f" the second pair gives 1 * 16 + 15 = 31. On failure, out keeps the bytes already
        // appended.
        if (token.quoted || token.text.size() % 2 != 0)
            return fail("\"" + token.text + "\" is not whole hex bytes");
        for (size_t i = 0; i < token.text.size(); i += 2) {
            const int high = HexDigitValue(token.text[i]);
            const int low = HexDigitValue(token.text[i + 1]);
            if (high < 0 || low < 0)
                return fail("\"" + token.text + "\" is not whole hex bytes");
            out.push_back(static_cast<uint8_t>(high * 16 + low));
        }
    }
    return true;
}

bool StatementArguments::end()
{
    return atEnd() || fail("unexpected \"" + tokens_[next_].text + "\"");
}

} // namespace kvrez
