// The pre-save check against libxml2's own parse: random trees built through the handles, each
// written as save() writes it, loaded by the loader and compared with the tree it came from. The
// check must say "loads as this tree" exactly when that happens.
#include "pemblon/tests/xml/XMLTestSupport.h"

#include "pemblon/xml/XMLAttribute.h"
#include "pemblon/xml/XMLDoc.h"
#include "pemblon/xml/XMLErrorScope.h"
#include "pemblon/xml/XMLMixedNode.h"
#include "pemblon/xml/XMLNamespace.h"
#include "pemblon/xml/XMLNode.h"
#include "pemblon/xml/XMLTree.h"

#include <cstdlib>
#include <random>
#include <vector>

#include <libxml/globals.h>
#include <libxml/parser.h>

using PBN::Strings::ostring;
using PBN::XML::XMLDoc;
using PBN::XML::XMLException;
using PBN::XML::XMLNamespace;
using PBN::XML::XMLNode;
using PBN::XML::XMLTree;

namespace {

// Makes the protected getNative and the constructors reachable, so the test can hand libxml2's own
// xmlDoc to dump, sameChildren and the reload check.
class NativeDoc : public XMLDoc {
public:
    using XMLDoc::getNative;
    using XMLDoc::XMLDoc;
};

// Names and texts the parser takes or refuses, in the fourth edition's rules and the fifth's.
const std::vector<std::wstring> names = {
    L"a",      L"item",   L"_u",         L"x.y-z",  L"caf\u00e9", L"\U00020000",     L"\u2c00",  L"a\u203f",
    L"\u2070", L"\u037f", L"\U00010000", L"\ufffd", L"a\u00b7",   L"a\u0300",        L"\u0300a", L"\u3000",
    L"1a",     L"a b",    L"a:b",        L"",       L"xmlns",     L"xml-stylesheet", L"xmlfoo",  L"XML",
    L"-a",     L"\u0101", L"p"};
// Includes the reserved xml and xmlns prefixes, one that is not an NCName, and the empty prefix.
const std::vector<std::wstring> prefixes = {L"p", L"q", L"\u00e9", L"\u2c00", L"xml", L"xmlns", L"1p", L""};
// Includes the empty URI, the URIs bound to xml and xmlns, one with an ampersand and one with a
// space.
const std::vector<std::wstring> uris = {L"urn:a",
                                        L"http://e.com/x",
                                        L"urn:b",
                                        L"relative",
                                        L"",
                                        L"http://x/?a&b",
                                        L"http://www.w3.org/XML/1998/namespace",
                                        L"http://www.w3.org/2000/xmlns/",
                                        L"urn:\u00e9",
                                        L"urn:a b"};
const std::vector<std::wstring> texts = {L"plain",      L"a<b&c>",  L"x\ty\r\nz", L"\u00e9\u20ac\u2603",
                                         L"\U0001F600", L" ",       L"",          L"]]>",
                                         L"a\u0001",    L"default", L"en-US",     L"en--"};
// Given to setText unescaped (case 5): character references, some to code points XML does not
// allow, and entity references, some to entities declared in the DTDs of `starts` and some to none
// of them.
const std::vector<std::wstring> rawTexts = {
    L"a&#1;b",     L"&#x1F;", L"&#xFFFE;", L"&#xD800;", L"&#65;",  L"&amp;", L"&lt;x&gt;",
    L"&none;",     L"&ok;",   L"&tag;",    L"&inner;",  L"&bin;",  L"&ext;", L"a & b",
    L"&#x10FFFF;", L"&co;",   L"&cr;",     L"&mk;",     L"&ends;", L"&pc;",  L"x&co;y"};
// Comment and instruction contents; several break XML's rules as written, such as a "--", a
// trailing "-", a "?>" or a control character.
const std::vector<std::wstring> markup = {
    L"c",     L"a--b", L"end-", L"line\r\nbreak", L"\u00e9&#", L"\u2603", L"\U00010000&#", L"",
    L" lead", L"a?>b", L"?",    L"x\u0001",       L"\u0101y"};
// xml:id values: NCNames (blanks around them allowed), others, and repeats.
const std::vector<std::wstring> ids = {L"a",  L"a",   L"a", L"k",   L" c ",
                                       L"1x", L"a b", L"",  L"x:y", L"\u00e9t\u00e9"};
// XInclude: either namespace, with an href that names a file, a missing one or none.
const std::vector<std::wstring> xincludeUris = {L"http://www.w3.org/2001/XInclude",
                                                L"http://www.w3.org/2003/XInclude", L"urn:not-xinclude"};
// inc.xml and inc.txt are written into the temporary directory by the test, missing.xml is not,
// and an empty href leaves the attribute off.
const std::vector<std::wstring> hrefs = {L"inc.xml", L"missing.xml", L"", L"inc.txt"};
// The encodings dump writes in; several of them cannot hold every character in the pools above.
const std::vector<const char*> encodings = {"UTF-8",    "ISO-8859-1", "UTF-16",
                                            "UTF-16BE", "US-ASCII",   "windows-1252"};
// The documents a tree grows from: a bare root, internal DTDs with parsed, external and unparsed
// entities and a notation, namespaces with a default, an XML declaration naming an encoding, and a
// #FIXED xmlns:p attribute default.
const std::vector<const char*> starts = {
    "<r/>",
    "<!DOCTYPE r [<!ENTITY ok 'fine'><!ENTITY tag '<x>'><!ENTITY inner '&none;'><!ENTITY ext SYSTEM 'e.xml'>"
    "<!NOTATION n SYSTEM 'n'><!ENTITY bin SYSTEM 'bin' NDATA n>]><r a='&ok;'>&ok;</r>",
    "<r xmlns='urn:d' xmlns:p='urn:p'><p:c p:a='1'><d xml:lang='en'/></p:c></r>",
    "<?xml version='1.0' encoding='ISO-8859-1'?><r/>",
    "<!DOCTYPE r [<!ENTITY co 'Zeko'><!ENTITY cr '&#13;'><!ENTITY mk '<m xml:id=\"k\">t</m>'>"
    "<!ENTITY ends ']]&gt;'><!ENTITY pc '&#37;'>]><r a='&co;'>&co;</r>",
    "<!DOCTYPE r [<!ATTLIST r xmlns:p CDATA #FIXED 'urn:p'><!ENTITY co 'Zeko'>]><r>&co;</r>"};

// Merged text runs, whitespace-only runs left out (indentation comes and goes), and every other
// child, of a node's children.
std::vector<std::pair<const xmlNode*, std::string>> contentOf(const xmlNode* first) {
    // Adjacent text and CDATA nodes are joined into one run kept under its first node. For
    // example, text "a", CDATA "b" and then a comment give ("a" node, "ab") followed by (comment,
    // ""). This makes a run split into CDATA compare equal to the text that XML_PARSE_NOCDATA
    // reads back.
    std::vector<std::pair<const xmlNode*, std::string>> out;
    std::string run;
    const xmlNode* runNode = nullptr;
    const auto flush = [&] {
        // A run made only of spaces, tabs, CR and LF is dropped, because the formatted dump adds
        // and removes indentation.
        if (runNode != nullptr && run.find_first_not_of(" \t\r\n") != std::string::npos) {
            out.emplace_back(runNode, run);
        }
        run.clear();
        runNode = nullptr;
    };
    for (const xmlNode* n = first; n != nullptr; n = n->next) {
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
            runNode = runNode != nullptr ? runNode : n;
            run += n->content != nullptr ? reinterpret_cast<const char*>(n->content) : "";
            continue;
        }
        flush();
        // A DTD node is left out of the list, so a document matches whether or not its DTD node is
        // among its children.
        if (n->type != XML_DTD_NODE) {
            out.emplace_back(n, std::string());
        }
    }
    flush();
    return out;
}

// A null name or content becomes "", so an absent value compares equal to an empty one.
std::string str(const xmlChar* s) {
    return s != nullptr ? reinterpret_cast<const char*>(s) : "";
}

std::string attributeValue(const xmlAttr* a) {
    std::string value;
    for (const xmlNode* c = a->children; c != nullptr; c = c->next) {
        // Entity reference children are written back as &name;, so unexpanded references are
        // compared by name and not by their replacement text.
        value += c->type == XML_ENTITY_REF_NODE ? "&" + str(c->name) + ";" : str(c->content);
    }
    return value;
}

// The element's own declarations, in order, as "prefix=href " each; a declaration of the xml
// prefix is skipped, and a change of order counts as a difference.
std::string declarations(const xmlNode* element) {
    std::string out;
    for (const xmlNs* ns = element->nsDef; ns != nullptr; ns = ns->next) {
        if (!xmlStrEqual(ns->prefix, BAD_CAST "xml")) {
            out += str(ns->prefix) + "=" + str(ns->href) + " ";
        }
    }
    return out;
}

// No namespace and a namespace with no URI both give "", and namespaces are compared by URI, never
// by prefix.
std::string href(const xmlNs* ns) {
    return ns != nullptr ? str(ns->href) : "";
}

// Whether two sibling lists hold the same tree: names, namespaces, declarations, attributes,
// text, comments, instructions and references.
bool sameChildren(const xmlNode* a, const xmlNode* b) {
    const auto x = contentOf(a);
    const auto y = contentOf(b);
    if (x.size() != y.size()) {
        return false;
    }
    for (size_t i = 0; i < x.size(); ++i) {
        const xmlNode* m = x[i].first;
        const xmlNode* n = y[i].first;
        // Text and CDATA count as the same kind; a text entry facing any other kind of node is a
        // mismatch.
        const bool textual = m->type == XML_TEXT_NODE || m->type == XML_CDATA_SECTION_NODE;
        if (textual != (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE)) {
            return false;
        }
        if (textual) {
            if (x[i].second != y[i].second) {
                return false;
            }
            continue;
        }
        if (m->type != n->type || str(m->name) != str(n->name)) {
            return false;
        }
        if (m->type == XML_COMMENT_NODE || m->type == XML_PI_NODE) {
            if (str(m->content) != str(n->content)) {
                return false;
            }
            continue;
        }
        // Nodes other than elements, comments and instructions, such as entity references, match
        // on type and name alone.
        if (m->type != XML_ELEMENT_NODE) {
            continue;
        }
        if (href(m->ns) != href(n->ns) || declarations(m) != declarations(n)) {
            return false;
        }
        const xmlAttr* p = m->properties;
        const xmlAttr* q = n->properties;
        // Attributes are compared pairwise in order; whichever list runs out first leaves the
        // other non-null, which the next check treats as a mismatch.
        for (; p != nullptr && q != nullptr; p = p->next, q = q->next) {
            if (str(p->name) != str(q->name) || href(p->ns) != href(q->ns) ||
                attributeValue(p) != attributeValue(q)) {
                return false;
            }
        }
        // The recursion descends only after the element itself has matched.
        if (p != nullptr || q != nullptr || !sameChildren(m->children, n->children)) {
            return false;
        }
    }
    return true;
}

// `from` must not be empty; callers check `spaces` first, and `elements` always holds at least the
// root.
template <typename T> T pick(std::mt19937& rng, const std::vector<T>& from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
}

// Preorder: the node first, then each child's subtree in sibling order.
void collect(const XMLNode& node, std::vector<XMLNode>& out) {
    out.push_back(node);
    for (XMLNode c = node.getFirstChild(); !c.isNull(); c = c.getSibling()) {
        collect(c, out);
    }
}

// Builds a random tree through the handles; any call may refuse its input.
void grow(NativeDoc& doc, std::mt19937& rng) {
    std::vector<XMLNode> elements;
    std::vector<XMLNamespace> spaces;
    // True with the given percent chance, e.g. chance(80) is true when rng() % 100 falls in 0–79.
    const auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
    // Between 1 and 12 steps per tree.
    const int steps = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < steps; ++i) {
        // Text replaces an element's children, so the handles are taken afresh.
        elements.clear();
        collect(doc.getRoot(), elements);
        spaces.clear();
        // The pool holds every declaration on every element, so a namespace can be applied far
        // from where it is declared.
        for (const XMLNode& e : elements) {
            for (unsigned n = 0; !e.getNsDefAt(n).isNull(); ++n) {
                spaces.push_back(e.getNsDefAt(n));
            }
        }
        XMLNode at = pick(rng, elements);
        try {
            // Cases 0–15 plus default for 16; child elements get two cases, so they are added
            // twice as often as any other single action.
            switch (rng() % 17) {
            case 0:
            case 1:
                elements.push_back(at.addChild(ostring(chance(80) ? L"c" : pick(rng, names)), -1));
                break;
            case 2:
                at.addAttribute(ostring(chance(50) ? L"a" : pick(rng, names)), ostring(pick(rng, texts)));
                break;
            case 3:
                at.addAttribute(chance(50) ? ostring("xml:lang") : ostring("xml:space"),
                                ostring(pick(rng, texts)));
                break;
            case 4:
                at.setText(ostring(pick(rng, texts)), true);
                break;
            case 5:
                at.setText(ostring(pick(rng, rawTexts)), false);
                break;
            case 6: {
                // The temporary only declares the namespace on `at`; the handle itself is dropped.
                XMLNamespace(at, ostring(pick(rng, prefixes)), ostring(pick(rng, uris)));
                break;
            }
            case 7:
                if (!spaces.empty()) {
                    pick(rng, elements).setNamespace(pick(rng, spaces));
                }
                break;
            case 8:
                if (!spaces.empty() && at.getAttributesCount() > 0) {
                    at.getAttributeAt(0).setNamespace(pick(rng, spaces));
                }
                break;
            case 9:
                at.addComment(ostring(pick(rng, markup)), -1);
                break;
            case 10:
                at.addProcInst(ostring(chance(70) ? L"pi" : pick(rng, names)), ostring(pick(rng, markup)),
                               -1);
                break;
            case 11:
                if (chance(50)) {
                    doc.addComment(ostring(pick(rng, markup)), -1);
                } else {
                    doc.addProcInst(ostring(chance(70) ? L"pi" : pick(rng, names)), -1)
                        .setText(ostring(pick(rng, markup)));
                }
                break;
            case 12: {
                // A move: namespaces follow the node to its new place.
                XMLNode moving = pick(rng, elements);
                // The root is never moved.
                if (!(moving == doc.getRoot())) {
                    pick(rng, elements).addChild(moving, -1);
                }
                break;
            }
            case 13:
                at.setName(ostring(pick(rng, names)));
                break;
            case 14:
                if (chance(20)) {
                    at.removeNamespace(ostring(pick(rng, prefixes)), chance(50));
                } else if (chance(10)) {
                    doc.getRoot().addSibling(ostring("s"));
                } else if (chance(30)) {
                    at.castToMixedNode().addText(ostring(pick(rng, texts)), -1);
                } else if (!spaces.empty()) {
                    // Declarations changed in place, under the names that use them.
                    XMLNamespace ns = pick(rng, spaces);
                    chance(50) ? ns.setURI(ostring(pick(rng, uris)))
                               : ns.setPrefix(ostring(pick(rng, prefixes)));
                } else if (at.getAttributesCount() > 0) {
                    at.getAttributeAt(0).setName(ostring(pick(rng, names)));
                }
                break;
            case 15:
                if (chance(50)) {
                    at.addAttribute(ostring("xml:id"), ostring(pick(rng, ids)));
                } else {
                    // An include (or fallback, or another name) in the XInclude namespace.
                    XMLNamespace xi(at, ostring("xi"), ostring(pick(rng, xincludeUris)));
                    XMLNode include = at.addChild(
                        ostring(chance(80) ? L"include" : (chance(50) ? L"fallback" : L"other")), -1);
                    include.setNamespace(xi);
                    const std::wstring href = pick(rng, hrefs);
                    if (!href.empty()) {
                        include.addAttribute(ostring("href"), ostring(href));
                    }
                    if (href == L"inc.txt") {
                        include.addAttribute(ostring("parse"), ostring("text"));
                    }
                    if (chance(30)) {
                        include.addChild(ostring("fallback"), -1).setNamespace(xi);
                    }
                }
                break;
            default:
                if (chance(4)) {
                    // Around the parser's depth limit.
                    XMLNode cur = doc.getRoot();
                    // The loop adds depth − 1 elements below the root: with depth 250, that is 249
                    // new elements and 250 levels in all.
                    const int depth = 250 + static_cast<int>(rng() % 12);
                    for (int d = 1; d < depth; ++d) {
                        cur = cur.addChild(ostring("d"), -1);
                    }
                } else if (chance(3)) {
                    doc.setXMLVersion(chance(50) ? ostring("1.1") : ostring("1.0"));
                }
                break;
            }
        } catch (const XMLException&) {
        }
    }
}

// What save() writes: the document in `encoding` ("" for the one it was read in).
bool dump(xmlDoc* doc, const std::string& encoding, std::string& bytes) {
    // Errors raised while dumping are caught by the scope; output counts as written only if there
    // is a buffer and no error was recorded. An empty encoding is passed as null, and the last
    // argument asks for indented output.
    PBN::XML::XMLErrorScope scope;
    xmlChar* buffer = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &buffer, &size, encoding.empty() ? nullptr : encoding.c_str(), 1);
    bytes.assign(buffer != nullptr ? reinterpret_cast<const char*>(buffer) : "",
                 buffer != nullptr ? static_cast<size_t>(size) : 0);
    xmlFree(buffer);
    const bool written = buffer != nullptr && !scope.failed();
    // Cleared so that the dump's errors do not carry over past this call.
    scope.clear();
    return written;
}

} // namespace

// The trees of one run of the differential test, counted by outcome. ZEKO_XML_RELOAD_TREES sets
// how many (4,000 by default; nightly-sized runs take 20,000).
TEST(XMLReloadTest, CheckAgreesWithTheParserOnRandomTrees) {
    xmltest::TempDir dir;
    const std::string path = dir.file("t.xml");
    const std::string savedPath = dir.file("saved.xml");
    xmltest::writeBytes(dir.file("inc.xml"), "<included/>");
    xmltest::writeBytes(dir.file("inc.txt"), "text");
    // The loader's own options, never the network: what save() reads back with.
    const int options = XML_PARSE_RECOVER | XML_PARSE_DTDLOAD | XML_PARSE_PEDANTIC | XML_PARSE_XINCLUDE |
                        XML_PARSE_NOCDATA | XML_PARSE_NOXINCNODE | XML_PARSE_NONET;
    const char* wanted = std::getenv("ZEKO_XML_RELOAD_TREES");
    // Any positive integer in the variable sets the count; a missing, zero or unparsable value
    // gives 4000.
    const int trees = wanted != nullptr && std::atoi(wanted) > 0 ? std::atoi(wanted) : 4000;
    int agreements = 0, loaded = 0, parsed = 0, unwritten = 0, refused = 0;
    for (int seed = 1; seed <= trees; ++seed) {
        // Seeding by the tree's number makes a failure reported as "seed N" replay the same tree.
        std::mt19937 rng(static_cast<unsigned>(seed));
        const std::string start = starts[rng() % starts.size()];
        NativeDoc doc(true, ostring(start.c_str()), true, false, ostring(path.c_str()));
        if (doc.getRoot().getName() == ostring("")) {
            doc.getRoot().setName("r");
        }
        // libxml2's global flag for writing empty elements as a start tag and an end tag; it is
        // chosen per tree and reset after the loop so later tests get the default.
        xmlSaveNoEmptyTags = static_cast<int>(rng() % 2);
        grow(doc, rng);
        // One tree in five is written in the encoding it was read in.
        const std::string encoding = rng() % 5 == 0 ? "" : pick(rng, encodings);
        std::string bytes;
        if (doc.getRoot().getName() == ostring("") || !dump(doc.getNative(), encoding, bytes)) {
            ++unwritten; // save() refuses these before any check
            // Counted as agreements because save() refuses these trees before it runs any check.
            ++agreements;
            continue;
        }
        xmltest::writeBytes(path, bytes);
        bool loads = false;
        std::string why = "it loads as another tree";
        try {
            // The reference outcome: load the written file through the loader and compare it with
            // the tree it was written from; a failed load keeps its message as the reason.
            NativeDoc again(ostring(path.c_str()), true, false);
            loads = sameChildren(doc.getNative()->children, again.getNative()->children);
        } catch (const XMLException& e) {
            why = e.getMessage().str();
        }
        // libxml2's record of the encoding the document was read in, used in place of an empty
        // target encoding.
        const char* read = reinterpret_cast<const char*>(doc.getNative()->encoding);
        const XMLTree::Reload judged = XMLTree::judgeReload(
            doc.getNative(), encoding.empty() && read != nullptr ? read : encoding, path, options);
        // Same is accepted at once; Unsure is settled by reloadsSame on the exact bytes; any other
        // verdict refuses the tree.
        const bool saves =
            judged == XMLTree::Reload::Same || (judged == XMLTree::Reload::Unsure &&
                                                XMLTree::reloadsSame(doc.getNative(), bytes, path, options));
        // For every fourth seed written without the empty-tags flag, save() itself must return the
        // same verdict and, when it saves, write exactly the bytes dumped above.
        if (xmlSaveNoEmptyTags == 0 && seed % 4 == 0) {
            // save() itself says the same, and writes these very bytes as it makes them.
            if (!encoding.empty()) {
                doc.setDocEncoding(ostring(encoding.c_str()));
            }
            const bool saved = doc.save(ostring(savedPath.c_str()), !encoding.empty());
            EXPECT_EQ(saved, saves) << "seed " << seed;
            if (saved) {
                EXPECT_TRUE(xmltest::readBytes(savedPath) == bytes) << "seed " << seed;
            }
        }
        loaded += loads ? 1 : 0;
        parsed += judged == XMLTree::Reload::Unsure ? 1 : 0;
        refused += saves ? 0 : 1;
        if (saves == loads) {
            ++agreements;
        } else {
            // Setting ZEKO_XML_RELOAD_QUIET silences the report for each seed, but the count check
            // at the end still fails.
            if (std::getenv("ZEKO_XML_RELOAD_QUIET") == nullptr)
                ADD_FAILURE() << "seed " << seed << ": the check says "
                              << (saves ? "it loads" : "it does not load")
                              << (judged == XMLTree::Reload::Unsure ? " (after a parse)" : "")
                              << ", the loader " << (loads ? "loads it as the same tree" : "does not: " + why)
                              << ":\n"
                              << bytes;
        }
    }
    xmlSaveNoEmptyTags = 0;
    std::printf("%d trees: %d agreements, %d load as the same tree, %d refused, %d judged by a parse, "
                "%d not written\n",
                trees, agreements, loaded, refused, parsed, unwritten);
    EXPECT_EQ(agreements, trees);
}
