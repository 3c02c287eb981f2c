/*
 * Reads the XML of a UI description into maps by name and trees of view nodes, and answers
 * look-ups in them. parseFile and parseString hand the whole input to a Reader made for that one
 * parse. Expat calls its handlers for each start and end tag, and a stack of contexts decides what
 * a tag means where it stands. Entries are stored as their start tags arrive, a template only when
 * its end tag does. finish then moves the Reader's content into the description, or fail empties
 * the description and keeps the message.
 */
#include "platform/vstgui/UIDescription.h"

#include "platform/vstgui/UIResourceFile.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace VSTGUI
{
namespace
{
// Input reaches Expat, whose lengths are ints, in pieces of at most this size.
constexpr std::size_t kChunkBytes = std::size_t{1} << 16;
// The cast of a piece's length to int in feed relies on this bound.
static_assert(kChunkBytes <= static_cast<std::size_t>(INT_MAX));

// Expat passes attributes as one flat array, name, value, name, value, closed by a null, hence the
// step of two. The result points into Expat's memory and holds only until the handler returns, so
// callers copy what they keep.
const char* findAttribute(const XML_Char** attributes, std::string_view name)
{
    for (const XML_Char** a = attributes; a[0]; a += 2)
        if (name == a[0])
            return a[1];
    return nullptr;
}

// For error messages only: quotes inside the text are not escaped.
std::string quoted(std::string_view text)
{
    std::string result;
    result.reserve(text.size() + 2);
    result += '"';
    result += text;
    result += '"';
    return result;
}
} // namespace

// Builds a Content from Expat's events. Every element opens a context: a section of resources,
// a template or a view being built, or a subtree that is skipped (unknown elements, and what an
// entry or a skipped element contains). The first error stops the parser for good.
class UIDescription::Reader
{
public:
    Reader() : m_parser(XML_ParserCreate(nullptr))
    {
        // Without a parser the Reader is born failed. feed then returns at once, so the null
        // parser never reaches XML_Parse.
        if (!m_parser)
        {
            m_failed = true;
            m_error = "out of memory";
            return;
        }
        // The handlers find the Reader through this pointer, so the object must stay at its
        // address while the parser exists.
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &Reader::onStart, &Reader::onEnd);
        XML_SetStartDoctypeDeclHandler(m_parser, &Reader::onDoctype);
    }
    ~Reader()
    {
        if (m_parser)
            XML_ParserFree(m_parser);
    }
    // A copy would free the same parser twice, and both the parser's user data and m_nodes would
    // still point into the first object.
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // The next piece of the input; final once, after the last piece (which may be empty).
    void feed(const char* data, std::size_t size, bool final)
    {
        if (m_failed)
            return;
        // The body runs at least once, so even an empty input makes a final call and Expat can
        // report the missing root element.
        do
        {
            const std::size_t piece = std::min(size, kChunkBytes);
            // With 100000 bytes and final set, the first piece of 65536 is not the last; the
            // second, of 34464, is.
            const bool last = final && piece == size;
            if (XML_Parse(m_parser, data, static_cast<int>(piece), last ? XML_TRUE : XML_FALSE) ==
                XML_STATUS_ERROR)
                return onExpatError();
            data += piece;
            size -= piece;
        } while (size > 0);
    }

    bool failed() const { return m_failed; }
    const std::string& error() const { return m_error; }
    Content& content() { return m_content; }

private:
    // How the children of an open element are read. startElement looks only at the innermost
    // context, so each value must carry all that its children need to know.
    enum class Context
    {
        root,
        bitmaps,
        colors,
        fonts,
        controlTags,
        templateNode,
        viewNode,
        skipped,
    };

    static void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char** attributes)
    {
        auto& reader = *static_cast<Reader*>(user);
        if (reader.m_failed)
            return;
        // No exception may unwind through Expat's C code, so whatever is thrown ends here and
        // becomes a failure.
        try
        {
            reader.startElement(name, attributes);
        }
        catch (...)
        {
            reader.failOutOfMemory();
        }
    }
    static void XMLCALL onEnd(void* user, const XML_Char*)
    {
        auto& reader = *static_cast<Reader*>(user);
        // Expat may still report the end of an empty element after its start handler stopped the
        // parser. That element pushed no context, so handling its end would pop its parent's.
        if (reader.m_failed)
            return;
        try
        {
            reader.endElement();
        }
        catch (...)
        {
            reader.failOutOfMemory();
        }
    }
    static void XMLCALL onDoctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*,
                                  int)
    {
        auto& reader = *static_cast<Reader*>(user);
        if (reader.m_failed)
            return;
        // A UI description needs no DTD; refusing it rules out entity expansion altogether.
        try
        {
            reader.failHere("document type declarations are not allowed");
        }
        catch (...)
        {
            reader.failOutOfMemory();
        }
    }

    // Pushes exactly one context for an accepted element, which endElement pops again. The early
    // returns after an error push none; later events are ignored by then.
    void startElement(std::string_view element, const XML_Char** attributes)
    {
        // The stack holds the elements already open: with 256 of them this one would be level 257
        // and is refused. Skipped elements count too. The limit also bounds the recursion that
        // destroys a tree of nested nodes.
        if (static_cast<int>(m_contexts.size()) >= kMaxNestingDepth)
        {
            failHere("elements nested deeper than " + std::to_string(kMaxNestingDepth) + " levels");
            return;
        }
        // Only the root element finds the stack empty, since Expat itself rejects a second root as
        // malformed.
        if (m_contexts.empty())
        {
            if (element != kRootElement)
            {
                fail("not a UI description: root element " + quoted(element) + ", expected " +
                     quoted(kRootElement));
                return;
            }
            m_contexts.push_back(Context::root);
            return;
        }
        // Stays skipped for unknown elements, for entries such as a color once they are read, and
        // for everything inside them. None of these is an error.
        Context next = Context::skipped;
        switch (m_contexts.back())
        {
        case Context::root:
            next = sectionOf(element);
            // A template counts only directly below the root; inside another template the same
            // element is skipped.
            if (next == Context::templateNode && !beginTemplate(attributes))
                return;
            break;
        case Context::bitmaps:
            if (element == "bitmap" && !readBitmap(attributes))
                return;
            break;
        case Context::colors:
            if (element == "color" && !readColor(attributes))
                return;
            break;
        case Context::fonts:
            if (element == "font" && !readFont(attributes))
                return;
            break;
        case Context::controlTags:
            if (element == "control-tag" && !readControlTag(attributes))
                return;
            break;
        case Context::templateNode:
        case Context::viewNode:
            if (element == "view")
            {
                // m_nodes is not empty in these two contexts: beginTemplate puts the template in
                // it, and each open view adds itself.
                UINode& parent = *m_nodes.back();
                parent.children.push_back(nodeOf(element, attributes));
                // Stays valid: the parent gets no further child before this one ends.
                m_nodes.push_back(&parent.children.back());
                next = Context::viewNode;
            }
            break;
        case Context::skipped:
            break;
        }
        // Entries are pushed as well, though they are read already, because their end tags will
        // pop a context.
        m_contexts.push_back(next);
    }

    void endElement()
    {
        // Expat checks that tags match before it reports an end, so the stack has an entry for it.
        const Context ended = m_contexts.back();
        m_contexts.pop_back();
        if (ended == Context::viewNode)
            m_nodes.pop_back();
        else if (ended == Context::templateNode)
        {
            // The pointers lead into m_template, so they go before it is moved away. Only now does
            // the template enter the content, complete with its views.
            m_nodes.clear();
            m_content.templates.insert_or_assign(std::move(m_templateName), std::move(m_template));
            // insert_or_assign moves the name only when the key is new, and a moved-from node has
            // no promised state, so both are reset for the next template.
            m_templateName.clear();
            m_template = UINode{};
        }
    }

    static Context sectionOf(std::string_view element)
    {
        if (element == "bitmaps")
            return Context::bitmaps;
        if (element == "colors")
            return Context::colors;
        if (element == "fonts")
            return Context::fonts;
        if (element == "control-tags")
            return Context::controlTags;
        if (element == "template")
            return Context::templateNode;
        return Context::skipped;
    }

    // Copies the attributes uninterpreted, as Expat's strings end with the handler. XML forbids
    // the same attribute twice in a tag, so no value overwrites another.
    static UINode nodeOf(std::string_view element, const XML_Char** attributes)
    {
        UINode node;
        node.element = element;
        for (const XML_Char** a = attributes; a[0]; a += 2)
            node.attributes.setAttribute(a[0], a[1]);
        return node;
    }

    // The entry's non-empty name, or null after reporting the error.
    const char* entryName(std::string_view element, const XML_Char** attributes)
    {
        const char* name = findAttribute(attributes, "name");
        // An empty name is refused like a missing one.
        if (name && *name)
            return name;
        failHere(std::string(element) + " without a name");
        return nullptr;
    }

    bool beginTemplate(const XML_Char** attributes)
    {
        const char* name = entryName("template", attributes);
        if (!name)
            return false;
        m_templateName = name;
        m_template = nodeOf("template", attributes);
        // Starts the chain afresh with the template as parent of its first views. m_template is a
        // member and does not move while the template is open, so the pointer holds.
        m_nodes.assign(1, &m_template);
        return true;
    }

    // Like the other read functions, returns false only after failHere has stopped the parser, so
    // startElement can simply return. The path is kept as text; the file is not touched.
    bool readBitmap(const XML_Char** attributes)
    {
        const char* name = entryName("bitmap", attributes);
        if (!name)
            return false;
        const char* path = findAttribute(attributes, "path");
        if (!path || !*path)
            return failHere("bitmap " + quoted(name) + " without a path");
        m_content.bitmapPaths.insert_or_assign(name, path);
        return true;
    }

    bool readColor(const XML_Char** attributes)
    {
        const char* name = entryName("color", attributes);
        if (!name)
            return false;
        // rgba wins when both are given.
        const char* key = "rgba";
        const char* text = findAttribute(attributes, "rgba");
        // rgb is tried only when rgba is absent: an rgba that is present but unreadable is an
        // error, even beside a good rgb. key remembers which one was read, for the message.
        if (!text)
        {
            key = "rgb";
            text = findAttribute(attributes, "rgb");
        }
        CColor colour;
        if (!text)
            return failHere("color " + quoted(name) + " without rgba or rgb");
        if (!CColor::fromString(text, colour))
            return failHere("color " + quoted(name) + ": " + key + " " + quoted(text) +
                            " is not a colour");
        m_content.colors.insert_or_assign(name, colour);
        return true;
    }

    bool readFont(const XML_Char** attributes)
    {
        const char* name = entryName("font", attributes);
        if (!name)
            return false;
        // Starts from the defaults of UIFontEntry, size 12 and neither bold nor italic, which stay
        // for attributes the element leaves out.
        UIFontEntry font;
        const char* family = findAttribute(attributes, "font-name");
        if (!family || !*family)
            return failHere("font " + quoted(name) + " without a font-name");
        font.family = family;
        // Written as a negated comparison so that a NaN, which compares false with everything, is
        // refused along with zero and negative sizes.
        if (const char* size = findAttribute(attributes, "size"))
            if (!UIAttributes::parseDouble(size, font.size) || !(font.size > 0.0))
                return failHere("font " + quoted(name) + ": size " + quoted(size) +
                                " is not a positive number");
        // Each pair ties an attribute to the member it fills, so both share one check and one
        // message.
        for (const auto& [key, flag] : {std::pair<const char*, bool*>{"bold", &font.bold},
                                        std::pair<const char*, bool*>{"italic", &font.italic}})
            if (const char* text = findAttribute(attributes, key))
                if (!UIAttributes::parseBoolean(text, *flag))
                    return failHere("font " + quoted(name) + ": " + key + " " + quoted(text) +
                                    " is neither true nor false");
        // Reached only when every attribute was good, so a half-read font is never stored.
        m_content.fonts.insert_or_assign(name, std::move(font));
        return true;
    }

    bool readControlTag(const XML_Char** attributes)
    {
        const char* name = entryName("control-tag", attributes);
        if (!name)
            return false;
        const char* text = findAttribute(attributes, "tag");
        int32_t tag = -1;
        if (!text)
            return failHere("control-tag " + quoted(name) + " without a tag");
        if (!parseControlTag(text, tag))
            return failHere("control-tag " + quoted(name) + ": tag " + quoted(text) +
                            " is neither a non-negative integer nor four characters in quotes");
        m_content.controlTags.insert_or_assign(name, tag);
        return true;
    }

    std::string location(XML_Size line, XML_Size column) const
    {
        // Expat counts columns from 0; editors count them from 1.
        return "line " + std::to_string(line) + ", column " + std::to_string(column + 1) + ": ";
    }

    // Both stop the parser for good and return false; failHere puts the current position first.
    bool failHere(const std::string& message)
    {
        // Inside a handler Expat's position is that of the event being reported, so the message
        // points at the start of the offending tag.
        return fail(
            location(XML_GetCurrentLineNumber(m_parser), XML_GetCurrentColumnNumber(m_parser)) +
            message);
    }

    // Takes a finished message and allocates nothing itself. If building the text throws, that
    // happens before this call, and the handler's catch records the failure instead.
    bool fail(std::string message)
    {
        m_failed = true;
        m_error = std::move(message);
        // XML_FALSE makes the stop final: the running XML_Parse returns an error, which leads feed
        // to onExpatError.
        XML_StopParser(m_parser, XML_FALSE);
        return false;
    }

    // Leaves the message empty rather than building one while memory is short; onExpatError fills
    // it in later.
    void failOutOfMemory()
    {
        m_failed = true;
        m_error.clear();
        XML_StopParser(m_parser, XML_FALSE);
    }

    // Runs for both kinds of error: malformed XML found by Expat, and a stop by a handler. For the
    // latter Expat's own code says only that parsing was aborted, so the handler's message is
    // kept.
    void onExpatError()
    {
        const XML_Error code = XML_GetErrorCode(m_parser);
        if (m_failed)
        {
            // Stopped by a handler, which said why (or ran out of memory saying it).
            if (m_error.empty())
                m_error = "out of memory";
            return;
        }
        m_failed = true;
        const XML_LChar* text = XML_ErrorString(code);
        m_error =
            location(XML_GetCurrentLineNumber(m_parser), XML_GetCurrentColumnNumber(m_parser)) +
            (text ? text : "malformed XML");
    }

    XML_Parser m_parser = nullptr;
    // Set by every error and never reset; feed and the handlers do nothing once it is true.
    bool m_failed = false;
    std::string m_error;
    // May be partly filled after an error; finish takes it only from a Reader that did not fail.
    Content m_content;
    // One entry for each open element, so its size is the nesting level.
    std::vector<Context> m_contexts;
    // The template being read and the chain of nodes down to the innermost open view.
    std::string m_templateName;
    UINode m_template;
    // The first points to m_template, each further one to a child of the one before; the last is
    // where the next view goes.
    std::vector<UINode*> m_nodes;
};

bool UIDescription::parseString(std::string_view xml)
{
    // Exactly 16777216 bytes still pass. The shift turns the limit into the 16 of the message.
    if (xml.size() > kMaxInputBytes)
        return fail("input larger than " + std::to_string(kMaxInputBytes >> 20) + " MiB");
    Reader reader;
    reader.feed(xml.data(), xml.size(), true);
    return finish(reader, {});
}

bool UIDescription::parseFile(const std::string& path)
{
    std::string bytes;
    std::string error;
    // The error already names the file, so the path is not put before it as it is for parse
    // errors.
    if (!readResourceFile(path, kMaxInputBytes, bytes, error))
        return fail(std::move(error));
    Reader reader;
    reader.feed(bytes.data(), bytes.size(), true);
    // The temporary string lives until finish returns, so the view of it stays valid.
    return finish(reader, path + ": ");
}

bool UIDescription::finish(Reader& reader, std::string_view source)
{
    if (reader.failed())
        return fail(std::string(source) + reader.error());
    m_content = std::move(reader.content());
    m_lastError.clear();
    return true;
}

// Returns false so that callers can return its result directly.
bool UIDescription::fail(std::string message)
{
    m_content = Content{};
    m_lastError = std::move(message);
    return false;
}

void UIDescription::clear()
{
    m_content = Content{};
    m_lastError.clear();
}

// Also true after a successful parse of a file that defines nothing; lastError tells that from a
// failure.
bool UIDescription::empty() const
{
    return m_content.bitmapPaths.empty() && m_content.colors.empty() && m_content.fonts.empty() &&
           m_content.controlTags.empty() && m_content.templates.empty();
}

bool UIDescription::lookupColor(std::string_view name, CColor& out) const
{
    // The maps compare with std::less<>, so a string_view is looked up without making a string.
    const auto it = m_content.colors.find(name);
    if (it == m_content.colors.end())
        return CColor::fromString(name, out);
    out = it->second;
    return true;
}

int32_t UIDescription::lookupControlTag(std::string_view name) const
{
    // Stored tags went through parseControlTag and are never negative, so -1 can only mean that
    // nothing was found.
    const auto it = m_content.controlTags.find(name);
    if (it != m_content.controlTags.end())
        return it->second;
    int32_t tag = -1;
    return parseControlTag(name, tag) ? tag : -1;
}

// Null for an unknown name. This pointer and those from the two look-ups below lead into the
// content and hold until the next parse or clear.
const std::string* UIDescription::lookupBitmapPath(std::string_view name) const
{
    const auto it = m_content.bitmapPaths.find(name);
    return it == m_content.bitmapPaths.end() ? nullptr : &it->second;
}

const UIFontEntry* UIDescription::lookupFont(std::string_view name) const
{
    const auto it = m_content.fonts.find(name);
    return it == m_content.fonts.end() ? nullptr : &it->second;
}

const UINode* UIDescription::getTemplate(std::string_view name) const
{
    const auto it = m_content.templates.find(name);
    return it == m_content.templates.end() ? nullptr : &it->second;
}

std::vector<std::string> UIDescription::templateNames() const
{
    std::vector<std::string> names;
    names.reserve(m_content.templates.size());
    for (const auto& entry : m_content.templates)
        names.push_back(entry.first);
    return names;
}

bool UIDescription::parseControlTag(std::string_view text, int32_t& out)
{
    constexpr std::size_t kQuotedCodeLength = 6;
    // Two quotes and four characters. An unquoted 123456 has the same length and goes on to the
    // decimal reading.
    if (text.size() == kQuotedCodeLength && text.front() == '\'' && text.back() == '\'')
    {
        uint32_t code = 0;
        // Bytes above 0x7F are refused whether char is signed, when they fall below 0x20, or
        // unsigned, when they exceed 0x7E.
        for (const char c : text.substr(1, 4))
        {
            // Printable ASCII only, which also keeps the value positive.
            if (c < 0x20 || c > 0x7E)
                return false;
            // The first character ends up in the highest byte: 'prst' gives 0x70727374, which is
            // 1886548852.
            code = (code << 8) | static_cast<unsigned char>(c);
        }
        out = static_cast<int32_t>(code);
        return true;
    }
    // Read into a local first, so that out changes only on success.
    int32_t value = 0;
    if (!UIAttributes::parseInteger(text, value) || value < 0)
        return false;
    out = value;
    return true;
}

} // namespace VSTGUI
