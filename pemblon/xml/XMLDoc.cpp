/*
 * Wraps one libxml2 tree, which each object owns and frees, and gives access to its top-level
 * nodes, its serialisation and its saving. Loading goes through readTree, which turns errors
 * recorded in the current XMLErrorScope into exceptions and takes the encoding from the input.
 * Top-level comments and processing instructions are found by walking siblings from the first
 * top-level node, with the root element counted among them. Every dump first sets libxml2's global
 * save settings from this object, and save checks that the output would reload as the same tree
 * before writing it atomically. Static helpers convert booleans and dates, set up the library and
 * format its errors.
 */
#include "pemblon/xml/XMLDoc.h"

#include "pemblon/core/AtomicFile.h"
#include "pemblon/core/Defines.h"
#include "pemblon/core/FileSystemPath.h"
#include "pemblon/core/HelperFuncs.h"
#include "pemblon/xml/XMLErrorScope.h"
#include "pemblon/xml/XMLNode.h"
#include "pemblon/xml/XMLProcInst.h"
#include "pemblon/xml/XMLTree.h"
#include "pemblon/xml/XSLTSheet.h"

#include <cstdarg>
#include <cstdio>
#include <iomanip>
#include <mutex>
#include <new>
#include <ostream>
#include <set>
#include <sstream>

#include <boost/format.hpp>
#include <libxml/HTMLtree.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/xinclude.h>
#include <libxml/xmlsave.h>
#include <wx/translation.h>

namespace PBN {
namespace XML {

using Strings::ostring;

namespace {

// Errors are recovered from, the DTD is loaded, XIncludes are resolved without leaving start and
// end marker nodes, and CDATA sections become plain text.
constexpr int baseParserOptions = XML_PARSE_RECOVER | XML_PARSE_DTDLOAD | XML_PARSE_PEDANTIC |
                                  XML_PARSE_XINCLUDE | XML_PARSE_NOCDATA | XML_PARSE_NOXINCNODE;

// Without keepBlanks, whitespace-only text between elements is dropped while parsing.
int parserOptions(const bool& keepBlanks) {
    return keepBlanks ? baseParserOptions : (baseParserOptions | XML_PARSE_NOBLANKS);
}

// Translated in the library's domain, "%1%" replaced by the file name. A translation with a
// broken or missing placeholder must still give a message, never a formatter exception.
[[noreturn]] void fail(const char* message, const ostring& name, const Exception::Severity& severity) {
    wxString translated = wxGetTranslation(wxString::FromUTF8(message), Defines::name().wxstr());
    boost::wformat format;
    // With no error bits, a translation with too few or too many placeholders still formats
    // instead of throwing.
    format.exceptions(boost::io::no_error_bits);
    format.parse(translated.ToStdWstring());
    format % name.wstr();
    throw XMLException(ostring(format.str()), severity);
}

// Reads a tree through `read(context, options)`, which gets a fresh parser context only when
// the tree is to be validated, and resolves its XIncludes. Whatever the parser reported is
// thrown, after the half-built tree is freed; `name` names the source in messages.
template <class Read>
xmlDoc* readTree(const Read& read, const int& options, const bool& validate, const ostring& name,
                 ostring& encoding) {
    // Collects what libxml2 reports during this read; check() is the point where it is thrown.
    XMLErrorScope scope;
    xmlDoc* tree = nullptr;
    if (!validate) {
        // Without validation no context is needed; the reader makes its own.
        tree = read(nullptr, options);
        if (scope.failed()) {
            xmlFreeDoc(tree);
            // The half-built tree is freed first, because check() does not return when errors were
            // recorded.
            scope.check();
        }
        // A null tree with no error recorded still fails.
        if (tree == nullptr) {
            fail("Failed to parse file \"%1%\".", name, Exception::SEVERE);
        }
    } else {
        xmlParserCtxt* context = xmlNewParserCtxt();
        if (context == nullptr) {
            scope.check();
            fail("Failed to allocate parser context.", name, Exception::WARNING);
        }
        tree = read(context, options | XML_PARSE_DTDVALID);
        // Read before the context is freed: validity is kept only in the context, and a tree can
        // be built even when invalid.
        const bool valid = context->valid != 0;
        xmlFreeParserCtxt(context);
        if (scope.failed()) {
            xmlFreeDoc(tree);
            scope.check();
        }
        if (tree == nullptr) {
            fail("Failed to read file \"%1%\".", name, Exception::SEVERE);
        }
        if (!valid) {
            xmlFreeDoc(tree);
            fail("Failed to validate file \"%1%\".", name, Exception::SEVERE);
        }
    }
    // When the input names no encoding, the caller's value stays as it was.
    if (tree->encoding != nullptr) {
        encoding = ostring(reinterpret_cast<const char*>(tree->encoding));
    }
    // -1 means failure; any other value, zero substitutions included, is success.
    const int included = xmlXIncludeProcessFlags(tree, options);
    if (scope.failed()) {
        xmlFreeDoc(tree);
        scope.check();
    }
    if (included == -1) {
        xmlFreeDoc(tree);
        fail("Failed to process XInclude in file \"%1%\".", name, Exception::WARNING);
    }
    return tree;
}

// libxml2 keeps a pointer to the indent string, one per thread, and uses it again when a
// detached node is written. Every string handed out therefore stays alive and unchanged for
// the life of the process: a thread may still hold a pointer set long ago.
const char* libraryIndentString(const std::string& indent) {
    // The set is allocated and never destroyed, so its strings survive static destruction; nodes
    // of a std::set do not move on insertion, and an equal string already present returns the
    // existing pointer.
    static std::mutex lock;
    static auto* strings = new std::set<std::string>();
    std::lock_guard<std::mutex> guard(lock);
    return strings->insert(indent).first->c_str();
}

// Takes ownership of libxml2's buffer and frees it; a negative size gives empty bytes.
std::string takeBuffer(xmlChar* buffer, int size) {
    if (buffer == nullptr) {
        return std::string();
    }
    std::string bytes(reinterpret_cast<const char*>(buffer), size > 0 ? static_cast<size_t>(size) : 0);
    xmlFree(buffer);
    return bytes;
}

xmlDoc* newEmptyTree() {
    xmlDoc* tree = xmlNewDoc(BAD_CAST "1.0");
    if (tree == nullptr) {
        throw std::bad_alloc();
    }
    // A placeholder root with an empty name, so the document has a root element; saveBytes refuses
    // to save while the name stays empty.
    xmlNode* root = xmlNewDocNode(tree, nullptr, BAD_CAST "", nullptr);
    if (root == nullptr) {
        xmlFreeDoc(tree);
        throw std::bad_alloc();
    }
    xmlDocSetRootElement(tree, root);
    return tree;
}

// libxml2's writer: hands the bytes on to the file being written.
int putBytes(void* context, const char* data, int size) {
    // Returning -1 tells libxml2 the write failed, which ends the dump.
    return (*static_cast<const AtomicFile::Put*>(context))(data, static_cast<size_t>(size)) ? size : -1;
}

// Writes the document in `encoding` (null: none named) as the dump to memory writes it, handing
// the bytes to `put` as they are made, so that a large document is not held twice.
bool dumpTo(xmlDoc* doc, const char* encoding, const AtomicFile::Put& put) {
    XMLErrorScope scope;
    xmlCharEncodingHandler* handler = nullptr;
    // An unknown encoding name gives false, not an exception; clearing the scope drops what the
    // lookup recorded.
    if (encoding != nullptr && (handler = xmlFindCharEncodingHandler(encoding)) == nullptr) {
        scope.clear();
        return false;
    }
    xmlOutputBuffer* out =
        xmlOutputBufferCreateIO(putBytes, nullptr, const_cast<AtomicFile::Put*>(&put), handler);
    if (out == nullptr) {
        // No output buffer took over the handler, so it is closed here.
        xmlCharEncCloseFunc(handler);
        scope.clear();
        return false;
    }
    // Format flag 1 asks libxml2 to indent the output.
    const bool written = xmlSaveFormatFileTo(out, doc, encoding, 1) >= 0 && !scope.failed(); // closes `out`
    scope.clear();
    return written;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty() || from == to) {
        return;
    }
    // The search resumes after the inserted text, so a replacement that contains `from` is not
    // matched again: "a/b" with "/" to "//" gives "a//b" after one replacement.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

} // namespace

// ---- construction ----

XMLDoc::XMLDoc()
    : document(newEmptyTree()), encoding(Defines::dftXmlEncoding()), keepBlanks(false), indentOn(false),
      indentString("  ") {}

// The document stays null until parse() assigns it; a parse failure throws out of the constructor.
XMLDoc::XMLDoc(const ostring& path, const bool& keepBlanks, const bool& validate)
    : document(nullptr), encoding(Defines::dftXmlEncoding()), keepBlanks(keepBlanks), indentOn(false),
      indentString("  ") {
    parse(path, keepBlanks, validate);
}

// The flag only selects this overload over the file constructor.
XMLDoc::XMLDoc(const bool& /*fromMemory*/, const ostring& text, const bool& keepBlanks, const bool& validate,
               const ostring& name)
    : document(nullptr), encoding(Defines::dftXmlEncoding()), keepBlanks(keepBlanks), indentOn(false),
      indentString("  ") {
    parseMem(text, keepBlanks, validate, name);
}

// Takes the tree over, and the destructor frees it; a null tree gives an empty document.
XMLDoc::XMLDoc(xmlDoc* tree)
    : document(tree != nullptr ? tree : newEmptyTree()), encoding(Defines::dftXmlEncoding()),
      keepBlanks(false), indentOn(false), indentString("  ") {}

// Starting from null gives the assignment nothing to free.
XMLDoc::XMLDoc(const XMLDoc& other)
    : document(nullptr), encoding(Defines::dftXmlEncoding()), keepBlanks(false), indentOn(false),
      indentString("  ") {
    *this = other;
}

// Deep copy of the other tree (recursive flag 1) together with every setting, name and encoding
// included.
XMLDoc& XMLDoc::operator=(const XMLDoc& other) {
    if (this == &other) {
        return *this;
    }
    // Copy first, so that a failed copy leaves this document as it was.
    xmlDoc* copy = xmlCopyDoc(other.document, 1);
    if (copy == nullptr) {
        throw std::bad_alloc();
    }
    if (document != nullptr) {
        xmlFreeDoc(document);
    }
    document = copy;
    encoding = other.encoding;
    fileName = other.fileName;
    keepBlanks = other.keepBlanks;
    indentOn = other.indentOn;
    indentString = other.indentString;
    return *this;
}

XMLDoc::~XMLDoc() {
    if (document != nullptr) {
        xmlFreeDoc(document);
    }
}

// Compares identity, not content: a copy owns another tree and so compares unequal.
bool XMLDoc::operator==(const XMLDoc& other) const {
    return document == other.document;
}
bool XMLDoc::operator!=(const XMLDoc& other) const {
    return document != other.document;
}

// ---- loading ----

void XMLDoc::parse(const ostring& path, const bool& keepBlanks, const bool& validate) {
    fileName = path;
    // A global libxml2 switch that makes parsed nodes record their line numbers.
    xmlLineNumbersDefault(1);
    const int options = parserOptions(keepBlanks);
    // libxml2 gets the platform's form of the path; the name as given is kept for messages.
    const std::string file = FileSystemPath::toNative(path);
    document = readTree(
        [&](xmlParserCtxt* context, const int& flags) {
            return context == nullptr ? xmlReadFile(file.c_str(), nullptr, flags)
                                      : xmlCtxtReadFile(context, file.c_str(), nullptr, flags);
        },
        options, validate, path, encoding);
}

void XMLDoc::parseMem(const ostring& text, const bool& keepBlanks, const bool& validate,
                      const ostring& name) {
    fileName = name;
    xmlLineNumbersDefault(1);
    const int options = parserOptions(keepBlanks);
    // Narrow text holds the document's bytes as they stand; wide text holds characters, which
    // reach the parser in UTF-8 whatever the declaration says.
    const std::string bytes = text.isUnicode() ? XMLTree::toUtf8(text) : text.str();
    // Null lets the parser take the encoding from the declaration or its default.
    const char* declared = text.isUnicode() ? "UTF-8" : nullptr;
    // The name is the base that relative XIncludes resolve against, so a file-system name too.
    const std::string url = FileSystemPath::toNative(name);
    document = readTree(
        [&](xmlParserCtxt* context, const int& flags) {
            const int size = static_cast<int>(bytes.size());
            return context == nullptr
                       ? xmlReadMemory(bytes.data(), size, url.c_str(), declared, flags)
                       : xmlCtxtReadMemory(context, bytes.data(), size, url.c_str(), declared, flags);
        },
        options, validate, name, encoding);
}

// ---- accessors ----

ostring XMLDoc::getFilename() const {
    return fileName;
}
ostring XMLDoc::getDocEncoding() const {
    return encoding;
}
void XMLDoc::setDocEncoding(const ostring& value) {
    encoding = value;
}
xmlDoc* XMLDoc::getNative() const {
    return document;
}

XMLNode XMLDoc::getRoot() const {
    return XMLNode(xmlDocGetRootElement(document), this);
}

ostring XMLDoc::getIndentString() const {
    return ostring(indentString.c_str());
}
void XMLDoc::setIndentString(const ostring& value) {
    indentString = value.str();
}

ostring XMLDoc::getXMLVersion() const {
    return XMLTree::fromBytes(document->version);
}

void XMLDoc::setXMLVersion(const ostring& version) {
    // The old string belongs to the tree and is freed before the copy replaces it.
    if (document->version != nullptr) {
        xmlFree(const_cast<xmlChar*>(document->version));
    }
    document->version = xmlStrdup(BAD_CAST version.str().c_str());
}

bool XMLDoc::isStandalone() const {
    return document->standalone == 1;
}
bool XMLDoc::hasStandalone() const {
    // Any value other than -1 counts as having a standalone setting.
    return document->standalone != -1;
}
void XMLDoc::setStandalone(const bool& standalone) {
    document->standalone = standalone ? 1 : 0;
}
void XMLDoc::unsetStandalone() {
    document->standalone = -1;
}

// ---- top-level nodes ----

xmlNode* XMLDoc::getTopElement() const {
    // The root element can have siblings before it, such as comments and processing instructions,
    // so walking back finds the first top-level node. Without a root element the result is null
    // even if other top-level nodes exist.
    xmlNode* node = xmlDocGetRootElement(document);
    if (node == nullptr) {
        return nullptr;
    }
    while (node->prev != nullptr) {
        node = node->prev;
    }
    return node;
}

// The index counts every top-level node, the root element included: in [comment, PI, root], 2 is
// the root and 3 gives null.
xmlNode* XMLDoc::topNodeAt(const unsigned int& index) const {
    unsigned int i = 0;
    for (xmlNode* n = getTopElement(); n != nullptr; n = n->next, ++i) {
        if (i == index) {
            return n;
        }
    }
    return nullptr;
}

void XMLDoc::insertTopNode(xmlNode* node, const int& pos) {
    // A negative pos, or one past the last node, gives no node to insert before.
    xmlNode* before = pos >= 0 ? topNodeAt(static_cast<unsigned int>(pos)) : nullptr;
    XMLTree::link(reinterpret_cast<xmlNode*>(document), before, node);
}

unsigned int XMLDoc::getElementsCount() const {
    unsigned int count = 0;
    for (xmlNode* n = getTopElement(); n != nullptr; n = n->next) {
        ++count;
    }
    return count;
}

XMLDoc::ElemType XMLDoc::getElementTypeAt(const unsigned int& index) const {
    xmlNode* n = topNodeAt(index);
    if (n == nullptr) {
        return ELEM_NONE;
    }
    // Only three types are told apart; the root element and any other node type count as elements.
    switch (n->type) {
    case XML_TEXT_NODE:
        return ELEM_TEXT;
    case XML_COMMENT_NODE:
        return ELEM_COMMENT;
    case XML_PI_NODE:
        return ELEM_PROCINST;
    default:
        return ELEM_ELEMENT;
    }
}

ostring XMLDoc::getCommentAt(const unsigned int& index) const {
    xmlNode* n = topNodeAt(index);
    if (n == nullptr || n->type != XML_COMMENT_NODE) {
        return ostring();
    }
    return XMLTree::fromBytes(n->content);
}

XMLProcInst XMLDoc::getProcInstAt(const unsigned int& index) const {
    xmlNode* n = topNodeAt(index);
    if (n == nullptr || n->type != XML_PI_NODE) {
        return XMLProcInst();
    }
    return XMLProcInst(n, this);
}

void XMLDoc::addComment(const ostring& text, const int& pos) {
    const std::string utf8 = XMLTree::toUtf8(text);
    // Text the comment check refuses is dropped without notice.
    if (!XMLTree::commentAllowed(utf8)) {
        return;
    }
    xmlNode* comment = xmlNewDocComment(document, BAD_CAST utf8.c_str());
    if (comment != nullptr) {
        insertTopNode(comment, pos);
    }
}

XMLProcInst XMLDoc::addProcInst(const ostring& name, const int& pos) {
    // Created with empty content.
    xmlNode* pi = xmlNewDocPI(document, BAD_CAST XMLTree::nameBytes(name).c_str(), BAD_CAST "");
    if (pi == nullptr) {
        return XMLProcInst();
    }
    insertTopNode(pi, pos);
    return XMLProcInst(pi, this);
}

void XMLDoc::addProcInst(const XMLProcInst& procInst, const int& pos) {
    xmlNode* pi = procInst.getNative();
    if (pi == nullptr || pi->type != XML_PI_NODE) {
        return;
    }
    // The place is found before the move, while the node is still counted where it stands.
    xmlNode* before = pos >= 0 ? topNodeAt(static_cast<unsigned int>(pos)) : nullptr;
    // Already the node at that index, so it stays where it is.
    if (before == pi) {
        return;
    }
    // Linked only when prepareMove accepts the node for this document.
    if (XMLTree::prepareMove(pi, reinterpret_cast<xmlNode*>(document), document)) {
        XMLTree::link(reinterpret_cast<xmlNode*>(document), before, pi);
    }
}

void XMLDoc::removeCommentAt(const unsigned int& index) {
    xmlNode* n = topNodeAt(index);
    if (n != nullptr && n->type == XML_COMMENT_NODE) {
        XMLTree::unlinkAndFree(n);
    }
}

void XMLDoc::removeProcInstAt(const unsigned int& index) {
    xmlNode* n = topNodeAt(index);
    if (n != nullptr && n->type == XML_PI_NODE) {
        XMLTree::unlinkAndFree(n);
    }
}

void XMLDoc::clearComments() {
    for (xmlNode* n = getTopElement(); n != nullptr;) {
        // The next sibling is taken before the node may be freed.
        xmlNode* next = n->next;
        if (n->type == XML_COMMENT_NODE) {
            XMLTree::unlinkAndFree(n);
        }
        n = next;
    }
}

void XMLDoc::clearProcInsts() {
    for (xmlNode* n = getTopElement(); n != nullptr;) {
        xmlNode* next = n->next;
        if (n->type == XML_PI_NODE) {
            XMLTree::unlinkAndFree(n);
        }
        n = next;
    }
}

// ---- blanks and serialising ----

void XMLDoc::removeBlanks() {
    // Only elements are walked; top-level text and other nodes are left.
    for (xmlNode* n = getTopElement(); n != nullptr; n = n->next) {
        if (n->type == XML_ELEMENT_NODE) {
            XMLNode(n, this).removeBlanks();
        }
    }
}

void XMLDoc::indent(const bool& value) {
    // libxml2 indents only around elements that have no text children, so kept blank text would
    // prevent indentation.
    if (keepBlanks) {
        removeBlanks();
    }
    indentOn = value;
}

void XMLDoc::applySaveSettings() const {
    // These are libxml2 globals, set again before every dump because another document may have
    // changed them. With indentation on, empty elements are written with a start and an end tag.
    xmlSaveNoEmptyTags = indentOn ? 1 : 0;
    xmlTreeIndentString = libraryIndentString(indentString);
}

ostring XMLDoc::toString(const bool& withEncoding) const {
    return ostring(dumpBytes(withEncoding).c_str());
}

std::string XMLDoc::dumpBytes(const bool& withEncoding) const {
    applySaveSettings();
    XMLErrorScope scope;
    xmlChar* buffer = nullptr;
    int size = 0;
    // The named encoding is tried first; if it yields no buffer, the plain dump below is used.
    if (withEncoding) {
        xmlDocDumpFormatMemoryEnc(document, &buffer, &size, encoding.str().c_str(), 1);
        if (scope.failed()) {
            xmlFree(buffer);
            scope.check();
        }
    }
    // Reached when no encoding was asked for or when the encoded dump gave no buffer.
    if (buffer == nullptr) {
        xmlDocDumpFormatMemory(document, &buffer, &size, 1);
        if (scope.failed()) {
            xmlFree(buffer);
            scope.check();
        }
    }
    return takeBuffer(buffer, size);
}

ostring XMLDoc::toHTMLString(const bool& flag) const {
    applySaveSettings();
    XMLErrorScope scope;
    xmlChar* buffer = nullptr;
    int size = 0;
    // True asks for the unformatted dump first; the formatted one is used when that yields
    // nothing.
    if (flag) {
        htmlDocDumpMemory(document, &buffer, &size);
        if (scope.failed()) {
            xmlFree(buffer);
            scope.check();
        }
    }
    if (buffer == nullptr) {
        htmlDocDumpMemoryFormat(document, &buffer, &size, 1);
        if (scope.failed()) {
            xmlFree(buffer);
            scope.check();
        }
    }
    return ostring(takeBuffer(buffer, size).c_str());
}

std::string XMLDoc::saveBytes(const bool& withEncoding) const {
    const xmlNode* root = xmlDocGetRootElement(document);
    // This also catches the empty placeholder root of a new document.
    if (root == nullptr || root->name == nullptr || root->name[0] == '\0') {
        fail("The document has no root element to save.", fileName, Exception::SEVERE);
    }
    return dumpBytes(withEncoding);
}

bool XMLDoc::save(const ostring& path, const bool& withEncoding) {
    // An empty path saves to the name already held.
    if (path != ostring("")) {
        fileName = path;
    }
    const std::string target = FileSystemPath::toNative(fileName);
    if (target.empty()) {
        return false;
    }
    // Nothing is written that would not load again as this tree, read as the loader reads files
    // (XIncludes resolved), but never from the network. Without the encoding named, libxml2
    // writes the one the document was read in.
    const int options = parserOptions(true) | XML_PARSE_NONET;
    // The encoding the tree was read in; null for a tree that was never read.
    const char* read = reinterpret_cast<const char*>(document->encoding);
    const std::string written = withEncoding ? encoding.str() : std::string(read == nullptr ? "" : read);
    // Three outcomes are used: Fails stops, Same streams the dump straight to the file, and
    // anything else builds the bytes first, with Unsure checking them again.
    const XMLTree::Reload reload = XMLTree::judgeReload(document, written, target, options);
    if (reload == XMLTree::Reload::Fails) {
        return false;
    }
    if (reload == XMLTree::Reload::Same) {
        const xmlNode* root = xmlDocGetRootElement(document);
        if (root == nullptr) {
            return false;
        }
        // Written as it is made, never held whole in memory.
        applySaveSettings();
        const std::string named = encoding.str();
        return AtomicFile::write(fileName, [&](const AtomicFile::Put& put) {
            return dumpTo(document, withEncoding ? named.c_str() : read, put);
        });
    }
    std::string bytes;
    try {
        // The whole output is built here, because an Unsure reload is checked against these very
        // bytes.
        bytes = saveBytes(withEncoding);
    } catch (const XMLException&) {
        return false; // an encoding libxml2 cannot write, say: the old file stays as it was
    }
    if (reload == XMLTree::Reload::Unsure && !XMLTree::reloadsSame(document, bytes, target, options)) {
        return false;
    }
    return AtomicFile::write(fileName, bytes);
}

XSLTSheet XMLDoc::castToXSLTSheet() const {
    // Only the file name is passed on, not this tree.
    return XSLTSheet(fileName);
}

// ---- value helpers ----

bool XMLDoc::castBoolean(const ostring& text) {
    // Integer text is true when nonzero, other text only when it equals "true" in any case: "2"
    // and "TRUE" give true, "yes" gives false.
    if (text.isInt()) {
        std::istringstream in(text.str());
        int value = 0;
        in >> value;
        return value != 0;
    }
    return ci_eq(text, ostring("true"));
}

ostring XMLDoc::dateToString(const wxDateTime& date, const bool& withTime, const bool& withMilliseconds,
                             const bool& withTimezone) {
    if (!date.IsValid()) {
        return ostring();
    }
    // Fields are taken in the local time zone.
    const wxDateTime::Tm tm = date.GetTm(wxDateTime::TimeZone(wxDateTime::Local));
    std::ostringstream out;
    // setfill stays in effect, but setw applies to one output only and is repeated for each field.
    out << std::setfill('0') << std::setw(4) << tm.year << "-" << std::setw(2)
        << (static_cast<int>(tm.mon) + 1) << "-" << std::setw(2) << static_cast<int>(tm.mday);
    if (withTime) {
        out << "T" << std::setw(2) << static_cast<int>(tm.hour) << ":" << std::setw(2)
            << static_cast<int>(tm.min) << ":" << std::setw(2) << static_cast<int>(tm.sec);
        if (withMilliseconds) {
            out << "." << std::setw(3) << static_cast<int>(tm.msec);
        }
    }
    if (withTimezone) {
        out << HelperFuncs::formatTimezone(date, ostring(":")).str();
    }
    return ostring(out.str(), Defines::appEncoding());
}

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // Months are counted from March, so January and February belong to the year before.
    y -= m <= 2 ? 1 : 0;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March gives 0 before the day is added, so February's varying length falls at the end of the
    // counted year.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For the epoch day: y 1969, era 4, yoe 369, doy 306, doe 135080, and 4·146097 + 135080 −
    // 719468 = 0.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

} // namespace

wxDateTime XMLDoc::stringToDate(const ostring& text) {
    ostring trimmed = text;
    trimmed.trim(ostring(" \r\n\t"));
    std::vector<ostring> tokens = trimmed.tokenize(ostring(" "), true);
    // At offset zero the zone follows the time without a blank ("...T12:00:00+00:00").
    if (tokens.size() == 1) {
        const std::string whole = tokens[0].str();
        const size_t time = whole.find('T');
        // The sign is searched only after the T, so the date's hyphens are not taken for it.
        const size_t sign = time == std::string::npos ? std::string::npos : whole.find_first_of("+-", time);
        if (sign != std::string::npos) {
            tokens = {ostring(whole.substr(0, sign).c_str()), ostring(whole.substr(sign).c_str())};
        }
    }
    if (tokens.empty()) {
        return wxDateTime();
    }
    // Year, month, day, hour, minute, second and millisecond; a part that is missing or not a
    // number keeps its default.
    unsigned int fields[7] = {1970, 1, 1, 0, 0, 0, 0};
    const std::vector<ostring> separators = {ostring("-"), ostring("T"), ostring(":"), ostring(".")};
    const std::vector<ostring> parts = tokens[0].tokenize(separators, true);
    for (size_t i = 0; i < parts.size() && i < 7; ++i) {
        std::istringstream in(parts[i].str());
        unsigned int value = 0;
        if (in >> value) {
            fields[i] = value;
        }
    }
    const unsigned year = fields[0], month = fields[1], day = fields[2];
    // The day is checked against the month's length in that year, so a leap day passes only in a
    // leap year.
    if (year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > static_cast<unsigned>(wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month - 1),
                                                                static_cast<int>(year))) ||
        fields[3] > 23 || fields[4] > 59 || fields[5] > 59 || fields[6] > 999) {
        return wxDateTime();
    }
    // With no zone, or with more than two tokens, the fields are taken as local time.
    if (tokens.size() != 2) {
        return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day),
                          static_cast<wxDateTime::Month>(month - 1), static_cast<int>(year),
                          static_cast<wxDateTime::wxDateTime_t>(fields[3]),
                          static_cast<wxDateTime::wxDateTime_t>(fields[4]),
                          static_cast<wxDateTime::wxDateTime_t>(fields[5]),
                          static_cast<wxDateTime::wxDateTime_t>(fields[6]));
    }
    // The fields are the local time of the written zone: UTC = fields - offset.
    const std::vector<ostring> zone = tokens[1].tokenize(ostring(":"), true);
    long hours = 0, minutes = 0;
    bool negative = false;
    if (!zone.empty()) {
        std::string h = zone[0].str();
        // The sign is read from the text because "-00:30" parses hours as 0. Example "-05:30":
        // hours −5, minutes 30, offset −330 minutes, so 19800 seconds are added.
        negative = !h.empty() && h[0] == '-';
        std::istringstream in(h);
        in >> hours;
        if (zone.size() > 1) {
            std::istringstream inMinutes(zone[1].str());
            inMinutes >> minutes;
        }
    }
    const long long offsetMinutes =
        (negative ? -1 : 1) *
        (static_cast<long long>(hours < 0 ? -hours : hours) * 60 + (minutes < 0 ? -minutes : minutes));
    const long long seconds = daysFromCivil(year, month, day) * 86400LL + fields[3] * 3600LL +
                              fields[4] * 60LL + fields[5] - offsetMinutes * 60LL;
    // Milliseconds since the epoch in UTC.
    return wxDateTime(wxLongLong(seconds * 1000LL + fields[6]));
}

// ---- library set-up and error hooks ----

void XMLDoc::initLib() {
    // Run before any parsing: checks the linked libxml2 against the version asked for, initialises
    // the parser and installs the hooks that feed XMLErrorScope.
    xmlCheckVersion(20623);
    xmlInitParser();
    XMLErrorScope::installHooks();
    XSLTSheet::setDebugMode(false);
}

void XMLDoc::releaseLib() {
    // Frees libxml2's global parser state.
    xmlCleanupParser();
    xmlMemoryDump();
}

void XMLDoc::handleGenericError(void* /*context*/, const char* format, ...) {
    // Longer messages are cut to 3999 bytes.
    char buffer[4000];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    buffer[sizeof(buffer) - 1] = '\0';
    XMLErrorScope::record(ostring(buffer));
}

// Builds "file@line,column: message" with the path turned back to the caller's form; line and
// column are left out when zero.
void XMLDoc::handleStructuredError(void* /*context*/, xmlError* error) {
    if (error == nullptr) {
        return;
    }
    std::ostringstream out;
    if (error->file != nullptr) {
        // The file as the caller named it, not the bytes libxml2 was given.
        out << FileSystemPath::fromNative(error->file).str();
        if (error->line != 0) {
            out << "@" << error->line;
        }
        if (error->int2 != 0) {
            out << "," << error->int2;
        }
        out << ": ";
    }
    if (error->message != nullptr) {
        std::string message = error->message;
        // An unreadable file is named inside the text ("failed to load external entity").
        for (const char* name : {error->file, error->str1}) {
            if (name != nullptr) {
                replaceAll(message, name, FileSystemPath::fromNative(name).str());
            }
        }
        out << message;
    }
    // Each recorded error ends with its own line break.
    out << "\n";
    XMLErrorScope::record(ostring(out.str(), Defines::appEncoding()));
}

// ---- stream helpers ----

std::wostream& operator<<(std::wostream& os, const XMLDoc& doc) {
    // Writes the document with its encoding declared.
    return Strings::operator<<(os, doc.toString(true));
}

ostring operator+(const ostring& text, const XMLDoc& doc) {
    return text + doc.toString(true);
}

} // namespace XML
} // namespace PBN
