/*
 * Holds one settings file's XML document in memory and addresses its content by slash-separated
 * keys, where a bracket makes the last part an attribute name. parseKey and resolve walk the
 * elements under the root, creating them when asked, and the item accessors, remove and the
 * command form all rest on resolve. load, writeDefault and save move the document between memory
 * and the file through SettingsFile. Members that need the document throw while none is held.
 */
#include "pemblon/files/Config.h"

#include "pemblon/core/Defines.h"
#include "pemblon/core/Exception.h"
#include "pemblon/files/ConfigItem.h"
#include "pemblon/files/SettingsFile.h"
#include "pemblon/xml/XMLDoc.h"
#include "pemblon/xml/XMLTree.h"

#include <wx/filefn.h>

namespace PBN {
namespace Files {

using Private::SettingsFile;
using Strings::ostring;
using XML::XMLAttribute;
using XML::XMLNode;

namespace {

// An empty name falls back to the default root name; the constructor and the root-name setter both
// pass through here.
ostring rootOrDefault(const ostring& name) {
    return name.size() > 0 ? name : Defines::defaultConfigRootName();
}

// Names compared as the bytes they are written in: an element made from a key part is found by
// the same part, whether the part is narrow or wide.
bool sameName(const ostring& name, const ostring& part) {
    return name == part || XML::XMLTree::nameBytes(name) == XML::XMLTree::nameBytes(part);
}

// The first child whose name matches wins; a null node means none did, which resolve treats as
// missing.
XMLNode findChild(const XMLNode& parent, const ostring& name) {
    for (XMLNode child = parent.getFirstChild(); !child.isNull(); child = child.getSibling())
        if (sameName(child.getName(), name))
            return child;
    return XMLNode();
}

XMLAttribute findAttribute(const XMLNode& node, const ostring& name) {
    for (XMLAttribute attr = node.getFirstAttribute(); !attr.isNull(); attr = attr.getSibling())
        if (sameName(attr.getName(), name))
            return attr;
    return XMLAttribute();
}

[[noreturn]] void throwUnwritableKey(const ostring& key) {
    throw Exception(SettingsFile::tr("The key \"%1%\" cannot be written to a settings file.", key),
                    Exception::SEVERE);
}

} // namespace

Config::Config() = default;

Config::Config(const ostring& fileName, const ostring& rootName, const ostring& version)
    : m_fileName(fileName), m_rootName(rootOrDefault(rootName)), m_version(version) {}

// The copy gets its own XMLDoc made from the other's, so the two never share one; a source without
// a document gives a copy without one.
Config::Config(const Config& other)
    : m_fileName(other.m_fileName), m_rootName(other.m_rootName), m_version(other.m_version),
      m_doc(other.m_doc ? std::make_unique<XML::XMLDoc>(*other.m_doc) : nullptr) {}

Config& Config::operator=(const Config& other) {
    if (this == &other)
        return *this;
    // The document is copied first, so if that copy throws, this object keeps every field
    // unchanged.
    m_doc = other.m_doc ? std::make_unique<XML::XMLDoc>(*other.m_doc) : nullptr;
    m_fileName = other.m_fileName;
    m_rootName = other.m_rootName;
    m_version = other.m_version;
    return *this;
}

Config::~Config() = default;

ostring Config::path() const {
    return m_fileName;
}
ostring Config::rootName() const {
    return m_rootName;
}
ostring Config::version() const {
    return m_version;
}
void Config::rootName(const ostring& name) {
    m_rootName = rootOrDefault(name);
}
void Config::version(const ostring& version) {
    m_version = version;
}
bool Config::loaded() const {
    return m_doc != nullptr;
}

XML::XMLDoc& Config::doc() {
    if (!m_doc)
        throw Exception(SettingsFile::tr("The settings file \"%1%\" is not loaded.", m_fileName),
                        Exception::SEVERE);
    return *m_doc;
}

const XML::XMLDoc& Config::doc() const {
    return const_cast<Config*>(this)->doc();
}

// ---- file ----

bool Config::load(ostring* error) {
    if (!wxFileExists(m_fileName.wxstr())) {
        if (error)
            *error = SettingsFile::tr("The file \"%1%\" was not found.", m_fileName);
        return false;
    }
    try {
        // Only PBN::Exception is caught and turned into false; the fields are set only after
        // SettingsFile::load has returned.
        std::unique_ptr<XML::XMLDoc> doc = SettingsFile::load(m_fileName);
        XMLNode root = doc->getRoot();
        ostring version = findAttribute(root, Defines::configVersionAttr()).getValue();
        m_rootName = root.getName();
        // A file without the version attribute takes the default version, and the root name comes
        // from the file, replacing any name given before.
        m_version = version.size() > 0 ? version : Defines::configVersion();
        m_doc = std::move(doc);
    } catch (const Exception& e) {
        if (error)
            *error = e.getMessage();
        return false;
    }
    return true;
}

void Config::writeDefault() {
    // rootOrDefault is applied again because the default constructor does not pass through it.
    const ostring rootName = rootOrDefault(m_rootName);
    if (!SettingsFile::isValidName(rootName))
        throw Exception(SettingsFile::tr("\"%1%\" is not a valid name for a settings file.", rootName),
                        Exception::SEVERE);
    // The default document is only the root carrying the version attribute, and it is written at
    // once.
    auto doc = std::make_unique<XML::XMLDoc>();
    XMLNode root = doc->getRoot();
    root.setName(rootName);
    root.addAttribute(Defines::configVersionAttr(), m_version);
    m_doc = std::move(doc);
    SettingsFile::write(*m_doc, m_fileName);
}

void Config::save(const bool& indent) {
    XML::XMLDoc& document = doc();
    // Blanks are removed before indenting, so the layout comes from indent alone; without indent
    // the document is written as held.
    if (indent) {
        document.removeBlanks();
        document.indent(false);
    }
    SettingsFile::write(document, m_fileName);
}

// ---- keys ----

void Config::parseKey(const ostring& key, std::vector<ostring>& parts, bool& isAttribute) const {
    // Parts end at each '/' or ']', while '[' ends nothing but marks the key as an attribute, and
    // the caller's vector is appended to. For example "a/b/[c]" gives a, b and c with isAttribute
    // set, "a//b" gives an empty middle part, and "a/" gives just a.
    isAttribute = false;
    std::wstring collector;
    for (wchar_t c : key.wstr()) {
        if (c == L'/' || c == L']') {
            parts.emplace_back(collector);
            collector.clear();
        } else if (c == L'[') {
            isAttribute = true;
        } else {
            collector += c;
        }
    }
    if (!collector.empty())
        parts.emplace_back(collector);
}

Config::Item Config::resolve(const ostring& key, const bool& create, bool* created) const {
    if (created)
        *created = false;
    Item item;
    ostring trimmed = key;
    trimmed.trim(" \r\n\t");
    std::vector<ostring> parts;
    bool isAttribute = false;
    parseKey(trimmed, parts, isAttribute);
    item.isAttribute = isAttribute;

    // An empty part would make an unnamed tag, and a key without parts names the root: the
    // file could not be loaded again, or every setting would be replaced by one text.
    bool writable = !parts.empty();
    for (const ostring& part : parts)
        if (!SettingsFile::isValidName(part))
            writable = false;
    // Only creating throws for such a key; reading or removing it simply finds nothing.
    if (create && !writable)
        throwUnwritableKey(key);
    // Without a document even an allowed create finds nothing rather than throwing.
    if (!m_doc)
        return item;
    XMLNode current = m_doc->getRoot();
    if (current.isNull())
        return item;
    if (parts.empty() && !isAttribute) {
        // Reading the empty key gives the root itself.
        item.node = current;
        item.found = true;
        return item;
    }
    if (!writable)
        return item;

    // parts is non-empty here, because an empty list was refused as unwritable, so the subtraction
    // cannot wrap. For "a/b/[c]", two elements are walked and c is the attribute.
    const size_t elements = isAttribute ? parts.size() - 1 : parts.size();
    size_t i = 0;
    for (; i < elements; ++i) {
        XMLNode next = findChild(current, parts[i]);
        if (next.isNull())
            break;
        current = next;
    }
    // Creation adds every missing element from the first gap on, and created reports that
    // something was made.
    if (i < elements) {
        if (!create)
            return item;
        for (; i < elements; ++i)
            current = current.addChild(parts[i], -1);
        if (created)
            *created = true;
    }
    item.node = current;
    if (isAttribute) {
        item.attr = findAttribute(current, parts.back());
        if (item.attr.isNull()) {
            if (!create)
                return item;
            // A missing attribute is made with empty text for the caller to fill.
            item.attr = current.addAttribute(parts.back(), "");
            if (created)
                *created = true;
        }
    }
    item.found = true;
    return item;
}

// Runs the same checks resolve uses before creating, without touching the document, so set can
// skip a key before itemValue would throw for it.
bool Config::writable(const ostring& key) const {
    ostring trimmed = key;
    trimmed.trim(" \r\n\t");
    std::vector<ostring> parts;
    bool isAttribute = false;
    parseKey(trimmed, parts, isAttribute);
    if (parts.empty())
        return false;
    for (const ostring& part : parts)
        if (!SettingsFile::isValidName(part))
            return false;
    return true;
}

// The caller receives a newly allocated XMLAttribute or XMLNode, matching isAttribute, or null
// when nothing was found, and must delete it as that type.
void* Config::getAux(const ostring& key, bool& isAttribute, const bool& create, bool* created) const {
    Item item = resolve(key, create, created);
    isAttribute = item.isAttribute;
    if (!item.found)
        return nullptr;
    if (item.isAttribute)
        return new XMLAttribute(item.attr);
    return new XMLNode(item.node);
}

XMLNode Config::itemNode(const ostring& key, const bool& create) {
    Item item = resolve(key, create, nullptr);
    return item.found && !item.isAttribute ? item.node : XMLNode();
}

XMLAttribute Config::itemAttr(const ostring& key, const bool& create) {
    Item item = resolve(key, create, nullptr);
    return item.found && item.isAttribute ? item.attr : XMLAttribute();
}

// A missing item reads as empty text, the same as an empty value.
ostring Config::itemValue(const ostring& key) {
    Item item = resolve(key, false, nullptr);
    if (!item.found)
        return ostring();
    return item.isAttribute ? item.attr.getValue() : item.node.getText();
}

void Config::itemValue(const ostring& key, const ostring& value) {
    XML::XMLTree::textToUtf8(value); // text XML cannot hold is refused before the item is made
    Item item = resolve(key, true, nullptr);
    // After a create, not found means no document or no root is held.
    if (!item.found)
        return;
    if (item.isAttribute)
        item.attr.setValue(value);
    else
        item.node.setText(value, true);
}

// This const member still edits the held document. With no document, resolve finds nothing, so the
// root check never dereferences a null pointer; the root itself is never removed.
bool Config::remove(const ostring& key) const {
    Item item = resolve(key, false, nullptr);
    if (!item.found)
        return false;
    if (item.isAttribute) {
        item.node.removeAttribute(item.attr);
        return true;
    }
    if (item.node == m_doc->getRoot())
        return false;
    item.node.destroy();
    return true;
}

// ---- commands ----

bool Config::parseCommand(const ostring& command, std::vector<ostring>& keys, std::vector<ostring>& values) {
    // Pairs are taken at each ';', and a backslash escapes ':', ';' or itself, so "k:a\;b;" gives
    // key k with value a;b. An empty key or any other escape ends parsing with false, keeping the
    // pairs already taken.
    std::wstring key, value;
    bool valueMode = false;
    const std::wstring text = command.wstr();
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        std::wstring& collector = valueMode ? value : key;
        if (c == L':') {
            if (key.empty())
                return false;
            valueMode = true;
        } else if (c == L';') {
            if (key.empty())
                return false;
            keys.emplace_back(key);
            values.emplace_back(value);
            key.clear();
            value.clear();
            valueMode = false;
        } else if (c == L'\\') {
            if (i + 1 >= text.size())
                return false;
            const wchar_t next = text[i + 1];
            if (next != L':' && next != L';' && next != L'\\')
                return false;
            collector += next;
            ++i;
        } else {
            collector += c;
        }
    }
    return true;
}

bool Config::set(const ostring& command) {
    std::vector<ostring> keys, values;
    // A parse failure still applies the pairs read before it, and any skipped pair also makes the
    // result false. For "a:1;b\x:2;", only a is set and false is returned.
    bool result = parseCommand(command, keys, values);
    for (size_t i = 0; i < keys.size(); ++i) {
        // A value XML cannot hold is skipped like a key that cannot be written.
        if (!writable(keys[i]) || !XML::XMLTree::charsAllowed(XML::XMLTree::toUtf8(values[i]))) {
            result = false;
            continue;
        }
        itemValue(keys[i], values[i]);
    }
    return result;
}

// ---- window placement ----

ostring Config::windowStatusToString(const WindowStatus& status) {
    // Any other value gives empty text.
    switch (status) {
    case MINIMIZED:
        return "minimized";
    case MAXIMIZED:
        return "maximized";
    case ICONIZED:
        return "iconized";
    }
    return ostring();
}

// Any other text, empty included, reads as MINIMIZED.
Config::WindowStatus Config::stringToWindowStatus(const ostring& text) {
    if (ci_eq(text, "maximized"))
        return MAXIMIZED;
    if (ci_eq(text, "iconized"))
        return ICONIZED;
    return MINIMIZED;
}

void Config::setWindowPos(const ostring& key, const wxPoint& pos, const wxSize& size,
                          const WindowStatus& status) const {
    Config& self = const_cast<Config&>(*this);
    // Stored as x, y, width and height in one integer list, with the status as a second item; this
    // const member writes through a cast.
    ConfigItem<int>(self).setList(key, {pos.x, pos.y, size.GetWidth(), size.GetHeight()});
    ConfigItem<ostring>(self).set(key + ostring("[status]"), windowStatusToString(status));
}

bool Config::getWindowPos(const ostring& key, wxPoint& pos, wxSize& size, WindowStatus& status) const {
    Config& self = const_cast<Config&>(*this);
    bool result = true;
    bool ok = false;
    const std::vector<int> numbers = ConfigItem<int>(self).getList(key, &ok);
    // Anything other than exactly four readable numbers falls back to 0,0 and 800 by 600.
    if (ok && numbers.size() == 4) {
        pos = wxPoint(numbers[0], numbers[1]);
        size = wxSize(numbers[2], numbers[3]);
    } else {
        pos = wxPoint(0, 0);
        size = wxSize(800, 600);
        result = false;
    }
    // The result is true only when both the geometry and the status were read; a missing status
    // gives MINIMIZED.
    const ostring text = ConfigItem<ostring>(self).get(key + ostring("[status]"), &ok);
    if (ok) {
        status = stringToWindowStatus(text);
    } else {
        status = MINIMIZED;
        result = false;
    }
    return result;
}

} // namespace Files
} // namespace PBN
