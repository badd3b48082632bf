#include "pemblon/net/MultipartParser.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace PBN::Net {

namespace {

constexpr size_t kNotFound = static_cast<size_t>(-1);
// Bytes taken from one write at a time, so that a large write is never held whole.
constexpr size_t kSlice = 256 * 1024;
// A line this long without its end is no boundary line (a boundary has at most 70 characters).
constexpr size_t kMaxBoundaryLine = 4096;

} // namespace

MultipartParser::MultipartParser(Sink& sink, size_t capacity)
    : m_sink(sink), m_state(Preamble), m_start(0), m_searched(0), m_bodySkip(0), m_atLineStart(true),
      m_partOpen(false), m_known(false), m_fed(false), m_finishing(false), m_candidate(false),
      m_blockWhole(false), m_candidateEnd(0), m_headerRun(0), m_closeSearched(0) {
    m_pending.reserve(capacity);
}

void MultipartParser::setBoundary(const std::string& boundary) {
    if (m_fed)
        return;
    m_known = !boundary.empty();
    m_boundary = boundary;
}

std::string MultipartParser::boundaryParameter(const std::string& contentType) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    const size_t size = contentType.size();
    size_t at = contentType.find(';');
    while (at != std::string::npos && at < size) {
        ++at;
        while (at < size && blank(contentType[at]))
            ++at;
        const size_t nameStart = at;
        while (at < size && contentType[at] != '=' && contentType[at] != ';')
            ++at;
        size_t nameEnd = at;
        while (nameEnd > nameStart && blank(contentType[nameEnd - 1]))
            --nameEnd;
        std::string name = contentType.substr(nameStart, nameEnd - nameStart);
        for (char& c : name)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        std::string value;
        if (at < size && contentType[at] == '=') {
            ++at;
            while (at < size && blank(contentType[at]))
                ++at;
            if (at < size && contentType[at] == '"') {
                // A quoted string: a backslash takes the next character as it is.
                for (++at; at < size && contentType[at] != '"'; ++at) {
                    if (contentType[at] == '\\' && at + 1 < size)
                        ++at;
                    value += contentType[at];
                }
                at = contentType.find(';', at);
            } else {
                const size_t valueEnd = std::min(contentType.find(';', at), size);
                value = contentType.substr(at, valueEnd - at);
                at = valueEnd;
            }
        } else if (at >= size) {
            break;
        }
        if (name == "boundary") {
            // A boundary never ends in a blank: blanks there are not the boundary's.
            while (!value.empty() && blank(value.back()))
                value.pop_back();
            return value;
        }
    }
    return std::string();
}

void MultipartParser::run() {
    bool progress = true;
    while (progress) {
        switch (m_state) {
        case Preamble:
            progress = findBoundaryLine();
            break;
        case Header:
            progress = readHeader();
            break;
        case Body:
            progress = readBody();
            break;
        case Epilogue:
            progress = false;
            break;
        }
    }
}

void MultipartParser::feed(const char* data, size_t size) {
    m_fed = m_fed || size > 0;
    while (size > 0 && m_state != Epilogue && !m_finishing) {
        const size_t n = std::min(size, kSlice);
        // Consumed bytes go once they outnumber the rest, so that each byte moves at most once
        // on average.
        if (m_start > 0 && m_start >= pendingSize()) {
            m_pending.erase(0, m_start);
            m_start = 0;
        }
        m_pending.append(data, n);
        data += n;
        size -= n;
        run();
    }
    if (m_state == Epilogue) {
        m_pending.clear();
        m_start = 0;
    }
}

void MultipartParser::finish() {
    if (m_finishing)
        return;
    // The bytes held are all there are: a line they end in ends there, and the line taken for
    // an unknown boundary is the first whose close the body holds.
    m_finishing = true;
    if (m_state == Preamble && !m_known)
        indexCloseLines();
    run();
    if (m_state == Preamble) {
        refuse(m_known
                   ? "the body holds no boundary line"
                   : "the Content-Type names no boundary, and no line of the body that begins with \"--\" is "
                     "followed by a header block and closed later");
    } else if (m_state == Header) {
        refuse("the body ends inside the part's header block");
    } else if (m_state == Body && m_partOpen) {
        // A delimiter cut short of its line end still ends the part; without one, the last line
        // end is the missing delimiter's.
        size_t at = find(m_delimiter);
        if (at == kNotFound) {
            at = pendingSize();
            if (at >= m_eol.size() + m_bodySkip &&
                m_pending.compare(m_pending.size() - m_eol.size(), m_eol.size(), m_eol) == 0)
                at -= m_eol.size();
        }
        toPart(at);
        m_sink.endPart();
        m_partOpen = false;
    }
    m_state = Epilogue;
    m_pending.clear();
    m_start = 0;
    m_searched = 0;
    m_bodySkip = 0;
    m_closeLines.clear();
}

size_t MultipartParser::find(const std::string& pattern, size_t searched) const {
    const size_t size = pendingSize();
    const size_t from = searched >= pattern.size() ? searched - (pattern.size() - 1) : 0;
    if (pattern.empty() || from + pattern.size() > size)
        return kNotFound;
    const void* at = memmem(pending() + from, size - from, pattern.data(), pattern.size());
    return at == nullptr ? kNotFound : static_cast<size_t>(static_cast<const char*>(at) - pending());
}

void MultipartParser::consume(size_t n) {
    if (n == 0)
        return;
    n = std::min(n, pendingSize());
    m_start += n;
    m_searched = 0;
    // Offsets into the pending bytes move with them.
    m_headerRun -= std::min(m_headerRun, n);
    if (m_start == m_pending.size()) {
        m_pending.clear();
        m_start = 0;
    }
}

void MultipartParser::keepLast(size_t n) {
    if (pendingSize() > n)
        consume(pendingSize() - n);
    m_searched = pendingSize();
}

void MultipartParser::toPart(size_t n) {
    const size_t skip = std::min(m_bodySkip, n);
    m_bodySkip -= skip;
    if (n > skip && m_partOpen)
        m_sink.partData(pending() + skip, n - skip);
    consume(n);
}

void MultipartParser::refuse(const char* reason) {
    m_partOpen = false;
    m_sink.refusePart(reason);
}

MultipartParser::Line MultipartParser::lineAfter(size_t at, size_t& end) const {
    const char* p = pending();
    const size_t size = pendingSize();
    bool close = false;
    if (at < size && p[at] == '-') {
        if (at + 1 == size)
            return m_finishing ? Line::Text : Line::More;
        if (p[at + 1] == '-') {
            close = true;
            at += 2;
        }
    }
    size_t i = at;
    while (i < size && i - at <= kMaxPadding && (p[i] == ' ' || p[i] == '\t'))
        ++i;
    if (i - at > kMaxPadding)
        return Line::Text;
    if (i == size) {
        // A close delimiter may end the body; an opening one ends at finish() (a part with
        // nothing is none).
        end = i;
        return m_finishing && close ? Line::Close : Line::More;
    }
    // The body's line end, or before the body's is known either form.
    const std::string eol = !m_eol.empty() ? m_eol : p[i] == '\r' ? "\r\n" : "\n";
    const size_t have = std::min(size - i, eol.size());
    if (std::memcmp(p + i, eol.data(), have) != 0)
        return Line::Text;
    if (have < eol.size())
        return m_finishing ? Line::Text : Line::More;
    end = i + eol.size();
    return close ? Line::Close : Line::Delimiter;
}

void MultipartParser::takeBoundary(const std::string& boundary, const std::string& eol) {
    m_boundary = boundary;
    m_eol = eol;
    m_delimiter = m_eol + "--" + m_boundary;
    m_headerEnd = m_eol + m_eol;
    m_state = Header;
}

bool MultipartParser::findBoundaryLine() {
    if (m_known)
        return findKnownBoundary();
    return m_candidate ? awaitClose() : findCandidate();
}

bool MultipartParser::findKnownBoundary() {
    const std::string opening = "--" + m_boundary;
    if (!m_atLineStart) {
        const std::string pattern = "\n" + opening;
        const size_t at = find(pattern, m_searched);
        if (at == kNotFound) {
            keepLast(pattern.size() - 1);
            return false;
        }
        consume(at + 1);
        m_atLineStart = true;
    }
    const size_t have = std::min(pendingSize(), opening.size());
    if (std::memcmp(pending(), opening.data(), have) != 0) {
        m_atLineStart = false;
        return true;
    }
    size_t end = 0;
    const Line line = have < opening.size() ? Line::More : lineAfter(opening.size(), end);
    if (line == Line::More)
        return false;
    if (line == Line::Text) {
        m_atLineStart = false;
        return true;
    }
    const std::string eol =
        pending()[end - 1] == '\n' && end >= 2 && pending()[end - 2] == '\r' ? "\r\n" : "\n";
    consume(end);
    if (line == Line::Close) {
        // Closed before any part opened: a body without parts.
        m_state = Epilogue;
        return true;
    }
    takeBoundary(m_boundary, eol);
    return true;
}

bool MultipartParser::findCandidate() {
    if (m_atLineStart) {
        // "--" opening the body (or a line found before); a shorter start may still become one.
        if (pendingSize() < 2)
            return false;
        if (pending()[0] != '-' || pending()[1] != '-')
            m_atLineStart = false;
    }
    if (!m_atLineStart) {
        const size_t at = find("\n--", m_searched);
        if (at == kNotFound) {
            // Keep what may begin a "\n--" split across writes.
            keepLast(2);
            return false;
        }
        consume(at + 1);
        m_atLineStart = true;
    }
    const size_t size = pendingSize();
    const size_t end = find("\n", std::max<size_t>(m_searched, 2));
    if (end == kNotFound) {
        if (size > kMaxBoundaryLine || m_finishing) {
            // No boundary line after all: look further on.
            consume(2);
            m_atLineStart = false;
            return true;
        }
        m_searched = size;
        return false;
    }
    const bool crlf = end > 2 && pending()[end - 1] == '\r';
    std::string boundary(pending() + 2, (crlf ? end - 1 : end) - 2);
    // A boundary never ends in a blank: blanks there are the transport padding MIME allows.
    while (!boundary.empty() && (boundary.back() == ' ' || boundary.back() == '\t'))
        boundary.pop_back();
    if (boundary.empty()) {
        consume(end + 1);
        return true;
    }
    m_candidateBoundary = boundary;
    m_eol = crlf ? "\r\n" : "\n";
    m_candidate = true;
    m_blockWhole = false;
    m_candidateEnd = end + 1;
    m_headerRun = std::max(m_headerRun, m_candidateEnd);
    m_closeSearched = end + 1 - m_eol.size();
    m_searched = 0;
    return true;
}

MultipartParser::Block MultipartParser::candidateBlock(size_t& stop) {
    stop = kNotFound;
    // Lines already found to be header lines (after an earlier candidate) are not read again.
    size_t at = std::max(m_candidateEnd, m_headerRun);
    for (;;) {
        if (at - m_candidateEnd > kMaxHeaderBlock)
            return Block::None;
        // A line still arriving is not read again from its start.
        const size_t end = find("\n", std::max(at, m_searched));
        if (end == kNotFound) {
            m_searched = pendingSize();
            return m_finishing ? Block::None : Block::More;
        }
        const char* line = pending() + at;
        const size_t length = end + 1 - at;
        if (length == m_eol.size() && std::memcmp(line, m_eol.data(), length) == 0)
            return Block::Whole;
        // A header line: a field name (printable, no colon) and a colon, or a continuation.
        size_t name = 0;
        while (name < length && line[name] > ' ' && line[name] < 127 && line[name] != ':')
            ++name;
        const bool header = (name < length && line[name] == ':') ||
                            (at > m_candidateEnd && (line[0] == ' ' || line[0] == '\t'));
        if (!header) {
            stop = at;
            return Block::None;
        }
        at = end + 1;
        m_headerRun = at;
    }
}

bool MultipartParser::awaitClose() {
    const auto reject = [this](size_t resume) {
        m_candidate = false;
        m_eol.clear();
        consume(resume);
        m_atLineStart = true;
        return true;
    };
    if (!m_blockWhole) {
        size_t stop = kNotFound;
        const Block block = candidateBlock(stop);
        if (block == Block::More)
            return false;
        if (block == Block::None) {
            // Every line up to `stop` that begins with "--" is a header line whose block ends
            // there too: the search goes on from the line that ended it.
            return reject(stop == kNotFound ? m_candidateEnd : stop);
        }
        m_blockWhole = true;
    }
    const std::string close = m_eol + "--" + m_candidateBoundary + "--";
    if (m_finishing) {
        const auto last = m_closeLines.find(m_candidateBoundary + m_eol);
        if (last == m_closeLines.end() || last->second < m_start + m_candidateEnd - m_eol.size())
            return reject(m_candidateEnd);
    } else {
        for (;;) {
            const size_t at = find(close, m_closeSearched);
            if (at == kNotFound) {
                m_closeSearched = pendingSize();
                return false;
            }
            size_t end = 0;
            const Line line = lineAfter(at + close.size() - 2, end);
            if (line == Line::More) {
                m_closeSearched = at;
                return false;
            }
            if (line == Line::Close)
                break;
            m_closeSearched = at + close.size();
        }
    }
    m_candidate = false;
    m_headerRun = 0;
    consume(m_candidateEnd);
    takeBoundary(m_candidateBoundary, m_eol);
    return true;
}

void MultipartParser::indexCloseLines() {
    // Each line "--X--" (blanks after it allowed) that ends in the line end before it, or ends
    // the body: X and that line end, with where the line end before it begins (in m_pending).
    const char* p = pending();
    const size_t size = pendingSize();
    const auto lineEndAt = [&](size_t from) {
        const void* nl = std::memchr(p + from, '\n', size - from);
        return nl == nullptr ? size : static_cast<size_t>(static_cast<const char*>(nl) - p);
    };
    for (size_t nl = lineEndAt(0); nl + 1 < size;) {
        const size_t start = nl + 1;
        const size_t end = lineEndAt(start);
        const bool crlfEnd = end < size && end > start && p[end - 1] == '\r';
        size_t last = crlfEnd ? end - 1 : end;
        while (last > start && (p[last - 1] == ' ' || p[last - 1] == '\t'))
            --last;
        if (last - start >= 5 && p[start] == '-' && p[start + 1] == '-' && p[last - 1] == '-' &&
            p[last - 2] == '-') {
            const std::string boundary(p + start + 2, last - start - 4);
            if (nl > 0 && p[nl - 1] == '\r' && (crlfEnd || end == size))
                m_closeLines[boundary + "\r\n"] = m_start + nl - 1;
            if (!crlfEnd)
                m_closeLines[boundary + "\n"] = m_start + nl;
        }
        nl = end;
    }
}

bool MultipartParser::readHeader() {
    const size_t size = pendingSize();
    if (size < m_eol.size())
        return false;
    if (std::memcmp(pending(), m_eol.data(), m_eol.size()) == 0) {
        // No header lines: the part has MIME's default header, and the line end opens the body,
        // or is the next delimiter's.
        m_partOpen = m_sink.acceptHeader(kDefaultHeader, std::strlen(kDefaultHeader));
        m_bodySkip = m_eol.size();
        m_state = Body;
        return true;
    }
    // Only what starts within the first kMaxHeaderBlock bytes counts, however the bytes arrive.
    const auto within = [](size_t at) { return at != kNotFound && at <= kMaxHeaderBlock; };
    const size_t end = find(m_headerEnd, m_searched);
    const size_t next = find(m_delimiter, m_searched);
    if (within(next) && (!within(end) || next < end)) {
        // Header lines ended otherwise (by other line ends): what follows up to the delimiter is
        // no part's.
        const std::string reason = "the part's header block does not end, with an empty line ended by " +
                                   std::string(m_eol.size() == 2 ? "CR LF" : "LF") +
                                   ", before the next delimiter";
        refuse(reason.c_str());
        m_state = Body;
        return true;
    }
    if (!within(end)) {
        if (size < kMaxHeaderBlock + std::max(m_headerEnd.size(), m_delimiter.size())) {
            m_searched = size;
            return false;
        }
        refuse("the part's header block is too long");
        m_state = Body;
        return true;
    }
    m_partOpen = end > 0 && m_sink.acceptHeader(pending(), end);
    // The last header line's end goes; the empty line's opens the body, or is the delimiter's
    // when the part has no body.
    consume(end + m_eol.size());
    m_bodySkip = m_eol.size();
    m_state = Body;
    return true;
}

bool MultipartParser::readBody() {
    const size_t at = find(m_delimiter, m_searched);
    if (at == kNotFound) {
        // Everything but what may be the start of a delimiter split across writes.
        const size_t keep = m_delimiter.size() - 1;
        if (pendingSize() > keep)
            toPart(pendingSize() - keep);
        m_searched = pendingSize();
        return false;
    }
    toPart(at);
    // What follows the delimiter decides: "--" and a line end closes, blanks then a line end
    // start the next part, and anything else makes it a line of the body that only begins like a
    // delimiter.
    size_t end = 0;
    const Line line = lineAfter(m_delimiter.size(), end);
    if (line == Line::More) {
        m_searched = 0;
        return false;
    }
    if (line == Line::Text) {
        toPart(m_delimiter.size()); // the line end before the body still goes
        return true;
    }
    m_bodySkip = 0;
    if (m_partOpen)
        m_sink.endPart();
    m_partOpen = false;
    consume(end);
    m_state = line == Line::Close ? Epilogue : Header;
    return true;
}

} // namespace PBN::Net
