#include "pemblon/xml/XMLTree.h"

#include "pemblon/core/Defines.h"
#include "pemblon/xml/XMLErrorScope.h"
#include "pemblon/xml/XMLException.h"
#include "platform/common/Cp1252.h"
#include "platform/common/Utf.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <wx/translation.h>

#include <libxml/encoding.h>
#include <libxml/entities.h>
#include <libxml/hash.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/uri.h>
#include <libxml/valid.h>
#include <libxml/xinclude.h>

namespace PBN {
namespace XML {

namespace {

using Reload = XMLTree::Reload;

// Strings longer than these are left to the parser, which has limits of its own on them.
constexpr size_t longName = XML_MAX_NAME_LENGTH / 2;
constexpr size_t longText = XML_MAX_TEXT_LENGTH / 2;

constexpr const char* xmlnsNamespace = "http://www.w3.org/2000/xmlns/";

void raise(Reload& verdict, const Reload& other) {
    if (static_cast<int>(other) > static_cast<int>(verdict)) {
        verdict = other;
    }
}

// xmlStrEqual for strings that are not null, without the call where the first bytes already
// tell: the check compares names and namespaces of every element and attribute.
bool same(const xmlChar* a, const xmlChar* b) {
    return a == b || (a[0] == b[0] && xmlStrEqual(a, b) != 0);
}

std::string_view view(const xmlChar* text) {
    return text == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(text));
}

// Name characters as the parser reads them (XML 1.0 fifth edition). The colon is left out: in a
// name the tree holds it would be read as a prefix.
constexpr bool isNameStart(const char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

constexpr bool isNameChar(const char32_t c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// The same for ASCII, looked up: most names are ASCII, and a save checks every one.
struct AsciiNames {
    bool start[128] = {};
    bool rest[128] = {};
    constexpr AsciiNames() {
        for (char32_t c = 0; c < 128; ++c) {
            start[c] = isNameStart(c);
            rest[c] = isNameChar(c);
        }
    }
};
constexpr AsciiNames asciiNames;

// Whether the name is one the parser reads as it stands; `ascii` tells whether it is all ASCII.
bool isNCName(const xmlChar* name, bool& ascii) {
    ascii = true;
    const std::string_view bytes = view(name);
    size_t at = 0;
    while (at < bytes.size()) {
        const bool first = at == 0;
        const unsigned char b = static_cast<unsigned char>(bytes[at]);
        if (b < 0x80) {
            if (!(first ? asciiNames.start[b] : asciiNames.rest[b])) {
                return false;
            }
            ++at;
            continue;
        }
        ascii = false;
        const char32_t c = Utf::next(bytes, at);
        if (c == Utf::invalid || !(first ? isNameStart(c) : isNameChar(c))) {
            return false;
        }
    }
    return !bytes.empty();
}

bool isNCName(const xmlChar* name) {
    bool ascii = true;
    return isNCName(name, ascii);
}

// The characters the output encoding writes as themselves. libxml2 writes any other character as
// a reference, which a name, comment or instruction cannot hold.
enum class Charset { Unicode, Latin1, Ascii, Other };

Charset charsetOf(const std::string& encoding) {
    if (encoding.empty()) {
        return Charset::Unicode;
    }
    xmlCharEncodingHandler* handler = xmlFindCharEncodingHandler(encoding.c_str());
    if (handler == nullptr) {
        return Charset::Other; // the dump itself fails
    }
    const std::string name = handler->name != nullptr ? handler->name : "";
    xmlCharEncCloseFunc(handler);
    const auto is = [&name](const char* other) {
        return xmlStrcasecmp(BAD_CAST name.c_str(), BAD_CAST other) == 0;
    };
    if (is("UTF-8") || is("UTF-16") || is("UTF-16LE") || is("UTF-16BE")) {
        return Charset::Unicode;
    }
    if (is("ISO-8859-1")) {
        return Charset::Latin1;
    }
    return is("ASCII") || is("US-ASCII") ? Charset::Ascii : Charset::Other;
}

// Whether every character of the text (well-formed UTF-8) is written as itself; Unsure where the
// encoding's repertoire is not known here.
Reload written(const Charset& charset, const xmlChar* utf8) {
    const std::string_view bytes = view(utf8);
    size_t at = 0;
    while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80) {
        ++at;
    }
    if (at == bytes.size() || charset == Charset::Unicode) {
        return Reload::Same;
    }
    if (charset != Charset::Latin1) {
        return charset == Charset::Ascii ? Reload::Fails : Reload::Unsure;
    }
    while (at < bytes.size()) {
        const char32_t c = Utf::next(bytes, at);
        if (c == Utf::invalid || c > 0xFF) {
            return Reload::Fails;
        }
    }
    return Reload::Same;
}

Reload nameLoads(const xmlChar* name, const Charset& charset) {
    bool ascii = true;
    if (!isNCName(name, ascii)) {
        return Reload::Fails;
    }
    if (view(name).size() > longName) {
        return Reload::Unsure;
    }
    return ascii ? Reload::Same : written(charset, name);
}

// The verdicts on names met before in one check, by address: a parsed document keeps one copy of
// each name, so most elements and attributes repeat a name already judged.
class NameVerdicts {
public:
    explicit NameVerdicts(const Charset& charset) : charset(charset) {}
    Reload of(const xmlChar* name) {
        const size_t slot = (reinterpret_cast<uintptr_t>(name) >> 3) % slots;
        if (names[slot] != name || name == nullptr) {
            names[slot] = name;
            verdicts[slot] = nameLoads(name, charset);
        }
        return verdicts[slot];
    }

private:
    static constexpr size_t slots = 64;
    const Charset charset;
    const xmlChar* names[slots] = {};
    Reload verdicts[slots] = {};
};

bool isAbsoluteURI(const xmlChar* href) {
    xmlURI* uri = xmlParseURI(reinterpret_cast<const char*>(href));
    const bool absolute = uri != nullptr && uri->scheme != nullptr;
    xmlFreeURI(uri);
    return absolute;
}

const xmlChar* hrefOf(const xmlNs* ns) {
    return ns == nullptr || ns->href == nullptr ? BAD_CAST "" : ns->href;
}

// A declaration (other than of the xml prefix, which is never written) the parser takes as it
// stands: neither reserved namespace bound, a prefix never bound to the empty name, and a name
// written as it is (the declaration's value is written unescaped, so "&" would be read as a
// reference).
bool declarationLoads(const xmlNs* ns) {
    const bool xmlName = xmlStrEqual(ns->href, XML_XML_NAMESPACE) != 0;
    if (xmlStrEqual(ns->href, BAD_CAST xmlnsNamespace) || xmlStrchr(hrefOf(ns), '&') != nullptr) {
        return false;
    }
    if (ns->prefix == nullptr) {
        return !xmlName && (ns->href == nullptr || ns->href[0] == '\0' || isAbsoluteURI(ns->href));
    }
    if (!isNCName(ns->prefix) || xmlStrEqual(ns->prefix, BAD_CAST "xmlns")) {
        return false;
    }
    return !xmlName && ns->href != nullptr && ns->href[0] != '\0' && isAbsoluteURI(ns->href);
}

// The namespace the parser gives a name written with `prefix` at `element`: the nearest
// declaration of the prefix written on the element or an ancestor; null when none is.
const xmlChar* declared(const xmlNode* element, const xmlChar* prefix) {
    if (xmlStrEqual(prefix, BAD_CAST "xml")) {
        return XML_XML_NAMESPACE;
    }
    for (const xmlNode* n = element; n != nullptr && n->type == XML_ELEMENT_NODE; n = n->parent) {
        for (const xmlNs* d = n->nsDef; d != nullptr; d = d->next) {
            if (d->prefix != nullptr && xmlStrEqual(d->prefix, prefix)) {
                return hrefOf(d);
            }
        }
    }
    return nullptr;
}

// The namespace a reference written with its prefix (or none) is read in; null when the prefix is
// not declared there. An unprefixed attribute is in no namespace; an unprefixed element in the
// default namespace in scope (`defaultNs`).
const xmlChar* readIn(const xmlNode* element, const xmlNs* ns, const xmlChar* defaultNs) {
    if (ns != nullptr && ns->prefix != nullptr) {
        return declared(element, ns->prefix);
    }
    return defaultNs;
}

// Well-formed UTF-8 whose every character XML 1.0 takes.
bool xmlChars(const std::string_view& utf8) {
    size_t at = 0;
    // Eight bytes at a time while they are printable ASCII, as most text is.
    constexpr uint64_t ones = 0x0101010101010101ULL;
    constexpr uint64_t highBits = 0x8080808080808080ULL;
    while (at + 8 <= utf8.size()) {
        uint64_t word = 0;
        std::memcpy(&word, utf8.data() + at, 8);
        if (((word | ((word - 0x20 * ones) & ~word)) & highBits) != 0) {
            break; // a byte of 0x80 or more, or below 0x20
        }
        at += 8;
    }
    while (at < utf8.size()) {
        const unsigned char b = static_cast<unsigned char>(utf8[at]);
        if (b < 0x80) {
            if (b < 0x20 && b != 0x09 && b != 0x0A && b != 0x0D) {
                return false;
            }
            ++at;
            continue;
        }
        const char32_t c = Utf::next(utf8, at);
        if (c == Utf::invalid || c == 0xFFFE || c == 0xFFFF) {
            return false;
        }
    }
    return true;
}

// Text written escaped (element text, attribute values): it loads as it stands when XML takes
// every character.
Reload textLoads(const xmlNode* text, const std::string_view& bytes) {
    if (text->name == xmlStringTextNoenc) {
        return Reload::Unsure; // written unescaped
    }
    if (bytes.size() > longText) {
        return Reload::Unsure;
    }
    return xmlChars(bytes) ? Reload::Same : Reload::Fails;
}

// The namespaces the loader reads XInclude elements in: it replaces an include by what it names
// (or fails), and refuses a fallback outside one.
bool isXInclude(const xmlChar* ns) {
    return xmlStrEqual(ns, XINCLUDE_NS) || xmlStrEqual(ns, XINCLUDE_OLD_NS);
}

// How the document type lets references to entities be judged: not at all (none; only the
// predefined entities are known, which the parser never leaves as references), on the tree
// (an internal subset of entity, element and notation declarations only: nothing there changes
// a name, a namespace or an attribute), or by the parse of the whole document (attribute lists,
// which give defaults and types, parameter entities or an external subset).
enum class DocType { None, Entities, Other };

DocType docTypeOf(const xmlDoc* doc) {
    const xmlDtd* dtd = doc->intSubset;
    if (dtd == nullptr) {
        return doc->extSubset == nullptr ? DocType::None : DocType::Other;
    }
    if (doc->extSubset != nullptr || dtd->ExternalID != nullptr || dtd->SystemID != nullptr ||
        (dtd->pentities != nullptr && xmlHashSize(static_cast<xmlHashTable*>(dtd->pentities)) > 0)) {
        return DocType::Other;
    }
    for (const xmlNode* n = dtd->children; n != nullptr; n = n->next) {
        if (n->type != XML_ENTITY_DECL && n->type != XML_ELEMENT_DECL && n->type != XML_COMMENT_NODE &&
            n->type != XML_PI_NODE) {
            return DocType::Other;
        }
    }
    return DocType::Entities;
}

// Whether an entity's markup, as the parser read it, holds an xml:id: an identifier that must be
// unique in the whole document, which a document of the entity's own cannot tell.
bool holdsId(const xmlEntity* entity) {
    bool found = false;
    for (xmlNode* n = entity != nullptr ? entity->children : nullptr; n != nullptr && !found; n = n->next) {
        XMLTree::walk(n, [&found](xmlNode* e) {
            for (const xmlAttr* a = e->type == XML_ELEMENT_NODE ? e->properties : nullptr; a != nullptr;
                 a = a->next) {
                found = found || (a->ns != nullptr && xmlStrEqual(a->ns->href, XML_XML_NAMESPACE) &&
                                  xmlStrEqual(a->name, BAD_CAST "id"));
            }
            return !found;
        });
    }
    return found;
}

// The verdicts on the entity references of one check. With a document type of declarations only,
// each entity referred to is read back once, in a small document of the same type where the
// reference stands as deep as it was met (`confirmed`): the parse covers the declarations as the
// serialiser writes them and the text of each entity, not the whole document. Markup in an
// entity that holds an xml:id, which must be unique in the whole document, is left to the
// parse of the whole.
class EntityVerdicts {
public:
    EntityVerdicts(xmlDoc* doc, const DocType& type) : doc(doc), type(type) {}

    // `depth`: the elements open around the reference; `inAttribute`: in an attribute value.
    Reload of(const xmlNode* reference, const size_t& depth, const bool& inAttribute) {
        if (type == DocType::Other) {
            return Reload::Unsure;
        }
        if (type == DocType::None) {
            return xmlGetPredefinedEntity(reference->name) != nullptr ? Reload::Unsure : Reload::Fails;
        }
        Met& m = meet(reference->name);
        if (inAttribute) {
            m.inAttribute = true;
        } else {
            m.depth = std::max(m.depth, depth);
            m.inContent = true;
        }
        return m.verdict;
    }

    // Whether the references met load as the tree holds them, when read back with the document
    // type in a document of their own; Unsure when that small document does not tell.
    Reload confirmed(const std::string& encoding, const std::string& url, const int& options) const;

private:
    struct Met {
        const xmlChar* name = nullptr;
        Reload verdict = Reload::Same;
        bool inContent = false;
        bool inAttribute = false;
        size_t depth = 0;
    };

    Met& meet(const xmlChar* name) {
        if (last != nullptr && (last->name == name || xmlStrEqual(last->name, name))) {
            return *last;
        }
        for (Met& m : met) {
            if (m.name == name || xmlStrEqual(m.name, name)) {
                last = &m;
                return m;
            }
        }
        Met m;
        m.name = name;
        const xmlEntity* entity = xmlGetDocEntity(doc, name);
        if (entity != nullptr && entity->etype == XML_INTERNAL_PREDEFINED_ENTITY) {
            m.verdict = Reload::Unsure; // read back as text, unless the type declares it again
        }
        met.push_back(m);
        last = nullptr;
        return met.back();
    }

    xmlDoc* doc;
    const DocType type;
    std::vector<Met> met;
    Met* last = nullptr;
};

Reload EntityVerdicts::confirmed(const std::string& encoding, const std::string& url,
                                 const int& options) const {
    if (type != DocType::Entities) {
        return Reload::Same;
    }
    // The document type as the serialiser writes it, a root, and each reference once where it
    // was met: in content as deep as the deepest, in an attribute value of the root.
    xmlDoc* small = xmlNewDoc(doc->version != nullptr ? doc->version : BAD_CAST "1.0");
    xmlDtd* dtd = small != nullptr ? xmlCopyDtd(doc->intSubset) : nullptr;
    xmlNode* root = dtd != nullptr ? xmlNewDocNode(small, nullptr, BAD_CAST "r", nullptr) : nullptr;
    if (root == nullptr) {
        xmlFreeDtd(dtd);
        xmlFreeDoc(small);
        return Reload::Unsure;
    }
    small->standalone = doc->standalone;
    xmlSetTreeDoc(reinterpret_cast<xmlNode*>(dtd), small);
    small->intSubset = dtd;
    dtd->parent = small;
    small->children = small->last = reinterpret_cast<xmlNode*>(dtd);
    xmlAddChild(reinterpret_cast<xmlNode*>(small), root);
    int attribute = 0;
    for (const Met& m : met) {
        if (m.inContent) {
            xmlNode* at = root;
            for (size_t d = 1; d < m.depth; ++d) {
                at = xmlNewChild(at, nullptr, BAD_CAST "d", nullptr);
            }
            xmlAddChild(at, xmlNewReference(small, m.name));
        }
        if (m.inAttribute) {
            const std::string name = "a" + std::to_string(++attribute);
            xmlAttr* a = xmlNewProp(root, BAD_CAST name.c_str(), nullptr);
            xmlAddChild(reinterpret_cast<xmlNode*>(a), xmlNewReference(small, m.name));
        }
    }
    Reload verdict = Reload::Unsure;
    {
        XMLErrorScope scope;
        const bool earlier = scope.failed();
        xmlChar* buffer = nullptr;
        int size = 0;
        xmlDocDumpFormatMemoryEnc(small, &buffer, &size, encoding.empty() ? nullptr : encoding.c_str(), 1);
        xmlDoc* reread =
            buffer == nullptr || scope.failed()
                ? nullptr
                : xmlReadMemory(reinterpret_cast<const char*>(buffer), size, url.c_str(), nullptr, options);
        xmlFree(buffer);
        if (reread != nullptr && !scope.failed() &&
            ((options & XML_PARSE_XINCLUDE) == 0 || xmlXIncludeProcessFlags(reread, options) != -1) &&
            !scope.failed()) {
            verdict = Reload::Same;
            for (const Met& m : met) {
                if (holdsId(xmlGetDocEntity(reread, m.name))) {
                    verdict = Reload::Unsure;
                }
            }
        }
        xmlFreeDoc(reread);
        if (!earlier) {
            scope.clear();
        }
    }
    xmlFreeDoc(small);
    return verdict;
}

// A comment or instruction text is written as it stands: it must not end the markup early, and the
// parser would read a CR as LF.
Reload markupTextLoads(const xmlChar* text, const Charset& charset) {
    const std::string_view bytes = view(text);
    if (bytes.size() > longText) {
        return Reload::Unsure;
    }
    if (bytes.find('\r') != std::string_view::npos || !xmlChars(bytes)) {
        return Reload::Fails;
    }
    return written(charset, text);
}

Reload commentLoads(const xmlNode* comment, const Charset& charset) {
    const std::string_view bytes = view(comment->content);
    if (bytes.find("--") != std::string_view::npos || (!bytes.empty() && bytes.back() == '-')) {
        return Reload::Fails;
    }
    return markupTextLoads(comment->content, charset);
}

Reload procInstLoads(const xmlNode* pi, const Charset& charset) {
    Reload verdict = nameLoads(pi->name, charset);
    // Targets beginning with "xml" are reserved but for the two the W3C defined.
    if (xmlStrncasecmp(pi->name, BAD_CAST "xml", 3) == 0 &&
        !xmlStrEqual(pi->name, BAD_CAST "xml-stylesheet") && !xmlStrEqual(pi->name, BAD_CAST "xml-model")) {
        return Reload::Fails;
    }
    const std::string_view text = view(pi->content);
    // The parser skips the blanks between target and text.
    if (text.find("?>") != std::string_view::npos ||
        (!text.empty() && (text[0] == ' ' || text[0] == '\t' || text[0] == '\n' || text[0] == '\r'))) {
        return Reload::Fails;
    }
    raise(verdict, markupTextLoads(pi->content, charset));
    return verdict;
}

// What one check carries from node to node.
struct Check {
    Check(xmlDoc* doc, const Charset& charset, const DocType& type)
        : charset(charset), typed(type == DocType::Other), names(charset), entities(doc, type) {}
    const Charset charset;
    // A document type that may declare namespaces by default values and give attributes types:
    // what it may change is left to the parse.
    const bool typed;
    NameVerdicts names;
    EntityVerdicts entities;
    std::unordered_set<std::string> ids; // the xml:id values met, which the parser wants unique
};

// An attribute value as its children hold it: text, or references to entities.
Reload valueLoads(const xmlAttr* attribute, Check& check) {
    Reload verdict = Reload::Same;
    size_t length = 0;
    for (const xmlNode* c = attribute->children; c != nullptr; c = c->next) {
        if (c->type == XML_TEXT_NODE) {
            const std::string_view bytes = view(c->content);
            raise(verdict, textLoads(c, bytes));
            length += bytes.size();
        } else {
            raise(verdict, c->type == XML_ENTITY_REF_NODE ? check.entities.of(c, 0, true) : Reload::Unsure);
        }
    }
    if (length > longText) {
        raise(verdict, Reload::Unsure);
    }
    return verdict;
}

// The parser checks the values of xml:space, (pedantic) xml:lang and xml:id, which must be an
// NCName (blanks around it allowed) met once in the document.
Reload xmlAttributeLoads(const xmlAttr* attribute, Check& check) {
    std::string value;
    for (const xmlNode* c = attribute->children; c != nullptr; c = c->next) {
        if (c->type != XML_TEXT_NODE) {
            return Reload::Unsure;
        }
        value += view(c->content);
    }
    if (xmlStrEqual(attribute->name, BAD_CAST "space")) {
        return value == "default" || value == "preserve" ? Reload::Same : Reload::Fails;
    }
    if (xmlStrEqual(attribute->name, BAD_CAST "lang")) {
        return xmlCheckLanguageID(BAD_CAST value.c_str()) != 0 ? Reload::Same : Reload::Fails;
    }
    if (xmlStrEqual(attribute->name, BAD_CAST "id")) {
        return xmlValidateNCName(BAD_CAST value.c_str(), 1) == 0 && check.ids.insert(value).second
                   ? Reload::Same
                   : Reload::Fails;
    }
    return Reload::Same;
}

// An element's own markup: its name, declarations and attributes, read in the namespaces they
// have in the tree. `defaultNs` is the default namespace in scope ("" for none), which the
// element's own declaration replaces. A document type may declare namespaces by default values
// of its own, so with one (`typed`) a namespace read otherwise is left to the parse.
Reload elementLoads(const xmlNode* element, const xmlChar*& defaultNs, Check& check) {
    const Reload otherNs = check.typed ? Reload::Unsure : Reload::Fails;
    Reload verdict = check.names.of(element->name);
    for (const xmlNs* ns = element->nsDef; ns != nullptr; ns = ns->next) {
        if (xmlStrEqual(ns->prefix, BAD_CAST "xml")) {
            continue; // never written: the prefix is bound without a declaration
        }
        if (!declarationLoads(ns)) {
            return Reload::Fails;
        }
        if (ns->prefix == nullptr) {
            defaultNs = hrefOf(ns);
        } else {
            raise(verdict, written(check.charset, ns->prefix));
        }
        for (const xmlNs* other = ns->next; other != nullptr; other = other->next) {
            if (xmlStrEqual(ns->prefix, other->prefix)) {
                return Reload::Fails;
            }
        }
    }
    const xmlChar* elementNs = readIn(element, element->ns, defaultNs);
    if (elementNs == nullptr || !same(elementNs, hrefOf(element->ns))) {
        raise(verdict, otherNs);
    } else if (isXInclude(elementNs) && (xmlStrEqual(element->name, BAD_CAST "include") ||
                                         xmlStrEqual(element->name, BAD_CAST "fallback"))) {
        return Reload::Fails; // the loader puts what it names in its place, or fails
    }
    for (const xmlAttr* a = element->properties; a != nullptr; a = a->next) {
        if (a->name == nullptr) {
            return Reload::Fails;
        }
        raise(verdict, check.names.of(a->name));
        const bool prefixed = a->ns != nullptr && a->ns->prefix != nullptr;
        const xmlChar* ns = readIn(element, a->ns, BAD_CAST "");
        if (!prefixed && same(a->name, BAD_CAST "xmlns")) {
            return Reload::Fails; // read as a declaration
        }
        if (ns == nullptr || !same(ns, hrefOf(a->ns))) {
            raise(verdict, otherNs);
            ns = hrefOf(a->ns);
        }
        for (const xmlAttr* b = a->next; b != nullptr; b = b->next) {
            if (same(a->name, b->name) && same(ns, hrefOf(b->ns))) {
                raise(verdict, otherNs); // the same attribute twice, or namespaces left to the parse
            }
        }
        raise(verdict, valueLoads(a, check));
        if (same(ns, XML_XML_NAMESPACE)) {
            raise(verdict, xmlAttributeLoads(a, check));
        }
        if (verdict == Reload::Fails) {
            return verdict;
        }
    }
    return verdict;
}

// Pre-order over an element and its descendants, checking each node as it will be written.
Reload subtreeLoads(const xmlNode* top, Check& check) {
    // The parser refuses an element once that many ancestors are open.
    const size_t maxDepth = xmlParserMaxDepth + 1;
    std::vector<const xmlChar*> defaults{BAD_CAST ""}; // default namespace in scope per open level
    Reload verdict = Reload::Same;
    size_t run = 0; // bytes of the text run the current node belongs to
    const xmlNode* cur = top;
    while (cur != nullptr && verdict != Reload::Fails) {
        bool descend = false;
        const xmlChar* defaultNs = defaults.back();
        switch (cur->type) {
        case XML_ELEMENT_NODE:
            if (defaults.size() > maxDepth) {
                return Reload::Fails;
            }
            raise(verdict, elementLoads(cur, defaultNs, check));
            descend = cur->children != nullptr;
            break;
        case XML_TEXT_NODE: {
            const std::string_view bytes = view(cur->content);
            run = (cur->prev != nullptr && cur->prev->type == XML_TEXT_NODE ? run : 0) + bytes.size();
            raise(verdict, run > longText ? Reload::Unsure : textLoads(cur, bytes));
            break;
        }
        case XML_COMMENT_NODE:
            raise(verdict, commentLoads(cur, check.charset));
            break;
        case XML_PI_NODE:
            raise(verdict, procInstLoads(cur, check.charset));
            break;
        case XML_ENTITY_REF_NODE:
            raise(verdict, check.entities.of(cur, defaults.size() - 1, false));
            break;
        default:
            raise(verdict, Reload::Unsure);
            break;
        }
        if (descend) {
            defaults.push_back(defaultNs);
            cur = cur->children;
            continue;
        }
        while (defaults.size() > 1 && cur->next == nullptr) {
            cur = cur->parent;
            defaults.pop_back();
        }
        if (defaults.size() == 1) {
            break;
        }
        cur = cur->next;
    }
    return verdict;
}

// The text run that begins at `n` (adjacent text merged; anything else ends it) in `text`, and the
// node after it.
const xmlNode* textRun(const xmlNode* n, std::string& text) {
    text.clear();
    for (; n != nullptr && (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE); n = n->next) {
        text += view(n->content);
    }
    return n;
}

bool isBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

std::string valueOf(const xmlAttr* attribute) {
    std::string value;
    for (const xmlNode* c = attribute->children; c != nullptr; c = c->next) {
        value += c->type == XML_ENTITY_REF_NODE ? "&" + std::string(view(c->name)) + ";"
                                                : std::string(view(c->content));
    }
    return value;
}

bool sameMarkup(const xmlNode* a, const xmlNode* b) {
    if (a->type != b->type || !xmlStrEqual(a->name, b->name)) {
        return false;
    }
    if (a->type != XML_ELEMENT_NODE) {
        return a->type == XML_ENTITY_REF_NODE || xmlStrEqual(a->content, b->content);
    }
    if (!xmlStrEqual(hrefOf(a->ns), hrefOf(b->ns))) {
        return false;
    }
    const auto written = [](const xmlNs* ns) {
        while (ns != nullptr && xmlStrEqual(ns->prefix, BAD_CAST "xml")) {
            ns = ns->next;
        }
        return ns;
    };
    const xmlNs* x = written(a->nsDef);
    const xmlNs* y = written(b->nsDef);
    for (; x != nullptr && y != nullptr; x = written(x->next), y = written(y->next)) {
        if (!xmlStrEqual(x->prefix, y->prefix) || !xmlStrEqual(hrefOf(x), hrefOf(y))) {
            return false;
        }
    }
    const xmlAttr* p = a->properties;
    const xmlAttr* q = b->properties;
    for (; x == y && p != nullptr && q != nullptr; p = p->next, q = q->next) {
        if (!xmlStrEqual(p->name, q->name) || !xmlStrEqual(hrefOf(p->ns), hrefOf(q->ns)) ||
            valueOf(p) != valueOf(q)) {
            return false;
        }
    }
    return x == y && p == q;
}

// Whether two sibling lists hold the same nodes as the loader gives them: text compared as merged
// runs, blank runs left out (indentation is written and read back as text), the document type
// left to the parse that read it.
bool sameTree(const xmlNode* a, const xmlNode* b) {
    // Pairs of lists still to compare, so that no tree depth exhausts the stack.
    std::vector<std::pair<const xmlNode*, const xmlNode*>> pending{{a, b}};
    std::string x;
    std::string y;
    while (!pending.empty()) {
        auto [m, n] = pending.back();
        pending.pop_back();
        while (true) {
            m = textRun(m, x);
            n = textRun(n, y);
            if (x != y && !(isBlank(x) && isBlank(y))) {
                return false;
            }
            while (m != nullptr && m->type == XML_DTD_NODE) {
                m = m->next;
            }
            while (n != nullptr && n->type == XML_DTD_NODE) {
                n = n->next;
            }
            if (m == nullptr || n == nullptr) {
                if (m != n) {
                    return false;
                }
                break;
            }
            if (!sameMarkup(m, n)) {
                return false;
            }
            if (m->type == XML_ELEMENT_NODE) {
                pending.emplace_back(m->children, n->children);
            }
            m = m->next;
            n = n->next;
        }
    }
    return true;
}

void ownString(const xmlChar*& text, xmlDict* dict) {
    if (text != nullptr && dict != nullptr && xmlDictOwns(dict, text) == 1) {
        text = xmlStrdup(text);
    }
}

void ownContent(xmlNode* node, xmlDict* dict) {
    if (node->content == nullptr || node->content == reinterpret_cast<xmlChar*>(&node->properties)) {
        return;
    }
    const xmlChar* content = node->content;
    ownString(content, dict);
    node->content = const_cast<xmlChar*>(content);
}

// An entity reference borrows the declaration and its text from the old document's DTD.
void dropEntity(xmlNode* reference) {
    reference->children = nullptr;
    reference->last = nullptr;
    reference->content = nullptr;
}

} // namespace

std::string XMLTree::toUtf8(const Strings::ostring& text) {
    if (!text.isUnicode()) {
        return Cp1252::toUtf8(text.str());
    }
    // What is no character (a lone surrogate, a value above U+10FFFF) becomes a byte that is never
    // well-formed UTF-8, so that charsAllowed refuses the text instead of saving it altered.
    return Utf::toUtf8(std::wstring_view(text.wstr()), "\xFF");
}

Strings::ostring XMLTree::fromUtf8(const std::string& bytes) {
    std::string narrow;
    if (Cp1252::fromUtf8(bytes, narrow)) {
        return Strings::ostring(narrow.c_str());
    }
    std::wstring wide;
    if (Utf::toWide(bytes, wide)) {
        return Strings::ostring(wide.c_str());
    }
    return Strings::ostring(bytes.c_str()); // not UTF-8 at all: the bytes as they are
}

Strings::ostring XMLTree::fromUtf8(const xmlChar* bytes) {
    if (bytes == nullptr) {
        return Strings::ostring();
    }
    return fromUtf8(std::string(reinterpret_cast<const char*>(bytes)));
}

std::string XMLTree::nameBytes(const Strings::ostring& name) {
    return name.isUnicode() ? toUtf8(name) : name.str();
}

Strings::ostring XMLTree::fromBytes(const xmlChar* bytes) {
    return Strings::ostring(bytes == nullptr ? "" : reinterpret_cast<const char*>(bytes));
}

bool XMLTree::charsAllowed(const std::string& utf8) {
    return xmlChars(utf8);
}

std::string XMLTree::textToUtf8(const Strings::ostring& text) {
    std::string utf8 = toUtf8(text);
    if (!charsAllowed(utf8)) {
        const wxString message = wxGetTranslation(
            wxString("The text holds a character that XML cannot hold."), Defines::name().wxstr());
        throw XMLException(Strings::ostring(message), Exception::SEVERE);
    }
    return utf8;
}

Strings::ostring XMLTree::replaceDisallowed(const Strings::ostring& text) {
    if (charsAllowed(toUtf8(text))) {
        return text;
    }
    std::wstring in;
    if (text.isUnicode()) {
        in = text.wstr();
    } else {
        for (const char b : text.str()) {
            in += static_cast<wchar_t>(Cp1252::toUnicode(static_cast<unsigned char>(b)));
        }
    }
    std::wstring out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const char32_t c = static_cast<char32_t>(in[i]);
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < in.size() && static_cast<char32_t>(in[i + 1]) >= 0xDC00 &&
            static_cast<char32_t>(in[i + 1]) < 0xE000) {
            out += in[i];
            out += in[++i];
            continue;
        }
        const bool bad = (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || (c >= 0xD800 && c < 0xE000) ||
                         c == 0xFFFE || c == 0xFFFF || c > 0x10FFFF;
        out += bad ? L'\uFFFD' : in[i];
    }
    return Strings::ostring(out);
}

bool XMLTree::commentAllowed(const std::string& utf8) {
    return utf8.find("--") == std::string::npos && (utf8.empty() || utf8.back() != '-') && charsAllowed(utf8);
}

bool XMLTree::procInstTextAllowed(const std::string& utf8) {
    return utf8.find("?>") == std::string::npos && charsAllowed(utf8);
}

XMLTree::Reload XMLTree::judgeReload(xmlDoc* doc, const std::string& encoding, const std::string& url,
                                     const int& options) {
    // Another XML version, or a document type that gives defaults and types, changes what the
    // parser reads in ways the tree does not show: such a document is read back unless the tree
    // shows that it fails. A document type of entity declarations is judged on the tree, and only
    // its declarations and the references met are read back, in a document of their own.
    const bool version = doc->version == nullptr || xmlStrEqual(doc->version, BAD_CAST "1.0");
    const DocType type = docTypeOf(doc);
    Check check(doc, charsetOf(encoding), type);
    Reload verdict = type == DocType::Other || !version ? Reload::Unsure : Reload::Same;
    unsigned int elements = 0;
    for (xmlNode* n = doc->children; n != nullptr && verdict != Reload::Fails; n = n->next) {
        switch (n->type) {
        case XML_ELEMENT_NODE:
            raise(verdict, ++elements > 1 ? Reload::Fails : subtreeLoads(n, check));
            break;
        case XML_COMMENT_NODE:
            raise(verdict, commentLoads(n, check.charset));
            break;
        case XML_PI_NODE:
            raise(verdict, procInstLoads(n, check.charset));
            break;
        case XML_DTD_NODE:
            break;
        default:
            raise(verdict, Reload::Unsure);
            break;
        }
    }
    if (verdict == Reload::Same) {
        verdict = check.entities.confirmed(encoding, url, options);
    }
    return verdict;
}

bool XMLTree::reloadsSame(xmlDoc* doc, const std::string& bytes, const std::string& url, const int& options) {
    XMLErrorScope scope;
    const bool earlier = scope.failed(); // an enclosing scope's report stays for its owner
    xmlDoc* reread =
        xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), url.c_str(), nullptr, options);
    // XIncludes are resolved as the loader resolves them.
    const bool included = reread != nullptr && ((options & XML_PARSE_XINCLUDE) == 0 ||
                                                xmlXIncludeProcessFlags(reread, options) != -1);
    const bool same = included && (earlier || !scope.failed()) && sameTree(doc->children, reread->children);
    xmlFreeDoc(reread);
    if (!earlier) {
        scope.clear();
    }
    return same;
}

bool XMLTree::isMovable(const xmlNode* node) {
    if (node == nullptr) {
        return false;
    }
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_ENTITY_REF_NODE:
    case XML_PI_NODE:
    case XML_COMMENT_NODE:
        return true;
    default:
        return false;
    }
}

bool XMLTree::prepareMove(xmlNode* child, xmlNode* anchor, xmlDoc* target) {
    if (!isMovable(child)) {
        return false;
    }
    // Only a node with children can be an ancestor of the anchor; a new node has none, so a deep
    // tree is built without a walk up from every new leaf.
    if (child == anchor) {
        return false;
    }
    if (child->children != nullptr) {
        for (xmlNode* n = anchor; n != nullptr; n = n->parent) {
            if (n == child) {
                return false;
            }
        }
    }
    xmlDoc* old = child->doc;
    xmlUnlinkNode(child);
    if (old != nullptr && old != target) {
        disown(child, old);
    }
    return true;
}

void XMLTree::detach(xmlNode* node) {
    if (!isMovable(node)) {
        return;
    }
    xmlDoc* old = node->doc;
    xmlUnlinkNode(node);
    if (old != nullptr) {
        disown(node, old);
    }
    settleNamespaces(node);
}

void XMLTree::disown(xmlNode* top, xmlDoc* oldDoc) {
    xmlDict* dict = oldDoc->dict;
    walk(top, [&](xmlNode* n) {
        ownString(n->name, dict);
        if (n->type == XML_ENTITY_REF_NODE) {
            dropEntity(n);
        } else {
            ownContent(n, dict);
        }
        if (n->type == XML_ELEMENT_NODE) {
            for (xmlAttr* a = n->properties; a != nullptr; a = a->next) {
                if (a->atype == XML_ATTRIBUTE_ID) {
                    xmlRemoveID(oldDoc, a);
                    a->atype = static_cast<xmlAttributeType>(0);
                }
                ownString(a->name, dict);
                for (xmlNode* c = a->children; c != nullptr; c = c->next) {
                    ownString(c->name, dict);
                    if (c->type == XML_ENTITY_REF_NODE) {
                        dropEntity(c);
                    } else {
                        ownContent(c, dict);
                    }
                    c->doc = nullptr;
                }
                a->doc = nullptr;
            }
        }
        n->doc = nullptr;
        return true;
    });
}

bool XMLTree::inScope(const xmlNode* element, const xmlNs* ns) {
    for (const xmlNode* n = element; n != nullptr && n->type == XML_ELEMENT_NODE; n = n->parent) {
        for (const xmlNs* d = n->nsDef; d != nullptr; d = d->next) {
            if (d == ns) {
                return true;
            }
        }
    }
    return element->doc != nullptr && element->doc->oldNs == ns;
}

xmlNs* XMLTree::xmlNamespaceFor(xmlNode* element) {
    if (element->doc != nullptr) {
        return xmlSearchNs(element->doc, element, BAD_CAST "xml");
    }
    // Without a document libxml2 keeps the xml: declaration on the top element; the serialiser
    // never writes it.
    xmlNode* topElement = element;
    for (xmlNode* n = element; n != nullptr && n->type == XML_ELEMENT_NODE; n = n->parent) {
        for (xmlNs* d = n->nsDef; d != nullptr; d = d->next) {
            if (xmlStrEqual(d->prefix, BAD_CAST "xml")) {
                return d;
            }
        }
        topElement = n;
    }
    xmlNs* ns = static_cast<xmlNs*>(xmlMalloc(sizeof(xmlNs)));
    if (ns == nullptr) {
        return nullptr;
    }
    std::memset(ns, 0, sizeof(xmlNs));
    ns->type = XML_LOCAL_NAMESPACE;
    ns->href = xmlStrdup(XML_XML_NAMESPACE);
    ns->prefix = xmlStrdup(BAD_CAST "xml");
    ns->next = topElement->nsDef;
    topElement->nsDef = ns;
    return ns;
}

xmlNs* XMLTree::resolve(xmlNode* element, xmlNs* ns) {
    if (ns == nullptr || inScope(element, ns)) {
        return ns;
    }
    if (xmlStrEqual(ns->prefix, BAD_CAST "xml")) {
        return xmlNamespaceFor(element);
    }
    xmlNs* found = xmlSearchNs(element->doc, element, ns->prefix);
    if (found != nullptr && xmlStrEqual(found->href, ns->href)) {
        return found;
    }
    if (xmlNs* created = xmlNewNs(element, ns->href, ns->prefix)) {
        return created;
    }
    // The prefix is already bound on this element to another URI: take a fresh one.
    std::string base = ns->prefix != nullptr ? reinterpret_cast<const char*>(ns->prefix) : "ns";
    for (int i = 1; i < 10000; ++i) {
        std::string prefix = base + std::to_string(i);
        if (xmlSearchNs(element->doc, element, BAD_CAST prefix.c_str()) == nullptr) {
            if (xmlNs* created = xmlNewNs(element, ns->href, BAD_CAST prefix.c_str())) {
                return created;
            }
        }
    }
    return nullptr;
}

void XMLTree::settleNamespaces(xmlNode* top) {
    if (top == nullptr) {
        return;
    }
    walk(top, [](xmlNode* n) {
        if (n->type != XML_ELEMENT_NODE) {
            return false;
        }
        n->ns = resolve(n, n->ns);
        for (xmlAttr* a = n->properties; a != nullptr; a = a->next) {
            a->ns = resolve(n, a->ns);
        }
        return true;
    });
}

void XMLTree::unlinkAndFree(xmlNode* node) {
    if (!isMovable(node)) {
        return;
    }
    xmlUnlinkNode(node);
    xmlFreeNode(node);
}

xmlNode* XMLTree::link(xmlNode* parent, xmlNode* before, xmlNode* child) {
    xmlNode* placed = nullptr;
    if (before != nullptr && before != child) {
        placed = xmlAddPrevSibling(before, child);
    } else if (before == child) {
        return child;
    } else if (parent->type == XML_DOCUMENT_NODE && parent->last != nullptr) {
        placed = xmlAddNextSibling(parent->last, child);
    } else {
        placed = xmlAddChild(parent, child);
    }
    if (placed == nullptr) {
        return nullptr; // refused by libxml2: the node stays free-standing with its handle
    }
    settleNamespaces(placed);
    return placed;
}

xmlNode* XMLTree::childAt(const xmlNode* parent, unsigned int index) {
    if (parent == nullptr) {
        return nullptr;
    }
    for (xmlNode* c = parent->children; c != nullptr; c = c->next) {
        if (index-- == 0) {
            return c;
        }
    }
    return nullptr;
}

xmlNode* XMLTree::elementAt(const xmlNode* parent, unsigned int index) {
    if (parent == nullptr) {
        return nullptr;
    }
    for (xmlNode* c = parent->children; c != nullptr; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && index-- == 0) {
            return c;
        }
    }
    return nullptr;
}

xmlNode* XMLTree::nonTextAt(const xmlNode* parent, unsigned int index) {
    if (parent == nullptr) {
        return nullptr;
    }
    for (xmlNode* c = parent->children; c != nullptr; c = c->next) {
        if (c->type != XML_TEXT_NODE && index-- == 0) {
            return c;
        }
    }
    return nullptr;
}

} // namespace XML
} // namespace PBN
