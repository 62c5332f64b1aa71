/*
 * Turns the text of a resource description into finished resources. Each line is split into words,
 * the first word selects a handler from a table, and the handler reads its arguments and changes
 * the current resource. The next resource statement, or the end of the text, finishes that
 * resource: its bytes are encoded or taken over, shortened if asked, and moved to the finished
 * list. The first failure ends the parse with a message naming the line, and the caller's list is
 * replaced only when the whole text was accepted.
 */
#include "ResourceDescription.h"

#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "DescriptionLexer.h"
#include "PiplEncoding.h"
#include "StatementArguments.h"

namespace kvrez {
namespace {

// Numbers are read as 64-bit values, so the full unsigned 32-bit range can be checked before a
// value is narrowed.
constexpr int64_t kMaxWord = std::numeric_limits<uint32_t>::max();

// The resource being described. Content starts as Nothing and is settled by the first property
// statement or the first hex; after that the other kind is refused. truncateLine is kept because a
// bad truncation shows only when the resource is finished, by which time line_ has moved on.
struct PendingResource {
    enum class Content { Nothing, Properties, Raw };

    plat::Resource resource;
    Content content = Content::Nothing;
    PiplList pipl;
    std::vector<uint8_t> raw;
    std::optional<uint32_t> truncateTo;
    int truncateLine = 0;
};

// The vendor stays the host's, the id stays 0 and no length is declared, so the encoder writes the
// data's real size.
void AppendProperty(PendingResource& pending, std::string_view key, std::vector<uint8_t> data)
{
    PiplProperty property;
    property.key = plat::MakeResType(key);
    property.data = std::move(data);
    pending.pipl.properties.push_back(std::move(property));
}

// Every statement handler answers false on failure; a reason it did not keep itself is the
// reason of its arguments.
class DescriptionParser {
public:
    bool parse(std::string_view text, std::vector<plat::Resource>& resources, std::string& error);

private:
    using Handler = bool (DescriptionParser::*)(StatementArguments&);
    static const std::map<std::string_view, Handler>& Handlers();

    bool parseLine(std::string_view text);
    bool statement(const std::vector<Token>& tokens);
    bool startResource(StatementArguments& args);
    bool finishResource();

    bool kind(StatementArguments& args);
    bool name(StatementArguments& args);
    bool entry(StatementArguments& args);
    bool event(StatementArguments& args);
    bool property(StatementArguments& args);
    bool version(StatementArguments& args);
    bool count(StatementArguments& args);
    bool hex(StatementArguments& args);
    bool truncate(StatementArguments& args);

    bool shortStringProperty(StatementArguments& args, std::string_view key, std::string_view what);
    bool eventArgument(StatementArguments& args, PiplEvent& event, std::string& scope,
                       int& required);
    bool propertyOption(StatementArguments& args, PiplProperty& property);
    // The current resource, which must take properties; null (the reason kept) otherwise.
    PendingResource* propertyList(std::string_view statement);
    PendingResource* currentResource(std::string_view statement);
    bool fail(std::string text);
    bool failAtLine(int line, std::string text);

    std::optional<PendingResource> current_;
    std::vector<plat::Resource> done_;
    // The line where each type and id first appeared. It covers the whole text, not just the
    // current resource.
    std::map<std::pair<plat::ResType, int16_t>, int> firstLines_;
    int line_ = 0;
    // Empty until a handler words its own failure; statement depends on this to choose between
    // that message and the one from the arguments.
    std::string error_;
};

// Takes one line at a time off the front of the text. With "a\nb" the newline is at 1, so "a" is
// parsed and two characters are dropped; "b" has no newline and is taken to the end.
bool DescriptionParser::parse(std::string_view text, std::vector<plat::Resource>& resources,
                              std::string& error)
{
    while (!text.empty()) {
        const size_t newline = text.find('\n');
        const bool ok = parseLine(text.substr(0, newline));
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (!ok) {
            error = error_;
            return false;
        }
    }
    // No resource statement follows the last resource, so it is finished here.
    if (!finishResource()) {
        error = error_;
        return false;
    }
    resources = std::move(done_);
    return true;
}

bool DescriptionParser::parseLine(std::string_view text)
{
    // Blank and comment lines count too, which keeps the numbers in messages equal to those in an
    // editor.
    ++line_;
    std::vector<Token> tokens;
    std::string reason;
    return SplitLine(text, tokens, reason) ? statement(tokens) : fail(reason);
}

bool DescriptionParser::statement(const std::vector<Token>& tokens)
{
    // A blank line or one holding only a comment.
    if (tokens.empty())
        return true;
    const Token& keyword = tokens.front();
    StatementArguments args(tokens, 1);
    auto found = Handlers().find(keyword.text);
    // A quoted first word is refused even if its text matches a statement.
    if (keyword.quoted || found == Handlers().end())
        return fail("unknown statement \"" + keyword.text + "\"");
    // The handler's success is not enough: the arguments must also agree that the statement ends
    // here.
    if ((this->*found->second)(args) && args.end())
        return true;
    // A message the handler kept already has its line number; otherwise the reason of the
    // arguments is given one.
    return error_.empty() ? fail(args.error()) : false;
}

// The previous resource is finished first, so its errors are reported before those of this line
// and it is stored before current_ is replaced. The new one becomes current only after its type,
// id and optional name are read and found not to repeat an earlier resource.
bool DescriptionParser::startResource(StatementArguments& args)
{
    if (!finishResource())
        return false;
    PendingResource pending;
    int64_t id = 0;
    if (!args.code(pending.resource.type, "resource type") ||
        !args.number(INT16_MIN, INT16_MAX, id, "resource id"))
        return false;
    pending.resource.id = static_cast<int16_t>(id);
    if (args.keyword("name") && !args.text(pending.resource.name, "resource name"))
        return false;
    auto [first, isNew] =
        firstLines_.try_emplace({pending.resource.type, pending.resource.id}, line_);
    if (!isNew)
        return fail("resource '" + plat::ResTypeText(pending.resource.type) + "' " +
                    std::to_string(id) + " is already described on line " +
                    std::to_string(first->second));
    current_ = std::move(pending);
    // The bytes may follow on the same line. The hex handler works on current_, so this must come
    // after the assignment.
    return !args.keyword("hex") || hex(args);
}

// Succeeds with nothing to do before the first resource and for a text without any. Raw bytes win
// over the type, so a 'PiPL' may be given in hex. A 'PiPL' without properties still encodes to 8
// bytes, its version and count, while another type without hex stays empty.
bool DescriptionParser::finishResource()
{
    if (!current_)
        return true;
    PendingResource& pending = *current_;
    std::vector<uint8_t>& data = pending.resource.data;
    if (pending.content == PendingResource::Content::Raw)
        data = std::move(pending.raw);
    else if (pending.resource.type == kPiplType)
        data = EncodePipl(pending.pipl);
    // Applied to the finished bytes, so it may cut through a property or its header. For the 8
    // bytes of an empty list, truncate 6 keeps the version and half the count, truncate 8 changes
    // nothing and truncate 9 is refused.
    if (pending.truncateTo) {
        if (*pending.truncateTo > data.size())
            return failAtLine(pending.truncateLine,
                              "truncate " + std::to_string(*pending.truncateTo) +
                                  " is longer than the resource (" + std::to_string(data.size()) +
                                  " bytes)");
        data.resize(*pending.truncateTo);
    }
    done_.push_back(std::move(pending.resource));
    current_.reset();
    return true;
}

// The pointer leads into current_ and holds only until the resource is finished. On null the
// reason is already kept, so a handler just returns false.
PendingResource* DescriptionParser::currentResource(std::string_view statement)
{
    if (!current_)
        fail("\"" + std::string(statement) + "\" comes before the first resource");
    return current_ ? &*current_ : nullptr;
}

PendingResource* DescriptionParser::propertyList(std::string_view statement)
{
    PendingResource* pending = currentResource(statement);
    if (!pending)
        return nullptr;
    if (pending->resource.type != kPiplType) {
        fail("\"" + std::string(statement) + "\" belongs in a 'PiPL' resource");
        return nullptr;
    }
    if (pending->content == PendingResource::Content::Raw) {
        fail("\"" + std::string(statement) + "\" in a resource made of raw hex bytes");
        return nullptr;
    }
    // Recording this is what makes a later hex statement in the same resource fail.
    pending->content = PendingResource::Content::Properties;
    return pending;
}

bool DescriptionParser::kind(StatementArguments& args)
{
    PendingResource* pending = propertyList("kind");
    plat::ResType code = 0;
    // The pointer is tested first, so in the wrong kind of resource the arguments are not read and
    // the reason kept above stands.
    if (!pending || !args.code(code, "kind"))
        return false;
    AppendProperty(*pending, "kind", CodeData(code));
    return true;
}

// Shared by the name and entry statements. The label what names the statement in messages about
// the resource and the argument in messages about the text; key is what goes into the list.
bool DescriptionParser::shortStringProperty(StatementArguments& args, std::string_view key,
                                            std::string_view what)
{
    PendingResource* pending = propertyList(what);
    std::string text;
    if (!pending || !args.text(text, what))
        return false;
    // Checked before encoding because the length is stored in a single byte.
    if (text.size() > kMaxShortStringLength)
        return fail(std::string(what) + " is longer than 255 bytes");
    AppendProperty(*pending, key, ShortStringData(text));
    return true;
}

// Adds a property to the list; the name option on the resource line sets the resource's own name
// instead.
bool DescriptionParser::name(StatementArguments& args)
{
    return shortStringProperty(args, "name", "name");
}

bool DescriptionParser::entry(StatementArguments& args)
{
    return shortStringProperty(args, "mi64", "entry");
}

// Reads one "<word> <value>" pair of an event; `required` counts class, id and scope.
bool DescriptionParser::eventArgument(StatementArguments& args, PiplEvent& event,
                                      std::string& scope, int& required)
{
    int64_t number = 0;
    // The increment gives a non-zero value, so the result is true exactly when the argument was
    // read, and only then does the pair count.
    if (args.keyword("class"))
        return args.code(event.classID, "event class") && ++required;
    if (args.keyword("id"))
        return args.code(event.eventID, "event id") && ++required;
    if (args.keyword("scope"))
        return args.text(scope, "event scope") && ++required;
    if (args.keyword("terminology")) {
        if (!args.number(INT16_MIN, INT16_MAX, number, "terminology id"))
            return false;
        event.terminologyID = static_cast<int16_t>(number);
        return true;
    }
    if (args.keyword("version")) {
        if (!args.number(0, kMaxWord, number, "event version"))
            return false;
        event.version = static_cast<uint32_t>(number);
        return true;
    }
    // The caller loops only while words remain, so this is reached with a word that matched
    // nothing above, and the arguments supply the answer.
    return args.end();
}

bool DescriptionParser::event(StatementArguments& args)
{
    PendingResource* pending = propertyList("event");
    if (!pending)
        return false;
    PiplEvent event;
    std::string scope;
    int required = 0;
    while (!args.atEnd())
        if (!eventArgument(args, event, scope, required))
            return false;
    // Terminology and version are optional, stay 0 when absent and are not counted.
    if (required != 3)
        return fail("event needs class, id and scope, once each");
    // The event only views the text, so it is pointed at the local string after the loop has
    // stopped changing it. EventData copies the characters before that string goes away.
    event.scope = scope;
    AppendProperty(*pending, "hstm", EventData(event));
    return true;
}

// Reads one option; they may come in any order, and a repeated id or length replaces the earlier
// one. The length is only declared: length 10 with four bytes of hex writes 10 in the header and
// four bytes after it.
bool DescriptionParser::propertyOption(StatementArguments& args, PiplProperty& property)
{
    int64_t number = 0;
    if (args.keyword("vendor"))
        return args.code(property.vendor, "vendor");
    if (args.keyword("hex"))
        return args.hexBytes(property.data);
    if (args.keyword("id")) {
        if (!args.number(0, kMaxWord, number, "property id"))
            return false;
        property.id = static_cast<uint32_t>(number);
        return true;
    }
    if (args.keyword("length")) {
        if (!args.number(0, kMaxWord, number, "length"))
            return false;
        property.declaredLength = static_cast<uint32_t>(number);
        return true;
    }
    return args.end();
}

// The general form, for keys without a statement of their own or for headers that differ from the
// defaults. The property joins the list only after all its options were read, and the order of
// statements is the order in the encoded list.
bool DescriptionParser::property(StatementArguments& args)
{
    PendingResource* pending = propertyList("property");
    PiplProperty property;
    if (!pending || !args.code(property.key, "property key"))
        return false;
    while (!args.atEnd())
        if (!propertyOption(args, property))
            return false;
    pending->pipl.properties.push_back(std::move(property));
    return true;
}

// A second version replaces the first, whereas a second count is an error.
bool DescriptionParser::version(StatementArguments& args)
{
    PendingResource* pending = propertyList("version");
    int64_t number = 0;
    if (!pending || !args.number(0, kMaxWord, number, "version"))
        return false;
    pending->pipl.version = static_cast<uint32_t>(number);
    return true;
}

bool DescriptionParser::count(StatementArguments& args)
{
    PendingResource* pending = propertyList("count");
    int64_t number = 0;
    if (!pending)
        return false;
    // Tested before the number is read, so a repeat is reported as such whatever follows it.
    if (pending->pipl.declaredCount)
        return fail("count is given twice");
    if (!args.number(0, kMaxWord, number, "count"))
        return false;
    pending->pipl.declaredCount = static_cast<uint32_t>(number);
    return true;
}

// Works for a resource of any type and may be repeated, since content that is already raw is
// accepted. Also called by startResource for bytes given on the resource line.
bool DescriptionParser::hex(StatementArguments& args)
{
    PendingResource* pending = currentResource("hex");
    if (!pending)
        return false;
    if (pending->content == PendingResource::Content::Properties)
        return fail("\"hex\" in a resource made of properties (use \"property\")");
    pending->content = PendingResource::Content::Raw;
    return args.hexBytes(pending->raw);
}

bool DescriptionParser::truncate(StatementArguments& args)
{
    PendingResource* pending = currentResource("truncate");
    int64_t number = 0;
    if (!pending)
        return false;
    if (pending->truncateTo)
        return fail("truncate is given twice");
    if (!args.number(0, kMaxWord, number, "truncate"))
        return false;
    // Only noted here: the size to compare with is unknown until the resource is finished.
    pending->truncateTo = static_cast<uint32_t>(number);
    pending->truncateLine = line_;
    return true;
}

// Always answers false, so a handler can keep a reason and leave in one return statement.
bool DescriptionParser::fail(std::string text) { return failAtLine(line_, std::move(text)); }

bool DescriptionParser::failAtLine(int line, std::string text)
{
    error_ = "line " + std::to_string(line) + ": " + text;
    return false;
}

const std::map<std::string_view, DescriptionParser::Handler>& DescriptionParser::Handlers()
{
    // Built on the first call and shared by later parsers. The keys view string literals, which
    // last as long as the program.
    static const std::map<std::string_view, Handler> handlers{
        {"resource", &DescriptionParser::startResource},
        {"kind", &DescriptionParser::kind},         {"name", &DescriptionParser::name},
        {"entry", &DescriptionParser::entry},       {"event", &DescriptionParser::event},
        {"property", &DescriptionParser::property}, {"version", &DescriptionParser::version},
        {"count", &DescriptionParser::count},       {"hex", &DescriptionParser::hex},
        {"truncate", &DescriptionParser::truncate},
    };
    return handlers;
}

} // namespace

bool ParseResourceDescription(std::string_view text, std::vector<plat::Resource>& resources,
                              std::string& error)
{
    // A new parser for each call, so line numbers, known resources and errors start afresh.
    return DescriptionParser().parse(text, resources, error);
}

} // namespace kvrez
