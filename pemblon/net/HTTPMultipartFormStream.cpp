/*
 * Splits a MIME multipart body written through this wx output stream into one ".part" and one
 * ".head" file per kept part in a folder. OnSysWrite feeds the bytes to MultipartParser, which
 * calls back into the nested Files sink. Files decodes each header, picks a free base name, makes
 * both files, and streams body bytes into the open part file until endPart. m_contentIds,
 * m_contentTypes and m_partBases share one index per kept part; refusals are kept apart and
 * numbered by their place in the body. setContentType must come before the first write, since the
 * parser ignores a boundary once fed, and the destructor deletes every file the stream made.
 */
#include "pemblon/net/HTTPMultipartFormStream.h"

#include <algorithm>
#include <cwchar>

#include <wx/filefn.h>
#include <wx/log.h>

#include "pemblon/core/HelperFuncs.h"
#include "pemblon/net/MultipartParser.h"
#include "pemblon/net/NetText.h"

namespace PBN::Net {

using Strings::ostring;

// The parser's sink: a part's header and body files.
class HTTPMultipartFormStream::Files : public MultipartParser::Sink {
public:
    explicit Files(HTTPMultipartFormStream& stream) : m_stream(stream) {}

    bool acceptHeader(const char* block, size_t length) override {
        HTTPMultipartFormStream& s = m_stream;
        // On success decodeHeader has appended both the ID and the type, so back() below is this
        // part's. On failure it has already removed what it appended, which keeps the lists
        // aligned.
        if (!s.decodeHeader(Detail::decodeReceived(block, length))) {
            refusePart("its header names no Content-ID in angle brackets or no Content-Type");
            return false;
        }
        // Silences wx logging for the folder and file calls in this scope; failures are read from
        // IsOk instead.
        wxLogNull quiet;
        const wxString dir = s.m_dir.wxstr();
        if (!wxDirExists(dir))
            wxMkdir(dir, 0777);
        const ostring base = s.freeBasePath(s.m_contentIds.back());
        const wxString partPath = (base + ostring(".part")).wxstr();
        const wxString headPath = (base + ostring(".head")).wxstr();
        // No file call on a file that did not open (wx asserts), and a part whose files cannot be
        // made is no part.
        auto part = std::make_unique<wxFileOutputStream>(partPath);
        bool made = part->IsOk();
        if (made) {
            // The head file gets the raw header block and one line end, and is closed at once;
            // only the part file stays open across partData calls.
            wxFileOutputStream head(headPath);
            made = head.IsOk() && head.Write(block, length).IsOk() &&
                   head.Write(s.m_parser->lineEnd().data(), s.m_parser->lineEnd().size()).IsOk() &&
                   head.Close();
        }
        // Undoes decodeHeader's appends so the per-part vectors keep one length. m_fileError makes
        // IsOk false, so the current OnSysWrite fails. The pops come before refusePart, so its
        // count still gives this part's place.
        if (!made) {
            part.reset();
            for (const wxString& path : {partPath, headPath})
                if (wxFileExists(path))
                    wxRemoveFile(path);
            s.m_contentIds.pop_back();
            s.m_contentTypes.pop_back();
            s.m_fileError = true;
            refusePart("its files cannot be made in the folder");
            return false;
        }
        // A base is recorded only once both files exist, so the destructor removes only this
        // stream's files and freeBasePath passes over them.
        s.m_partBases.push_back(base);
        s.m_takenBases.insert(base.wstr());
        s.m_partFile = std::move(part);
        return true;
    }

    void partData(const char* data, size_t length) override {
        if (m_stream.m_partFile)
            m_stream.m_partFile->Write(data, length);
    }

    void refusePart(const char* reason) override {
        HTTPMultipartFormStream& s = m_stream;
        ostring text("part ");
        // The place is kept + refused + 1: two kept parts and one refusal make the next refusal
        // "part 4".
        text << static_cast<unsigned long>(s.m_contentIds.size() + s.m_refusals.size() + 1);
        s.m_refusals.push_back(text + ostring(" of the body: ") + ostring(reason));
    }

    void endPart() override {
        if (m_stream.m_partFile) {
            m_stream.m_partFile->Close();
            m_stream.m_partFile.reset();
        }
    }

private:
    HTTPMultipartFormStream& m_stream;
};

// m_parser is built from *m_files, which works because m_files is declared, and so constructed,
// before m_parser.
HTTPMultipartFormStream::HTTPMultipartFormStream(const ostring& dir)
    : m_dir(dir), m_files(std::make_unique<Files>(*this)),
      m_parser(std::make_unique<MultipartParser>(*m_files)), m_fileError(false) {}

HTTPMultipartFormStream::~HTTPMultipartFormStream() {
    // A body that ended without its closing delimiter leaves its part file open.
    if (m_partFile) {
        m_partFile->Close();
        m_partFile.reset();
    }
    wxLogNull quiet;
    if (wxDirExists(m_dir.wxstr())) {
        for (const ostring& base : m_partBases) {
            for (const char* suffix : {".part", ".head"}) {
                const wxString path = (base + ostring(suffix)).wxstr();
                if (wxFileExists(path))
                    wxRemoveFile(path);
            }
        }
    }
}

bool HTTPMultipartFormStream::IsOk() const {
    if (!wxStreamBase::IsOk() || m_fileError)
        return false;
    return !m_partFile || m_partFile->IsOk();
}

bool HTTPMultipartFormStream::IsSeekable() const {
    return false;
}

void HTTPMultipartFormStream::Sync() {
    wxOutputStream::Sync();
    if (m_partFile)
        m_partFile->Sync();
}

bool HTTPMultipartFormStream::Close() {
    // finish() may pass the held tail of an unclosed part and call endPart, which closes and
    // resets m_partFile; the check below covers a file still open.
    m_parser->finish();
    if (!m_partFile)
        return true;
    const bool closed = m_partFile->Close();
    m_partFile.reset();
    return closed;
}

void HTTPMultipartFormStream::setContentType(const ostring& contentType) {
    // An empty boundary parameter leaves the parser to take the boundary from the body itself.
    m_parser->setBoundary(MultipartParser::boundaryParameter(Detail::utf8(contentType)));
}

size_t HTTPMultipartFormStream::OnSysWrite(const void* buffer, size_t size) {
    if (size == 0)
        return 0;
    // One buffer may drive several acceptHeader, partData, refusePart and endPart calls.
    m_parser->feed(static_cast<const char*>(buffer), size);
    // A part that could not be stored fails the write, and so the download.
    if (!IsOk()) {
        // Returning 0 with a write error makes wx report nothing written for this call.
        m_lasterror = wxSTREAM_WRITE_ERROR;
        return 0;
    }
    return size;
}

unsigned int HTTPMultipartFormStream::getPartsCount() const {
    return static_cast<unsigned int>(m_contentIds.size());
}

ostring HTTPMultipartFormStream::getPartContentId(const unsigned int& i) const {
    return m_contentIds[i];
}

ostring HTTPMultipartFormStream::getPartContentType(const unsigned int& i) const {
    return m_contentTypes[i];
}

unsigned int HTTPMultipartFormStream::getRefusedCount() const {
    return static_cast<unsigned int>(m_refusals.size());
}

ostring HTTPMultipartFormStream::getRefusal(const unsigned int& i) const {
    return m_refusals[i];
}

ostring HTTPMultipartFormStream::getPartPath(const unsigned int& i) const {
    return m_partBases[i] + ostring(".part");
}

ostring HTTPMultipartFormStream::getPartPath(const ostring& contentId) const {
    // The first kept part with this ID wins; later parts with the same ID are reached by index
    // only. Without a match, the unnumbered base name is returned.
    for (size_t i = 0; i < m_contentIds.size(); ++i)
        if (m_contentIds[i] == contentId)
            return m_partBases[i] + ostring(".part");
    return basePath(contentId) + ostring(".part");
}

ostring HTTPMultipartFormStream::basePath(const ostring& contentId) const {
    // NAME_MAX is 255 bytes; the name also takes a number and ".part".
    constexpr size_t kMaxNameBytes = 200;
    ostring name = escapeFileName(contentId);
    const std::wstring chars = name.wstr();
    size_t bytes = 0;
    size_t kept = 0;
    for (; kept < chars.size(); ++kept) {
        const auto c = static_cast<unsigned long>(chars[kept]);
        // UTF-8 byte length of each character: with 199 ASCII characters and then "é" (0xE9),
        // bytes reaches 201, so kept stays 199 and no character is split.
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (bytes > kMaxNameBytes)
            break;
    }
    if (kept < chars.size())
        name = ostring(chars.substr(0, kept));
    return HelperFuncs::ensureDir(m_dir) + name;
}

ostring HTTPMultipartFormStream::freeBasePath(const ostring& contentId) {
    const ostring base = basePath(contentId);
    if (m_takenBases.count(base.wstr()) == 0)
        return base;
    // A Content-ID seen before gets a numbered name. "_22" is also the escape of a double quote,
    // so a numbered name may be another ID's: any name a part of this stream holds is passed over.
    unsigned long& n = m_nextNumber[base.wstr()];
    // n is at least 2 and is left one past the name returned. For example, with "a" and "a_2" both
    // taken, "a_3" is returned and n becomes 4 for the next duplicate.
    for (n = std::max(n, 2UL);; ++n) {
        ostring candidate = base + ostring("_");
        candidate << n;
        if (m_takenBases.count(candidate.wstr()) == 0) {
            ++n;
            return candidate;
        }
    }
}

ostring HTTPMultipartFormStream::escapeFileName(const ostring& name) {
    static const wchar_t kEscaped[] = L"_\\/:*?\"<>|.@";
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    const std::wstring in = name.wstr();
    std::wstring out;
    out.reserve(in.size());
    for (const wchar_t c : in) {
        // Only the low byte is written, which is enough since every escaped character is below
        // 0x80: "." becomes "_2E" and "_" becomes "_5F".
        if (c < 0x20 || c == 0x7F || std::wcschr(kEscaped, c) != nullptr) {
            out += L'_';
            out += kHex[(c >> 4) & 0xF];
            out += kHex[c & 0xF];
        } else {
            out += c;
        }
    }
    return ostring(out);
}

bool HTTPMultipartFormStream::decodeHeader(const ostring& header) {
    const std::wstring text = header.wstr();
    if (text.empty())
        return false;
    const auto trimmed = [](const std::wstring& value) {
        const size_t first = value.find_first_not_of(L" \t");
        if (first == std::wstring::npos)
            return std::wstring();
        return value.substr(first, value.find_last_not_of(L" \t") - first + 1);
    };
    bool idFound = false;
    bool typeFound = false;
    size_t start = 0;
    // The <= lets a last, empty line be read; the loop stops once both fields are found.
    while (start <= text.size() && !(idFound && typeFound)) {
        size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring::npos)
            end = text.size();
        const std::wstring line = text.substr(start, end - start);
        // CR LF counts as one line end; a lone CR or LF ends a line by itself.
        start = end + ((end + 1 < text.size() && text[end] == L'\r' && text[end + 1] == L'\n') ? 2 : 1);
        const size_t colon = line.find(L':');
        if (colon == std::wstring::npos)
            continue;
        const std::wstring name = line.substr(0, colon);
        const std::wstring value = trimmed(line.substr(colon + 1));
        // Field names are matched exactly and case-sensitively. A Content-ID without brackets is
        // skipped, so a later one can still be taken.
        if (name == L"Content-ID" && !idFound) {
            if (value.size() >= 2 && value.front() == L'<' && value.back() == L'>') {
                // front() is '<', so open is 0 and close is the last index: "<a@b>" yields "a@b".
                const size_t open = value.find(L'<');
                const size_t close = value.rfind(L'>');
                m_contentIds.emplace_back(value.substr(open + 1, close - open - 1));
                idFound = true;
            }
        } else if (name == L"Content-Type" && !typeFound) {
            m_contentTypes.emplace_back(value);
            typeFound = true;
        }
    }
    if (idFound && typeFound)
        return true;
    // Removes a lone appended field so the lists stay aligned when the part is refused.
    if (idFound)
        m_contentIds.pop_back();
    if (typeFound)
        m_contentTypes.pop_back();
    return false;
}

} // namespace PBN::Net
