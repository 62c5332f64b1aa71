// XML property lists. Files come from other programs and other users, so the reader trusts
// nothing: no document-type entities, bounded size and nesting, strict numbers, dates and base64.

#include "platform/PropertyList.h"

#include <cstring>
#include <optional>
#include <strings.h>

#include <pugixml.hpp>

#include "PlistScalarText.h"
#include "platform/XmlText.h"

namespace plat {
namespace {

constexpr size_t kBase64LineLength = 76;
constexpr size_t kQuotedTextLimit = 40;

// Inline text for messages, cut so that a hostile value cannot flood them.
std::string Quoted(std::string_view text)
{
    std::string quoted = "\"" + std::string(text.substr(0, kQuotedTextLimit));
    return quoted + (text.size() > kQuotedTextLimit ? "...\"" : "\"");
}

// Builds the document in out_ by walking the value recursively. The first failure stores its
// message in error_, and false then travels up through the callers. After that out_ holds a
// document broken off in the middle, which must not be used; WritePlistXml hands it out only on
// success.
class PlistXmlWriter {
public:
    bool write(const Plist& root)
    {
        out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
        // The root value has depth 1, as in the reader, so both sides count levels alike and
        // <plist> itself does not count.
        if (!writeValue(root, 1))
            return false;
        out_ += "</plist>\n";
        return true;
    }

    std::string out_;
    std::string error_;

private:
    // Files written here must read back with the reader's default limits.
    static constexpr int kMaxDepth = PlistReadLimits{}.maxDepth;

    bool fail(std::string message)
    {
        error_ = std::move(message);
        return false;
    }

    // Depth 1 gets no tab. A depth of 0 would become a huge count through the cast, so depths must
    // start at 1.
    void indent(int depth) { out_.append(static_cast<size_t>(depth - 1), '\t'); }

    // The content goes in as it stands, so it must already be escaped. Numbers, dates and base64
    // contain no character that needs it; strings and keys come through writeText.
    void writeElement(int depth, const char* name, std::string_view content)
    {
        indent(depth);
        out_.append("<").append(name).append(">");
        out_.append(content);
        out_.append("</").append(name).append(">\n");
    }

    bool writeText(int depth, const char* name, std::string_view text)
    {
        size_t offset = 0;
        std::string problem;
        // The check runs on the text before escaping, so that offset counts bytes of the original
        // and the message can quote the part in front of the problem.
        if (!xmltext::CheckCharacters(text, offset, problem))
            return fail("the text " + Quoted(text.substr(0, offset)) + " is followed by " + problem);
        std::string escaped;
        xmltext::AppendEscaped(escaped, text);
        writeElement(depth, name, escaped);
        return true;
    }

    void writeData(int depth, const std::vector<uint8_t>& bytes)
    {
        std::string encoded = plisttext::EncodeBase64(bytes);
        // Text that fits on one line stays between its tags. Longer text is split: 60 bytes encode
        // to 80 characters and give lines of 76 and 4. The added line breaks and tabs do not
        // matter on reading, because DecodeBase64 drops whitespace.
        if (encoded.size() <= kBase64LineLength) {
            writeElement(depth, "data", encoded);
            return;
        }
        indent(depth);
        out_ += "<data>\n";
        for (size_t at = 0; at < encoded.size(); at += kBase64LineLength) {
            indent(depth);
            // append stops at the end of encoded, so a short last line needs no special case.
            out_.append(encoded, at, kBase64LineLength) += '\n';
        }
        indent(depth);
        out_ += "</data>\n";
    }

    bool writeDate(int depth, double secondsSince1970)
    {
        std::string text;
        if (!plisttext::FormatDate(secondsSince1970, text))
            return fail("the date " + plisttext::FormatReal(secondsSince1970) +
                        " lies outside the years 0 to 9999");
        writeElement(depth, "date", text);
        return true;
    }

    bool writeContainer(const Plist& value, int depth)
    {
        bool isArray = value.type() == PlistType::Array;
        const char* name = isArray ? "array" : "dict";
        indent(depth);
        if (value.count() == 0) {
            out_.append("<").append(name).append("/>\n");
            return true;
        }
        // Children would sit at depth + 1, and the reader refuses anything beyond its limit. A
        // container with content must therefore stay one level above the limit, while a scalar or
        // an empty container, which has returned by now, may sit on it. The check also bounds the
        // recursion.
        if (depth >= kMaxDepth)
            return fail("the value nests deeper than " + std::to_string(kMaxDepth) + " levels");
        out_.append("<").append(name).append(">\n");
        if (isArray) {
            for (size_t i = 0; i < value.count(); ++i)
                if (!writeValue(value.at(i), depth + 1))
                    return false;
        } else {
            for (const std::string& key : value.keys())
                if (!writeText(depth + 1, "key", key) || !writeValue(value.get(key), depth + 1))
                    return false;
        }
        indent(depth);
        out_.append("</").append(name).append(">\n");
        return true;
    }

    bool writeValue(const Plist& value, int depth)
    {
        bool flag = false;
        int64_t integer = 0;
        double real = 0;
        switch (value.type()) {
        // A null anywhere in the tree makes the whole write fail, rather than vanish from the
        // output.
        case PlistType::Null: return fail("a null value has no property-list form");
        case PlistType::Boolean:
            value.getBool(flag);
            indent(depth);
            out_ += flag ? "<true/>\n" : "<false/>\n";
            return true;
        case PlistType::Integer:
            value.getInteger(integer);
            writeElement(depth, "integer", plisttext::FormatInteger(integer));
            return true;
        case PlistType::Real:
            value.getReal(real);
            writeElement(depth, "real", plisttext::FormatReal(real));
            return true;
        case PlistType::String: return writeText(depth, "string", value.stringValue());
        case PlistType::Data: writeData(depth, value.dataValue()); return true;
        case PlistType::Date: value.getDate(real); return writeDate(depth, real);
        case PlistType::Array:
        case PlistType::Dictionary: return writeContainer(value, depth);
        }
        // The cases above all return, so this is reached only by a type value that none of them
        // names.
        return fail("unknown value type");
    }
};

// Key is listed although it is no value, so that fillDictionary can tell keys from values and
// readValue can name a stray <key> in its message.
enum class ElementKind { True, False, Integer, Real, String, Data, Date, Array, Dict, Key, Unknown };

ElementKind KindOf(const char* name)
{
    static constexpr std::pair<const char*, ElementKind> kKinds[] = {
        {"true", ElementKind::True},       {"false", ElementKind::False},
        {"integer", ElementKind::Integer}, {"real", ElementKind::Real},
        {"string", ElementKind::String},   {"data", ElementKind::Data},
        {"date", ElementKind::Date},       {"array", ElementKind::Array},
        {"dict", ElementKind::Dict},       {"key", ElementKind::Key},
    };
    // Names are compared exactly, so <True> or a name with a namespace prefix comes out as
    // Unknown.
    for (const auto& [elementName, kind] : kKinds)
        if (std::strcmp(name, elementName) == 0)
            return kind;
    return ElementKind::Unknown;
}

bool IsWhitespaceOnly(const char* text)
{
    return xmltext::TrimWhitespace(text).empty();
}

// Reads in stages: size and character checks on the raw bytes, a pugixml parse into a tree, then a
// walk that turns elements into values. A step that fails sets error_ and returns false or a null
// node, and its callers stop at once, so the message describes the first problem met. Use an
// instance for one read, because error_ is not cleared at the start.
class PlistXmlReader {
public:
    explicit PlistXmlReader(const PlistReadLimits& limits) : limits_(limits) {}

    Plist read(std::string_view text)
    {
        // The size comes first, so that an oversized document costs neither a scan nor a parse.
        if (text.size() > limits_.maxBytes) {
            error_ = "the document is larger than " + std::to_string(limits_.maxBytes) + " bytes";
            return {};
        }
        size_t offset = 0;
        std::string problem;
        if (!xmltext::CheckCharacters(text, offset, problem)) {
            error_ = "at byte " + std::to_string(offset) + ": " + problem;
            return {};
        }
        // Entities stay undecoded here so that only the references this reader knows pass.
        constexpr unsigned kOptions = pugi::parse_cdata | pugi::parse_eol | pugi::parse_doctype |
                                      pugi::parse_declaration | pugi::parse_ws_pcdata;
        pugi::xml_document document;
        // The options keep whitespace-only text, so that <string> </string> yields one space and
        // not an empty string. In return, the line breaks and tabs between elements turn up as
        // text nodes, which checkBetweenElements has to let pass.
        pugi::xml_parse_result parsed =
            document.load_buffer(text.data(), text.size(), kOptions, pugi::encoding_utf8);
        if (!parsed) {
            error_ = "at byte " + std::to_string(parsed.offset) + ": malformed XML (" +
                     parsed.description() + ")";
            return {};
        }
        pugi::xml_node root = plistElement(document);
        pugi::xml_node valueElement = root ? singleValueElement(root) : pugi::xml_node();
        // readValue makes the value, and fillContainer then adds the children if it is a
        // container. If either fails, an empty Plist is returned, so a partly filled value does
        // not get out.
        Plist value;
        if (!valueElement || !readValue(valueElement, 1, value) ||
            !fillContainer(valueElement, value, 1))
            return {};
        return value;
    }

    std::string error_;

private:
    bool fail(const pugi::xml_node& node, const std::string& message)
    {
        error_ = "at byte " + std::to_string(node.offset_debug()) + ": " + message;
        return false;
    }

    static std::string Describe(const pugi::xml_node& element)
    {
        // A document node has no name and would otherwise be printed as "<>".
        if (element.type() == pugi::node_document)
            return "the document";
        return "<" + std::string(element.name()) + ">";
    }

    // A text node between elements may only be whitespace.
    bool checkBetweenElements(const pugi::xml_node& node, const pugi::xml_node& parent)
    {
        // A CDATA section is refused here even when it is blank. Comments and processing
        // instructions do not turn up at all, because the parse options leave them out of the
        // tree.
        if (node.type() == pugi::node_pcdata && IsWhitespaceOnly(node.value()))
            return true;
        return fail(node, "unexpected text in " + Describe(parent));
    }

    bool checkProlog(const pugi::xml_node& node)
    {
        if (node.type() == pugi::node_declaration) {
            const char* encoding = node.attribute("encoding").value();
            // A missing encoding attribute reads as an empty string and passes. The bytes were
            // parsed as UTF-8 whatever the declaration says, so text in another encoding would be
            // misread.
            if (*encoding && strcasecmp(encoding, "UTF-8") != 0)
                return fail(node, "the encoding " + Quoted(encoding) + " is not UTF-8");
            return true;
        }
        if (node.type() == pugi::node_doctype) {
            // A "[" opens the internal subset, the place where a document declares its own
            // entities. A document type that merely names an external definition passes, and
            // pugixml does not load that definition.
            if (std::strchr(node.value(), '['))
                return fail(node, "the document type declares its own entities or elements");
            return true;
        }
        return checkBetweenElements(node, node.parent());
    }

    pugi::xml_node plistElement(const pugi::xml_document& document)
    {
        pugi::xml_node root;
        // The loop goes on after the root element has been found, so that whatever follows it is
        // checked as well.
        for (pugi::xml_node node : document.children()) {
            if (node.type() != pugi::node_element) {
                if (!checkProlog(node))
                    return {};
            } else if (root) {
                fail(node, "a second root element " + Describe(node));
                return {};
            } else {
                root = node;
            }
        }
        // The parser has already refused a document without an element.
        if (std::strcmp(root.name(), "plist") != 0) {
            fail(root, "the root element is " + Describe(root) + ", not <plist>");
            return {};
        }
        return root;
    }

    pugi::xml_node singleValueElement(const pugi::xml_node& plist)
    {
        pugi::xml_node value;
        for (pugi::xml_node node : plist.children()) {
            if (node.type() != pugi::node_element) {
                if (!checkBetweenElements(node, plist))
                    return {};
            } else if (value) {
                fail(node, "<plist> holds more than one value");
                return {};
            } else {
                value = node;
            }
        }
        // The null node returned in this case means failure, just like the early returns above,
        // and error_ is set each time.
        if (!value)
            fail(plist, "<plist> holds no value");
        return value;
    }

    // The character data of a leaf element, references decoded.
    bool readText(const pugi::xml_node& element, std::string& text)
    {
        // Text and CDATA pieces are joined in document order. CDATA is literal and goes in as it
        // is, while ordinary text still has its references and passes through DecodeReferences:
        // a<![CDATA[&amp;]]>b keeps the five characters "&amp;" between the letters. An element
        // without children gives empty text and succeeds.
        text.clear();
        std::string decoded;
        std::string problem;
        for (pugi::xml_node node : element.children()) {
            if (node.type() == pugi::node_cdata) {
                text += node.value();
            } else if (node.type() != pugi::node_pcdata) {
                return fail(node, "unexpected element " + Describe(node) + " inside " +
                                      Describe(element));
            } else if (!xmltext::DecodeReferences(node.value(), decoded, problem)) {
                return fail(node, problem);
            } else {
                text += decoded;
            }
        }
        return true;
    }

    template <typename T>
    bool readScalar(const pugi::xml_node& element, const char* what,
                    bool (*parse)(std::string_view, T&), Plist (*make)(T), Plist& value)
    {
        std::string text;
        if (!readText(element, text))
            return false;
        T parsed{};
        // Empty text is left for parse to judge: <integer/> is refused because ParseWhole needs at
        // least one character, while <data/> decodes to zero bytes. The message quotes the text
        // untrimmed.
        if (!parse(xmltext::TrimWhitespace(text), parsed))
            return fail(element, "malformed " + std::string(what) + " " + Quoted(text));
        value = make(std::move(parsed));
        return true;
    }

    bool readEmpty(const pugi::xml_node& element, bool flag, Plist& value)
    {
        std::string text;
        if (!readText(element, text))
            return false;
        // <true/> and <true> </true> are equal. A nested element has already been refused by
        // readText.
        if (!xmltext::TrimWhitespace(text).empty())
            return fail(element, Describe(element) + " holds text");
        value = Plist::boolean(flag);
        return true;
    }

    // Reads a leaf completely; a container comes back empty, to be filled once it has its place,
    // so that putting it in its parent costs nothing.
    bool readValue(const pugi::xml_node& element, int depth, Plist& value)
    {
        // Leaves count as a level too: with a limit of 2, a root array may hold numbers or empty
        // arrays, but no array that has content. Since each nested value passes through here
        // before its children are read, the limit also bounds the recursion and with it the stack.
        if (depth > limits_.maxDepth)
            return fail(element,
                        "the values nest deeper than " + std::to_string(limits_.maxDepth) + " levels");
        std::string text;
        switch (KindOf(element.name())) {
        case ElementKind::True: return readEmpty(element, true, value);
        case ElementKind::False: return readEmpty(element, false, value);
        case ElementKind::Integer:
            return readScalar<int64_t>(element, "integer", plisttext::ParseInteger, Plist::integer,
                                       value);
        case ElementKind::Real:
            return readScalar<double>(element, "real", plisttext::ParseReal, Plist::real, value);
        case ElementKind::Date:
            return readScalar<double>(element, "date", plisttext::ParseDate, Plist::date, value);
        case ElementKind::Data:
            return readScalar<std::vector<uint8_t>>(element, "base64 data",
                                                    plisttext::DecodeBase64, Plist::data, value);
        case ElementKind::String:
            if (!readText(element, text))
                return false;
            value = Plist::string(std::move(text));
            return true;
        case ElementKind::Array: value = Plist::array(); return true;
        case ElementKind::Dict: value = Plist::dictionary(); return true;
        case ElementKind::Key: return fail(element, "<key> outside a <dict>");
        case ElementKind::Unknown: break;
        }
        return fail(element, "unknown element " + Describe(element));
    }

    bool fillContainer(const pugi::xml_node& element, Plist& container, int depth)
    {
        // A leaf is already complete after readValue, so the default case has nothing left to do
        // and reports success.
        switch (container.type()) {
        case PlistType::Array: return fillArray(element, container, depth);
        case PlistType::Dictionary: return fillDictionary(element, container, depth);
        default: return true;
        }
    }

    // Puts the value in its place first, then fills it.
    template <typename Insert>
    bool readChild(const pugi::xml_node& element, int depth, Insert insert)
    {
        Plist value;
        if (!readValue(element, depth, value))
            return false;
        // insert receives a copy of the still empty container, and the children are added to value
        // afterwards. This works only because copies of a container share their contents; with
        // deep copies the parent would keep an empty one.
        insert(value);
        return fillContainer(element, value, depth);
    }

    bool fillArray(const pugi::xml_node& element, Plist& array, int depth)
    {
        for (pugi::xml_node node : element.children()) {
            if (node.type() != pugi::node_element) {
                if (!checkBetweenElements(node, element))
                    return false;
            } else if (!readChild(node, depth + 1, [&array](Plist v) { array.append(v); })) {
                return false;
            }
        }
        return true;
    }

    bool fillDictionary(const pugi::xml_node& element, Plist& dictionary, int depth)
    {
        // Holds the pending key from its <key> element until its value has been read. Two keys in
        // a row, a value without a key and a key left over at the end all show up as a wrong state
        // of this optional.
        std::optional<std::string> key;
        pugi::xml_node keyElement;
        for (pugi::xml_node node : element.children()) {
            if (node.type() != pugi::node_element) {
                if (!checkBetweenElements(node, element))
                    return false;
            } else if (KindOf(node.name()) == ElementKind::Key) {
                // The error is placed at keyElement, the key that lacks a value, and not at the
                // node that revealed the gap.
                if (key)
                    return fail(keyElement, "the key " + Quoted(*key) + " has no value");
                // An empty <key/> still counts as a key, since the optional is engaged even when
                // its string is empty.
                key.emplace();
                keyElement = node;
                if (!readText(node, *key))
                    return false;
                // A duplicate fails the whole document, so no entry is replaced or dropped in
                // silence.
                if (dictionary.contains(*key))
                    return fail(node, "duplicate key " + Quoted(*key));
            } else if (!key) {
                return fail(node, Describe(node) + " in a <dict> has no <key>");
            } else {
                // key is captured by reference, so it must stay set until readChild has called
                // insert; the reset comes after that.
                auto insert = [&dictionary, &key](Plist v) { dictionary.set(*key, v); };
                if (!readChild(node, depth + 1, insert))
                    return false;
                key.reset();
            }
        }
        if (key)
            return fail(keyElement, "the key " + Quoted(*key) + " has no value");
        return true;
    }

    PlistReadLimits limits_;
};

} // namespace

std::string WritePlistXml(const Plist& value, std::string* error)
{
    PlistXmlWriter writer;
    // An empty result means failure, since a written document has at least its header. The
    // explicit move is needed because out_ is a member and would otherwise be copied on return.
    if (writer.write(value))
        return std::move(writer.out_);
    if (error)
        *error = writer.error_;
    return {};
}

Plist ReadPlistXml(std::string_view text, std::string* error, const PlistReadLimits& limits)
{
    PlistXmlReader reader(limits);
    Plist value = reader.read(text);
    // A failed read gives a default-made Plist, which no element yields, so it serves as the
    // failure mark. error may be null when the caller wants no message, and it is left untouched
    // on success.
    if (!value && error)
        *error = reader.error_;
    return value;
}

} // namespace plat
