#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

#include "pemblon/core/Export.h"

namespace PBN::Net {

// Splits a MIME multipart body into parts as its bytes arrive, in writes of any size: the
// same parts come out whether the body arrives in one write or one byte at a time, in time
// linear in the body.
//
// The boundary is the one the body's Content-Type names (setBoundary): the body is split on it
// and no other, lines before its first delimiter being the preamble. Without one, the body's
// own: the first line "--X" (at the start of the body or after a line break, blanks at its end
// not counted) that a header block follows (header lines up to an empty line) and whose close
// delimiter "--X--" the body holds later, so that a preamble line that only begins with "--" is
// not taken for it. The bytes from such a line on are held until its close delimiter arrives (or
// the body ends): a body whose boundary is not known costs memory up to its size; one whose
// boundary is known, about two writes.
//
// Bytes before the opening delimiter and after the closing one are dropped. The opening line's
// end sets the body's line ends: CR LF, or LF alone throughout. A delimiter may be followed by
// blanks before its line end; one followed by other text ("--bnd--x" too) is no delimiter, and
// stays in the part's body. A part may end right after its header block, without a body; a part
// without header lines has the header MIME gives it by default (kDefaultHeader). A part whose
// header block does not end (an empty line) before the next delimiter or the end of the body is
// refused, so that no part is given another's body. A body that ends without its close delimiter
// ends its last part, the line end before the body's end counted as the missing delimiter's.
//
// What becomes of a part is the sink's business; the parser only tells it where each part's
// header block and body bytes are.
class PBN_API MultipartParser {
public:
    class Sink {
    public:
        virtual ~Sink() = default;
        // A part's header block, without its final empty line. Returns true when the part is
        // taken; the body of a refused part is skipped.
        virtual bool acceptHeader(const char* block, size_t length) = 0;
        virtual void partData(const char* data, size_t length) = 0;
        virtual void endPart() = 0;
        // A part the parser itself cannot take (its body is skipped), and why.
        virtual void refusePart(const char* reason) { (void)reason; }
    };

    // A header block longer than this is refused instead of being held in memory.
    static constexpr size_t kMaxHeaderBlock = 64 * 1024;
    // Transport padding (blanks after a delimiter) longer than this makes the line no delimiter.
    static constexpr size_t kMaxPadding = 1024;
    // The header of a part that has no header lines.
    static constexpr const char* kDefaultHeader = "Content-Type: text/plain; charset=us-ascii";

    // 0 before the first boundary line, 1 in a header block, 2 in a body, 3 after the close.
    enum State { Preamble = 0, Header = 1, Body = 2, Epilogue = 3 };

    // `capacity`: the bytes held for the next write at first.
    explicit MultipartParser(Sink& sink, size_t capacity = 8192);

    // The boundary the body's Content-Type names; empty: the body's own. Ignored once bytes
    // have come, so that a body is split on one boundary throughout.
    void setBoundary(const std::string& boundary);
    // The boundary parameter of a Content-Type value ("multipart/related; boundary=\"x\""): the
    // first parameter of that name in any case, a token or a quoted string, blanks at its end
    // dropped; "" when it names none.
    static std::string boundaryParameter(const std::string& contentType);

    void feed(const char* data, size_t size);
    // The body has ended: a body without a boundary line (without a boundary given: without a
    // line taken for one), or a part still in its header block, is refused with the reason; an
    // open part ends with the bytes it has. Later writes are ignored.
    void finish();
    State state() const { return m_state; }
    const std::string& boundary() const { return m_boundary; }
    // The body's line end, once its opening line is read: "\r\n" or "\n".
    const std::string& lineEnd() const { return m_eol; }
    // Whether the sink took the part being read.
    bool partOpen() const { return m_partOpen; }

private:
    // What the bytes after "--boundary" make of a line (Line::Text: a line that only begins so).
    enum class Line { Delimiter, Close, Text, More };
    // A header block after a line that may open the body: whole, none, or still arriving.
    enum class Block { Whole, None, More };

    // Each returns false when it needs more bytes.
    bool findBoundaryLine();
    bool findKnownBoundary();
    bool findCandidate();
    bool awaitClose();
    bool readHeader();
    bool readBody();
    // Runs the states on the pending bytes as far as they go.
    void run();
    // From pending offset `at`, just after "--boundary": the kind of line, and in `end` the
    // offset after its line end.
    Line lineAfter(size_t at, size_t& end) const;
    // Whether the lines after the candidate line form a header block; `stop` is where a line
    // that is none begins (kNotFound when the block is only too long).
    Block candidateBlock(size_t& stop);
    // The close delimiter lines of the held bytes, looked up at the end of a body whose boundary
    // is not known: each body's boundary and line end, with the last place it closes.
    void indexCloseLines();
    void takeBoundary(const std::string& boundary, const std::string& eol);
    const char* pending() const { return m_pending.data() + m_start; }
    size_t pendingSize() const { return m_pending.size() - m_start; }
    // Where `pattern` first starts in the pending bytes, or -1; the first `searched` bytes are
    // known to hold no match that ends within them.
    size_t find(const std::string& pattern, size_t searched = 0) const;
    // Drops the first n pending bytes.
    void consume(size_t n);
    // Drops all but the last n pending bytes, which are searched again with the next write.
    void keepLast(size_t n);
    // Hands the first n pending bytes to the open part (but for the line end that still opens
    // the body) and drops them.
    void toPart(size_t n);
    void refuse(const char* reason);

    Sink& m_sink;
    State m_state;
    std::string m_pending;
    size_t m_start;     // pending bytes begin here in m_pending
    size_t m_searched;  // pending bytes searched without a match since the last consume
    size_t m_bodySkip;  // the line end before the body, still at the start of the pending bytes
    bool m_atLineStart; // the pending bytes begin a line (the body's start, at first)
    bool m_partOpen;
    std::string m_boundary;
    std::string m_eol;       // "\r\n", or "\n" for a body whose lines end in LF alone
    std::string m_delimiter; // line end, "--", boundary
    std::string m_headerEnd; // two line ends
    bool m_known;            // the boundary was given
    bool m_fed;              // bytes have come
    bool m_finishing;        // no more bytes come: a line the body ends in ends there
    // Without a known boundary: a line "--X" that a header block follows, held until its close.
    bool m_candidate;
    bool m_blockWhole;
    size_t m_candidateEnd; // pending offset after the candidate line
    size_t m_headerRun;    // pending offset up to which the lines after it are header lines
    size_t m_closeSearched;
    std::string m_candidateBoundary;
    std::unordered_map<std::string, size_t> m_closeLines; // boundary and line end -> its last close
};

} // namespace PBN::Net
