#include "pemblon/files/SettingsFile.h"

#include "pemblon/core/AtomicFile.h"
#include "pemblon/core/Defines.h"
#include "pemblon/core/Exception.h"
#include "pemblon/core/FileSystemPath.h"
#include "pemblon/xml/XMLDoc.h"
#include "pemblon/xml/XMLException.h"
#include "pemblon/xml/XMLNode.h"
#include "pemblon/xml/XMLTree.h"

#include <atomic>
#include <string>
#include <vector>

#include <boost/format.hpp>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlstring.h>
#include <wx/translation.h>

namespace PBN {
namespace Files {
namespace Private {

using Strings::ostring;

namespace {

// Adopts a tree parsed here; XMLDoc keeps that constructor for its own family.
class AdoptedDoc : public XML::XMLDoc {
public:
    explicit AdoptedDoc(xmlDoc* tree) : XML::XMLDoc(tree) {}
};

// What one lenient parse saw. Only a prefix that no declaration binds is forgiven: libxml2
// keeps such a name whole ("x:y"), which is exactly what the stores wrote.
struct ParseReport {
    bool fatal = false;
    std::string first; // the first fatal report, with its line
};

thread_local ParseReport* t_report = nullptr;

void collectError(void*, xmlError* error) {
    if (!t_report || !error)
        return;
    if (error->domain == XML_FROM_NAMESPACE && error->code == XML_NS_ERR_UNDEFINED_NAMESPACE)
        return;
    if (!t_report->fatal && error->message) {
        std::string message = error->message;
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        t_report->first = "line " + std::to_string(error->line) + ": " + message;
    }
    t_report->fatal = true;
}

// The strict loader's options (recover, DTD load, pedantic, no CDATA), blanks kept; never the
// network.
constexpr int kParseOptions =
    XML_PARSE_RECOVER | XML_PARSE_DTDLOAD | XML_PARSE_PEDANTIC | XML_PARSE_NOCDATA | XML_PARSE_NONET;

// Parses a file (data null) or a memory buffer with our own error channel, so that the
// library-wide hooks neither see nor record what this parse reports. Returns the tree, or
// null when anything but an unbound prefix was reported, with the first report in *why.
xmlDoc* lenientParse(const std::string& fileName, const char* data, size_t size, std::string* why = nullptr) {
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        return nullptr;
    ctxt->sax->serror = collectError;
    ParseReport report;
    ParseReport* outer = t_report;
    t_report = &report;
    xmlDoc* tree =
        data ? xmlCtxtReadMemory(ctxt, data, static_cast<int>(size), fileName.c_str(), nullptr, kParseOptions)
             : xmlCtxtReadFile(ctxt, fileName.c_str(), nullptr, kParseOptions);
    t_report = outer;
    const bool wellFormed = ctxt->wellFormed != 0;
    xmlFreeParserCtxt(ctxt);
    if (tree && (report.fatal || !wellFormed || !xmlDocGetRootElement(tree))) {
        xmlFreeDoc(tree);
        tree = nullptr;
    }
    if (!tree && why)
        *why = report.first.empty() ? "the document does not load again" : report.first;
    return tree;
}

// Whether the bytes load again; the parser's first report in *why when they do not.
bool loadsAgain(const std::string& target, const std::string& bytes, std::string& why) {
    xmlDoc* check = lenientParse(target, bytes.data(), bytes.size(), &why);
    xmlFreeDoc(check);
    return check != nullptr;
}

// Takes out of the tree every element and attribute whose name cannot be written (an element
// with what is below it) and returns their keys, so that they never keep the other items from
// the disk.
std::vector<std::string> leaveOutUnwritable(XML::XMLNode element, const std::string& key) {
    std::vector<std::string> leftOut;
    for (XML::XMLAttribute a = element.getFirstAttribute(); !a.isNull();) {
        XML::XMLAttribute next = a.getSibling();
        if (!SettingsFile::isValidName(a.getName())) {
            leftOut.push_back(key + "[" + a.getName().str() + "]");
            element.removeAttribute(a);
        }
        a = next;
    }
    for (XML::XMLNode child = element.getFirstChild(); !child.isNull();) {
        XML::XMLNode next = child.getSibling();
        const std::string childKey = key + child.getName().str();
        if (!SettingsFile::isValidName(child.getName())) {
            leftOut.push_back(childKey);
            child.destroy();
        } else {
            for (const std::string& k : leaveOutUnwritable(child, childKey + "/"))
                leftOut.push_back(k);
        }
        child = next;
    }
    return leftOut;
}

std::atomic<SettingsFile::InterruptHook> g_interruptHook{nullptr};

} // namespace

void SettingsFile::write(const XML::XMLDoc& doc, const ostring& path) {
    const auto failure = [&path](const std::string& why) {
        return Exception(tr("The settings could not be saved to \"%1%\": %2%.", path, ostring(why.c_str())),
                         Exception::SEVERE);
    };
    const std::string target = FileSystemPath::toNative(path);
    if (target.empty())
        throw failure("no file name");

    std::string bytes;
    std::string why;
    std::vector<std::string> leftOut;
    try {
        bytes = doc.saveBytes(true); // exactly what XMLDoc::save writes, NUL bytes included
        if (!loadsAgain(target, bytes, why)) {
            XML::XMLDoc kept(doc);
            leftOut = leaveOutUnwritable(kept.getRoot(), "");
            if (leftOut.empty())
                throw failure(why);
            bytes = kept.saveBytes(true);
            if (!loadsAgain(target, bytes, why))
                throw failure(why);
        }
    } catch (const XML::XMLException& e) {
        throw failure(e.getMessage().str());
    }

    AtomicFile::BeforeRename beforeRename;
    if (InterruptHook hook = g_interruptHook.load())
        beforeRename = hook;
    if (!AtomicFile::write(path, bytes, &why, beforeRename))
        throw failure(why);
    if (!leftOut.empty()) {
        std::string keys;
        for (const std::string& key : leftOut)
            keys += (keys.empty() ? "" : ", ") + key;
        throw Exception(tr("The settings were saved to \"%1%\" without the items whose names cannot be "
                           "written: %2%.",
                           path, ostring(keys.c_str())),
                        Exception::WARNING);
    }
}

std::unique_ptr<XML::XMLDoc> SettingsFile::load(const ostring& path) {
    try {
        return std::make_unique<XML::XMLDoc>(path, true, false);
    } catch (const XML::XMLException&) {
        xmlDoc* tree = lenientParse(FileSystemPath::toNative(path), nullptr, 0);
        if (!tree)
            throw;
        auto doc = std::make_unique<AdoptedDoc>(tree);
        if (tree->encoding)
            doc->setDocEncoding(ostring(reinterpret_cast<const char*>(tree->encoding)));
        return doc;
    }
}

bool SettingsFile::isValidName(const ostring& name) {
    // Judged as the bytes the XML layer hands libxml2 for this name: narrow text as it stands,
    // wide text in UTF-8. A key split into wide parts thus becomes the name judged here.
    const std::string bytes = XML::XMLTree::nameBytes(name);
    if (bytes.empty() || bytes.find('\0') != std::string::npos)
        return false;
    // libxml2 takes the bytes for UTF-8: narrow text with an accented letter in CP1252
    // ("caf\xe9") would be accepted below, yet make every later save of the document fail.
    if (!xmlCheckUTF8(reinterpret_cast<const unsigned char*>(bytes.c_str())))
        return false;
    if (xmlValidateQName(reinterpret_cast<const xmlChar*>(bytes.c_str()), 0) != 0)
        return false;
    // The prefix "xml" is bound in every document: libxml2 files "xml:lang" under its namespace
    // as "lang", so the name would never be found again.
    return bytes != "xmlns" && bytes.compare(0, 6, "xmlns:") != 0 && bytes.compare(0, 4, "xml:") != 0;
}

ostring SettingsFile::tr(const char* text) {
    return ostring(wxGetTranslation(wxString(text), Defines::name().wxstr()));
}

ostring SettingsFile::tr(const char* text, const ostring& arg) {
    boost::wformat format(tr(text).wstr());
    format % arg.wstr();
    return ostring(format.str());
}

ostring SettingsFile::tr(const char* text, const ostring& arg, const ostring& arg2) {
    boost::wformat format(tr(text).wstr());
    format % arg.wstr() % arg2.wstr();
    return ostring(format.str());
}

void SettingsFile::setInterruptHook(InterruptHook hook) {
    g_interruptHook = hook;
}

} // namespace Private
} // namespace Files
} // namespace PBN
