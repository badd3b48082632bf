/*
 * Implements the XMLNode handle: a libxml2 node pointer paired with the owning XMLDoc, used to
 * navigate and edit element children, attributes, comments, processing instructions and
 * namespaces, and to serialise a subtree. With a null node, most methods do nothing and return an
 * empty handle or value. Positions are counted two ways: only element children (getChildAt,
 * addChild of a handle, removeChildAt) or every child that is not text (comments, processing
 * instructions, attach, detachNodeAt). Existing nodes are moved by XMLTree::prepareMove and then
 * linked, and a handle that leaves the tree gets a null doc. Methods that free nodes clear at most
 * the handle they are given, and libxml2 reports are gathered by an XMLErrorScope and checked once
 * the work is done.
 */
#include "pemblon/xml/XMLNode.h"

#include "pemblon/core/Defines.h"
#include "pemblon/xml/XInclude.h"
#include "pemblon/xml/XMLAttribute.h"
#include "pemblon/xml/XMLDoc.h"
#include "pemblon/xml/XMLErrorScope.h"
#include "pemblon/xml/XMLException.h"
#include "pemblon/xml/XMLMixedNode.h"
#include "pemblon/xml/XMLNamespace.h"
#include "pemblon/xml/XMLProcInst.h"
#include "pemblon/xml/XMLTree.h"

#include <cstring>

#include <libxml/HTMLtree.h>
#include <libxml/entities.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlsave.h>

namespace PBN {
namespace XML {

using Strings::ostring;

namespace {

// Only true element nodes pass: text, comments, processing instructions and the document node do
// not.
bool isElement(const xmlNode* n) {
    return n != nullptr && n->type == XML_ELEMENT_NODE;
}

// A name as the tree holds it once written (wide text in UTF-8), so that a name asked for finds
// what was made with it, wide or narrow.
ostring asWritten(const ostring& name) {
    return name.isUnicode() ? XMLTree::fromBytes(BAD_CAST XMLTree::nameBytes(name).c_str()) : name;
}

// Both an unprefixed (default) namespace and no namespace give the empty prefix, so either one
// matches a wanted prefix of "".
ostring prefixOf(const xmlNs* ns) {
    return ns != nullptr && ns->prefix != nullptr ? XMLTree::fromBytes(ns->prefix) : ostring();
}

// Unlinks and frees every child that `match` accepts, taking the next sibling first.
template <typename F> void removeChildrenWhere(xmlNode* parent, F match) {
    // A null parent is a no-op, so callers holding a null handle can pass its node straight in.
    if (parent == nullptr) {
        return;
    }
    for (xmlNode* c = parent->children; c != nullptr;) {
        // The successor must be read before the free, because the freed node's links can no longer
        // be used.
        xmlNode* next = c->next;
        if (match(c)) {
            XMLTree::unlinkAndFree(c);
        }
        c = next;
    }
}

// Attributes and namespace declarations hang off an element as singly linked lists.
template <typename Link> unsigned int countLinks(const Link* first) {
    unsigned int count = 0;
    for (const Link* l = first; l != nullptr; l = l->next) {
        ++count;
    }
    return count;
}

// Null past the end.
template <typename Link> Link* linkAt(Link* first, unsigned int index) {
    for (Link* l = first; l != nullptr; l = l->next) {
        // Post-decrement compares first, so index 2 skips two links and returns the third; with
        // only two links, the loop ends and null comes back.
        if (index-- == 0) {
            return l;
        }
    }
    return nullptr;
}

} // namespace

XMLNode::XMLNode(const ostring& name, const XMLNode& parent) : node(nullptr), doc(parent.doc) {
    // The element is made without a document; it joins the tree only through xmlAddChild below.
    xmlNode* element = xmlNewNode(nullptr, BAD_CAST XMLTree::nameBytes(name).c_str());
    // If creation fails, the handle is left fully null, with no doc either.
    if (element == nullptr) {
        doc = nullptr;
        return;
    }
    node = element;
    // With a null parent, the element stays unattached but keeps the parent's doc pointer.
    if (parent.node != nullptr) {
        xmlAddChild(parent.node, element);
    }
}

int XMLNode::getLine() const {
    // -1 marks a null handle, as opposed to a line number reported by libxml2.
    return node == nullptr ? -1 : static_cast<int>(xmlGetLineNo(node));
}

ostring XMLNode::getName() const {
    return node == nullptr ? ostring() : XMLTree::fromBytes(node->name);
}

void XMLNode::setName(const ostring& name) {
    if (node != nullptr) {
        xmlNodeSetName(node, BAD_CAST XMLTree::nameBytes(name).c_str());
    }
}

bool XMLNode::isEmpty() const {
    // Any child counts, text included, so "<a> </a>" loaded with blanks kept is not empty.
    return node == nullptr || node->children == nullptr;
}

bool XMLNode::equals(const XMLNode& other) const {
    // Equality here compares only the attributes: first the counts, then each pair in list order,
    // so the same attributes in a different order are unequal. Names and children are not
    // compared.
    if (getAttributesCount() != other.getAttributesCount()) {
        return false;
    }
    XMLAttribute a = getFirstAttribute();
    XMLAttribute b = other.getFirstAttribute();
    for (; !a.isNull() && !b.isNull(); a = a.getSibling(), b = b.getSibling()) {
        if (!a.equals(b)) {
            return false;
        }
    }
    return true;
}

// ---- navigation ----

XMLNode XMLNode::getParent() const {
    return node == nullptr ? XMLNode() : XMLNode(node->parent, doc);
}

XMLNode XMLNode::getLastChild() const {
    if (node == nullptr) {
        return XMLNode();
    }
    // Walks backwards from the last child and skips text, comments and processing instructions, so
    // it returns the last element child.
    for (xmlNode* c = node->last; c != nullptr; c = c->prev) {
        if (isElement(c)) {
            return XMLNode(c, doc);
        }
    }
    return XMLNode();
}

XMLNode XMLNode::getPrevSibling() const {
    if (node == nullptr) {
        return XMLNode();
    }
    for (xmlNode* c = node->prev; c != nullptr; c = c->prev) {
        if (isElement(c)) {
            return XMLNode(c, doc);
        }
    }
    return XMLNode();
}

unsigned int XMLNode::getChildrenCount() const {
    // Counts element children only; getElementsCount also counts comments and processing
    // instructions.
    unsigned int count = 0;
    if (node != nullptr) {
        for (xmlNode* c = node->children; c != nullptr; c = c->next) {
            count += isElement(c) ? 1 : 0;
        }
    }
    return count;
}

XMLNode XMLNode::getChildAt(const unsigned int& index) const {
    return XMLNode(XMLTree::elementAt(node, index), doc);
}

XMLNode XMLNode::getChild(const ostring& name, const ostring& prefix) const {
    if (node == nullptr) {
        return XMLNode();
    }
    // Both sides are brought to the form the tree stores, so a wide name matches an element
    // created from a narrow one, and the other way round.
    const ostring wantedName = asWritten(name);
    const ostring wantedPrefix = asWritten(prefix);
    for (xmlNode* c = node->children; c != nullptr; c = c->next) {
        // Name and prefix must both match under ci_eq; an empty wanted prefix matches only
        // elements with no prefix.
        if (isElement(c) && ci_eq(XMLTree::fromBytes(c->name), wantedName) &&
            ci_eq(prefixOf(c->ns), wantedPrefix)) {
            return XMLNode(c, doc);
        }
    }
    return XMLNode();
}

unsigned int XMLNode::getElementsCount() const {
    unsigned int count = 0;
    if (node != nullptr) {
        for (xmlNode* c = node->children; c != nullptr; c = c->next) {
            // Every child that is not a text node counts, so comments, processing instructions and
            // CDATA are counted along with elements.
            count += c->type != XML_TEXT_NODE ? 1 : 0;
        }
    }
    return count;
}

XMLMixedNode XMLNode::castToMixedNode() const {
    return XMLMixedNode(node, doc);
}
XMLMixedNode XMLNode::getMixedChildAt(const unsigned int& index) const {
    return getChildAt(index).castToMixedNode();
}
XMLMixedNode XMLNode::getMixedChild(const ostring& name, const ostring& prefix) const {
    return getChild(name, prefix).castToMixedNode();
}

// ---- attributes ----

XMLAttribute XMLNode::getFirstAttribute() const {
    // Non-element nodes carry no attribute list, so they give a null attribute rather than reading
    // properties.
    return isElement(node) ? XMLAttribute(node->properties, doc) : XMLAttribute();
}

unsigned int XMLNode::getAttributesCount() const {
    return isElement(node) ? countLinks(node->properties) : 0;
}

XMLAttribute XMLNode::getAttributeAt(const unsigned int& index) const {
    xmlAttr* a = isElement(node) ? linkAt(node->properties, index) : nullptr;
    return a != nullptr ? XMLAttribute(a, doc) : XMLAttribute();
}

XMLAttribute XMLNode::getAttribute(const ostring& name, const ostring& prefix) const {
    if (!isElement(node)) {
        return XMLAttribute();
    }
    const ostring wantedName = asWritten(name);
    const ostring wantedPrefix = asWritten(prefix);
    for (xmlAttr* a = node->properties; a != nullptr; a = a->next) {
        if (ci_eq(XMLTree::fromBytes(a->name), wantedName) && ci_eq(prefixOf(a->ns), wantedPrefix)) {
            return XMLAttribute(a, doc);
        }
    }
    return XMLAttribute();
}

std::vector<XMLAttribute> XMLNode::getAttributes(const ostring& name) const {
    std::vector<XMLAttribute> result;
    if (isElement(node)) {
        for (xmlAttr* a = node->properties; a != nullptr; a = a->next) {
            // Matches the local name only, whatever the prefix, and the name is compared as given,
            // without the asWritten conversion that getAttribute applies.
            if (ci_eq(XMLTree::fromBytes(a->name), name)) {
                result.push_back(XMLAttribute(a, doc));
            }
        }
    }
    return result;
}

XMLAttribute XMLNode::addAttribute(const ostring& name, const ostring& value) {
    // Creation and linking happen in the XMLAttribute constructor; non-elements get a null
    // attribute.
    return isElement(node) ? XMLAttribute(name, value, *this) : XMLAttribute();
}

void XMLNode::removeAttributeAt(const unsigned int& index) {
    XMLAttribute a = getAttributeAt(index);
    if (!a.isNull()) {
        xmlRemoveProp(a.attribute);
    }
}

void XMLNode::removeAttribute(const XMLAttribute& attribute) {
    if (node != nullptr && attribute.attribute != nullptr) {
        xmlRemoveProp(attribute.attribute);
    }
}

void XMLNode::removeAttribute(const ostring& name, const ostring& prefix) {
    XMLAttribute a = getAttribute(name, prefix);
    if (!a.isNull()) {
        xmlRemoveProp(a.attribute);
    }
}

void XMLNode::removeAttributes(const ostring& name) {
    if (!isElement(node)) {
        return;
    }
    // The next link is taken before xmlRemoveProp frees the current one.
    for (xmlAttr* a = node->properties; a != nullptr;) {
        xmlAttr* next = a->next;
        if (ci_eq(XMLTree::fromBytes(a->name), name)) {
            xmlRemoveProp(a);
        }
        a = next;
    }
}

void XMLNode::clearAttributes() {
    if (!isElement(node)) {
        return;
    }
    // Repeatedly frees the list head until the element has no attributes left.
    while (node->properties != nullptr) {
        xmlRemoveProp(node->properties);
    }
}

// ---- editing the children ----

void XMLNode::addChild(const XMLNode& child, const int& pos) {
    if (node == nullptr || child.node == nullptr) {
        return;
    }
    // before stays null for a negative pos, which the link step receives as "no node to insert
    // before".
    xmlNode* before = nullptr;
    if (pos >= 0) {
        // Here pos counts element children only, unlike attach, which counts every non-text child.
        before = XMLTree::elementAt(node, static_cast<unsigned int>(pos));
        // The child is already at that position, and inserting it before itself would unlink the
        // anchor, so nothing is done.
        if (before == child.node) {
            return;
        }
    }
    // The child is linked only when prepareMove accepts it for this parent and document; otherwise
    // the tree is left untouched.
    if (XMLTree::prepareMove(child.node, node, node->doc)) {
        XMLTree::link(node, before, child.node);
    }
}

XMLNode XMLNode::addChild(const ostring& name, const int& pos) {
    if (node == nullptr) {
        return XMLNode();
    }
    // The new element belongs to this node's document from the start, but the temporary handle has
    // no doc until attach places it.
    XMLNode child(xmlNewDocNode(node->doc, nullptr, BAD_CAST XMLTree::nameBytes(name).c_str(), nullptr),
                  nullptr);
    attach(child, pos);
    // A fresh handle is returned because the temporary child only gets doc set inside attach.
    return XMLNode(child.node, doc);
}

void XMLNode::attach(XMLNode& child, const int& pos) {
    if (node == nullptr || child.node == nullptr) {
        return;
    }
    xmlNode* before = pos >= 0 ? XMLTree::nonTextAt(node, static_cast<unsigned int>(pos)) : nullptr;
    if (before == child.node) {
        // The node is already in place, but the caller's handle still has to join this document.
        child.doc = doc;
        return;
    }
    if (XMLTree::prepareMove(child.node, node, node->doc)) {
        XMLTree::link(node, before, child.node);
        child.doc = doc;
    }
}

void XMLNode::addSibling(XMLNode& sibling) {
    // Refused when this node itself cannot be moved (as judged by isMovable), since a sibling
    // would be placed next to it.
    if (node == nullptr || sibling.node == nullptr || !XMLTree::isMovable(node)) {
        return;
    }
    if (XMLTree::prepareMove(sibling.node, node, node->doc)) {
        xmlNode* placed = xmlAddNextSibling(node, sibling.node);
        // After xmlAddNextSibling places the node, its namespace references are settled for the
        // new position.
        XMLTree::settleNamespaces(placed);
        sibling.doc = doc;
    }
}

XMLNode XMLNode::addSibling(const ostring& name) {
    if (node == nullptr || !XMLTree::isMovable(node)) {
        return XMLNode();
    }
    XMLNode sibling(xmlNewDocNode(node->doc, nullptr, BAD_CAST XMLTree::nameBytes(name).c_str(), nullptr),
                    nullptr);
    addSibling(sibling);
    // The returned handle has doc set only if placing succeeded; otherwise it holds an unattached
    // element.
    return sibling;
}

void XMLNode::setParent(XMLNode& parent) {
    if (node == nullptr || parent.node == nullptr || !XMLTree::isMovable(node)) {
        return;
    }
    // Walks up from the new parent. Finding this node there means the parent lies inside this
    // subtree, and moving would create a cycle. For example, a.setParent(child of a) stops here.
    for (xmlNode* n = parent.node; n != nullptr; n = n->parent) {
        if (n == node) {
            return; // under itself: refused before anything is unlinked
        }
    }
    // Detaching first clears doc; addChild with -1 then appends to the parent's element children.
    detach();
    parent.addChild(*this, -1);
}

void XMLNode::detach() {
    if (node == nullptr || !XMLTree::isMovable(node)) {
        return;
    }
    XMLTree::detach(node);
    doc = nullptr;
}

void XMLNode::detach(XMLNode& child) {
    // Only a direct child is taken, and text nodes are refused, matching the non-text counting
    // used elsewhere.
    if (node == nullptr || child.node == nullptr || child.node->parent != node ||
        child.node->type == XML_TEXT_NODE) {
        return;
    }
    XMLTree::detach(child.node);
    child.doc = nullptr;
}

XMLNode XMLNode::detachNodeAt(const unsigned int& index) {
    xmlNode* child = XMLTree::nonTextAt(node, index);
    if (child == nullptr) {
        return XMLNode();
    }
    XMLTree::detach(child);
    // The detached node comes back with a null doc, so the caller now holds a free-standing
    // subtree.
    return XMLNode(child, nullptr);
}

void XMLNode::removeChildAt(const unsigned int& index) {
    // Index counts element children; a position past the end gives no node to free.
    XMLTree::unlinkAndFree(XMLTree::elementAt(node, index));
}

void XMLNode::removeChild(XMLNode& child) {
    if (node == nullptr || child.node == nullptr || !XMLTree::isMovable(child.node)) {
        return;
    }
    XMLTree::unlinkAndFree(child.node);
    // Only this handle is cleared; other handles to the same node are left pointing at freed
    // memory.
    child.node = nullptr;
    child.doc = nullptr;
}

void XMLNode::removeChildren(const ostring& name) {
    const std::string bytes = XMLTree::nameBytes(name);
    removeChildrenWhere(
        node, [&](xmlNode* c) { return isElement(c) && xmlStrEqual(c->name, BAD_CAST bytes.c_str()); });
}

void XMLNode::clearChildren() {
    removeChildrenWhere(node, [](xmlNode*) { return true; });
}

void XMLNode::destroy() {
    if (node == nullptr || !XMLTree::isMovable(node)) {
        return;
    }
    XMLTree::unlinkAndFree(node);
    node = nullptr;
    doc = nullptr;
}

XMLNode XMLNode::clone() const {
    if (node == nullptr || !XMLTree::isMovable(node)) {
        return XMLNode();
    }
    // Recursive copy (flag 1) with no document, so the clone owns its strings and is returned
    // unattached.
    return XMLNode(xmlDocCopyNode(node, nullptr, 1), nullptr);
}

// ---- text, comments, processing instructions ----

ostring XMLNode::getText() const {
    if (node == nullptr) {
        return ostring();
    }
    std::string bytes;
    // Only direct text children are joined, in order. For <a>x<b>y</b>z</a> the result is "xz":
    // text inside child elements and CDATA sections is left out.
    for (xmlNode* c = node->children; c != nullptr; c = c->next) {
        if (c->type == XML_TEXT_NODE && c->content != nullptr) {
            bytes += reinterpret_cast<const char*>(c->content);
        }
    }
    return XMLTree::fromUtf8(BAD_CAST bytes.c_str());
}

void XMLNode::setText(const ostring& text, const bool& escape) {
    if (node == nullptr) {
        return;
    }
    const std::string utf8 = XMLTree::textToUtf8(text);
    // The scope gathers libxml2 reports made while the content is set; check() afterwards turns
    // them into the method's outcome.
    XMLErrorScope scope;
    if (escape) {
        // xmlNodeSetContent reads entity references in the bytes it receives, so escaping first
        // makes "a<b" or "&" read back literally. Without escape, text such as "&lt;" is taken as
        // a reference.
        xmlChar* escaped = xmlEncodeSpecialChars(node->doc, BAD_CAST utf8.c_str());
        // Setting content on an element replaces all of its children, elements included.
        xmlNodeSetContent(node, escaped);
        xmlFree(escaped);
    } else {
        xmlNodeSetContent(node, BAD_CAST utf8.c_str());
    }
    scope.check();
}

void XMLNode::split(const bool& all) {
    if (all) {
        // split(true) empties the element entirely, because setting empty content drops every
        // child.
        setText(ostring(), true);
        return;
    }
    // split(false) removes only the text children, keeping elements, comments and processing
    // instructions.
    removeChildrenWhere(node, [](xmlNode* c) { return c->type == XML_TEXT_NODE; });
}

void XMLNode::removeBlanks() {
    if (node == nullptr) {
        return;
    }
    xmlNode* top = node;
    XMLTree::walk(top, [top](xmlNode* n) {
        // Nodes below the top that are not elements answer false; the top node is processed
        // whatever its type.
        if (n != top && n->type != XML_ELEMENT_NODE) {
            return false;
        }
        for (xmlNode* c = n->children; c != nullptr;) {
            xmlNode* next = c->next;
            // A text child is blank when it has no content or when its leading run of space, CR,
            // LF and tab covers its whole length. "\n  " has span 3 of length 3 and is removed; "
            // a" has span 1 of length 2 and is kept.
            if (c->type == XML_TEXT_NODE &&
                (c->content == nullptr || std::strspn(reinterpret_cast<const char*>(c->content), " \r\n\t") ==
                                              std::strlen(reinterpret_cast<const char*>(c->content)))) {
                XMLTree::unlinkAndFree(c);
            }
            c = next;
        }
        return true;
    });
}

ostring XMLNode::getCommentAt(const unsigned int& index) const {
    xmlNode* c = XMLTree::nonTextAt(node, index);
    // Gives an empty string when the child at that position is not a comment, or when there is
    // none.
    return c != nullptr && c->type == XML_COMMENT_NODE ? XMLTree::fromUtf8(c->content) : ostring();
}

void XMLNode::addComment(const ostring& text, const int& pos) {
    if (node == nullptr) {
        return;
    }
    const std::string utf8 = XMLTree::toUtf8(text);
    // Text that commentAllowed rejects is dropped without notice and no node is created.
    if (!XMLTree::commentAllowed(utf8)) {
        return;
    }
    xmlNode* comment = xmlNewDocComment(node->doc, BAD_CAST utf8.c_str());
    if (comment != nullptr) {
        // pos counts non-text children, the same counting getCommentAt and removeCommentAt use.
        xmlNode* before = pos >= 0 ? XMLTree::nonTextAt(node, static_cast<unsigned int>(pos)) : nullptr;
        XMLTree::link(node, before, comment);
    }
}

void XMLNode::removeCommentAt(const unsigned int& index) {
    xmlNode* c = XMLTree::nonTextAt(node, index);
    if (c != nullptr && c->type == XML_COMMENT_NODE) {
        XMLTree::unlinkAndFree(c);
    }
}

void XMLNode::clearComments() {
    removeChildrenWhere(node, [](xmlNode* c) { return c->type == XML_COMMENT_NODE; });
}

XMLProcInst XMLNode::getProcInstAt(const unsigned int& index) const {
    xmlNode* c = XMLTree::nonTextAt(node, index);
    return c != nullptr && c->type == XML_PI_NODE ? XMLProcInst(c, doc) : XMLProcInst();
}

void XMLNode::addProcInst(const XMLProcInst& procInst, const int& pos) {
    xmlNode* pi = procInst.node;
    // Only a real processing-instruction node is accepted; a null handle or another node type
    // changes nothing.
    if (node == nullptr || pi == nullptr || pi->type != XML_PI_NODE) {
        return;
    }
    xmlNode* before = pos >= 0 ? XMLTree::nonTextAt(node, static_cast<unsigned int>(pos)) : nullptr;
    // The instruction already sits at that position, so it is left as it is.
    if (before == pi) {
        return;
    }
    if (XMLTree::prepareMove(pi, node, node->doc)) {
        XMLTree::link(node, before, pi);
    }
}

XMLProcInst XMLNode::addProcInst(const ostring& name, const ostring& text, const int& pos) {
    // The text is checked before anything is created, so rejected text leaves no stray node
    // behind.
    if (node == nullptr || !XMLTree::procInstTextAllowed(XMLTree::toUtf8(text))) {
        return XMLProcInst();
    }
    // The instruction is made through the XMLProcInst constructor and then moved into place by the
    // handle overload.
    XMLProcInst pi(name, *this);
    pi.setText(text);
    addProcInst(pi, pos);
    return pi;
}

void XMLNode::removeProcInstAt(const unsigned int& index) {
    xmlNode* c = XMLTree::nonTextAt(node, index);
    if (c != nullptr && c->type == XML_PI_NODE) {
        XMLTree::unlinkAndFree(c);
    }
}

void XMLNode::removeProcInsts(const ostring& name) {
    removeChildrenWhere(
        node, [&](xmlNode* c) { return c->type == XML_PI_NODE && ci_eq(XMLTree::fromBytes(c->name), name); });
}

void XMLNode::clearProcInsts() {
    removeChildrenWhere(node, [](xmlNode* c) { return c->type == XML_PI_NODE; });
}

XInclude XMLNode::addXInclude(const ostring& /*href*/, const ostring& /*pointer*/, const int& /*pos*/) {
    return XInclude();
}

void XMLNode::addXInclude(const XInclude& /*include*/) {}

// ---- serialising ----

ostring XMLNode::toString(const bool& withEncoding, const unsigned int& level) const {
    return dumpText(false, withEncoding, level);
}

ostring XMLNode::toHTMLString(const bool& withEncoding) const {
    return dumpText(true, withEncoding, 0);
}

ostring XMLNode::dumpText(const bool& html, const bool& withEncoding, const unsigned int& level) const {
    if (node == nullptr) {
        return ostring();
    }
    // A detached handle has no document, so the library's default encoding is used instead.
    std::string encoding = Defines::libxmlEncoding().str();
    if (doc != nullptr) {
        // The owning document's save settings are applied before the dump, so this subtree is
        // written the way the document would write it.
        doc->applySaveSettings();
        encoding = doc->encoding.str();
    }
    xmlBuffer* buffer = xmlBufferCreate();
    if (buffer == nullptr) {
        return ostring();
    }
    XMLErrorScope scope;
    if (withEncoding) {
        xmlCharEncodingHandler* handler = xmlFindCharEncodingHandler(encoding.c_str());
        xmlOutputBuffer* out = xmlOutputBufferCreateBuffer(buffer, handler);
        if (out != nullptr) {
            if (html) {
                htmlNodeDumpOutput(out, node->doc, node, encoding.c_str());
            } else {
                // The level argument is the starting indentation depth, and format 1 asks libxml2
                // to indent.
                xmlNodeDumpOutput(out, node->doc, node, static_cast<int>(level), 1, encoding.c_str());
            }
            xmlOutputBufferClose(out);
        }
    } else if (html) {
        htmlNodeDump(buffer, node->doc, node);
    } else {
        // Without withEncoding, the node is dumped straight into the buffer with no output
        // encoder.
        xmlNodeDump(buffer, node->doc, node, static_cast<int>(level), 1);
    }
    const ostring result(reinterpret_cast<const char*>(xmlBufferContent(buffer)));
    xmlBufferFree(buffer);
    // check() comes after xmlBufferFree, so if it throws, the buffer has already been released.
    scope.check();
    return result;
}

XMLNode XMLNode::fromString(const ostring& text) {
    // Read as UTF-8, whatever the form of the text.
    const std::string wrapped =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>" + XMLTree::toUtf8(text) + "</root>";
    try {
        // Blanks are kept and validation is off; a parse failure surfaces as XMLException and is
        // turned into a null handle below.
        XMLDoc parsed(true, ostring(wrapped.c_str()), true, false, ostring(""));
        xmlNode* root = xmlDocGetRootElement(parsed.document);
        if (root == nullptr) {
            // The returned node is the wrapping <root> element itself, with the parsed fragment as
            // its children.
            return XMLNode();
        }
        // A copy made without a document owns all its strings; the temporary tree goes whole.
        return XMLNode(xmlDocCopyNode(root, nullptr, 1), nullptr);
    } catch (const XMLException&) {
        return XMLNode();
    }
}

// ---- namespaces ----

XMLNamespace XMLNode::getThisNamespace() const {
    return isElement(node) && node->ns != nullptr ? XMLNamespace(node->ns, *this) : XMLNamespace();
}

void XMLNode::setNamespace(const XMLNamespace& ns) {
    if (isElement(node)) {
        // A declaration out of this element's scope would be written without its xmlns, and
        // would dangle once the element declaring it is freed: the element declares its own.
        xmlSetNs(node, XMLTree::resolve(node, ns.ns));
    }
}

unsigned int XMLNode::getNsDefCount() const {
    return isElement(node) ? countLinks(node->nsDef) : 0;
}

XMLNamespace XMLNode::getNsDefAt(const unsigned int& index) const {
    xmlNs* d = isElement(node) ? linkAt(node->nsDef, index) : nullptr;
    return d != nullptr ? XMLNamespace(d, *this) : XMLNamespace();
}

XMLNamespace XMLNode::getNamespace(const ostring& prefix) const {
    if (!isElement(node)) {
        return XMLNamespace();
    }
    const std::string bytes = XMLTree::nameBytes(prefix);
    if (bytes.empty()) {
        // An empty prefix looks only at this element's own declarations for a default namespace;
        // inherited defaults are not searched.
        for (xmlNs* d = node->nsDef; d != nullptr; d = d->next) {
            if (d->prefix == nullptr) {
                return XMLNamespace(d, *this);
            }
        }
        return XMLNamespace();
    }
    // A non-empty prefix is searched through this element and its ancestors.
    xmlNs* found = xmlSearchNs(node->doc, node, BAD_CAST bytes.c_str());
    return found != nullptr ? XMLNamespace(found, *this) : XMLNamespace();
}

XMLNamespace XMLNode::getNamespaceByHref(const ostring& uri) const {
    if (!isElement(node)) {
        return XMLNamespace();
    }
    xmlNs* found = xmlSearchNsByHref(node->doc, node, BAD_CAST XMLTree::nameBytes(uri).c_str());
    return found != nullptr ? XMLNamespace(found, *this) : XMLNamespace();
}

std::vector<XMLNamespace> XMLNode::getAvailableNamespaces() const {
    std::vector<XMLNamespace> result;
    // Walks up through element ancestors only, nearest first, so a prefix declared at several
    // levels appears once per level, nearest first.
    for (xmlNode* n = node; isElement(n); n = n->parent) {
        for (xmlNs* d = n->nsDef; d != nullptr; d = d->next) {
            result.push_back(XMLNamespace(d, *this));
        }
    }
    return result;
}

void XMLNode::removeNamespace(const ostring& prefix, const bool& recursive) {
    if (!isElement(node)) {
        return;
    }
    // Prefixes are compared exactly with ==, not with ci_eq. Only the element's reference is
    // cleared; declarations in nsDef stay.
    if (node->ns != nullptr && prefixOf(node->ns) == prefix) {
        xmlSetNs(node, nullptr);
    }
    if (!recursive) {
        return;
    }
    // The walk includes this element again, and it also clears matching attribute namespaces,
    // which the non-recursive form leaves untouched.
    XMLTree::walk(node, [&](xmlNode* n) {
        if (!isElement(n)) {
            return false;
        }
        if (n->ns != nullptr && prefixOf(n->ns) == prefix) {
            xmlSetNs(n, nullptr);
        }
        for (xmlAttr* a = n->properties; a != nullptr; a = a->next) {
            if (a->ns != nullptr && prefixOf(a->ns) == prefix) {
                a->ns = nullptr;
            }
        }
        return true;
    });
}

void XMLNode::removeThisNamespace(const bool& recursive) {
    if (isElement(node) && node->ns != nullptr) {
        // The element's current prefix is passed, so the default namespace goes as prefix "".
        removeNamespace(prefixOf(node->ns), recursive);
    }
}

} // namespace XML
} // namespace PBN
