/*
 * Orders and matches text by German rules and supplies Unicode lower() and upper(), for direct
 * calls and as SQLite functions. germanCompare skips the shared byte prefix and runs an ASCII fast
 * path. Only when non-ASCII bytes differ does it back up to the letter before them and compare
 * collation elements read by ElementReader, whose weights come from a cached Latin table or from
 * computeWeight. LIKE runs one matching template, matchLike, either over raw UTF-8 bytes when the
 * pattern is ASCII or over case-folded code points otherwise. registerGermanTextFunctions installs
 * the collation and replaces like, lower and upper on one connection.
 */
#include "store/GermanText.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <algorithm>
#include <array>
#include <cstring>
#include <sqlite3.h>
#include <string>

namespace qv {

namespace {

// ---------------------------------------------------------------------------
// UTF-8 decoding that never fails: a malformed byte stands for itself, so
// every input has a well-defined order.

char32_t decodeUtf8(const unsigned char*& p, const unsigned char* end) {
    // A lead byte that is invalid, cut off by the end, or followed by a non-continuation byte is
    // returned as its own value and consumes only that byte; the next call starts at the byte
    // after it.
    const unsigned c = *p++;
    if (c < 0x80)
        return c;
    int extra = 0;
    char32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return c;
    }
    if (end - p < extra)
        return c;
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return c;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    p += extra;
    return cp;
}

void skipUtf8Char(const unsigned char*& p, const unsigned char* end) {
    // Steps past the lead byte and every continuation byte after it, stopping at end.
    ++p;
    while (p < end && (*p & 0xC0) == 0x80)
        ++p;
}

// Lower-cases only A-Z; every other byte, including all from 0x80 up, maps to itself.
constexpr std::array<unsigned char, 256> makeAsciiLower() {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + ('a' - 'A') : i);
    return t;
}
constexpr std::array<unsigned char, 256> kAsciiLower = makeAsciiLower();

bool isAscii(const unsigned char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] & 0x80)
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Collation elements. Each character becomes one element (two for ß, æ, œ):
// primary = the case-folded base letter, secondary = its accent (0 = none),
// tertiary = 1 for upper case. Strings compare by all primaries first, then
// by the first accent difference, then by the first case difference.

struct Weight {
    char32_t primary = 0;
    char32_t primary2 = 0; // second element of an expansion (ß -> s s), else 0
    // 0 for no accent, else a mark code point, a packed mark sequence from combineAccent, or the
    // letter's own code point for the special letters handled in computeWeight.
    char32_t secondary = 0;
    unsigned char tertiary = 0;
};

char32_t combineAccent(char32_t accent, char32_t mark) {
    // The first mark is kept as is; each later one shifts the total by ten bits and adds the low
    // ten bits of the mark. For U+0304 then U+0308: 0x304 * 0x400 + 0x308 = 0xC1308.
    return accent == 0 ? mark : accent * 0x400 + (mark & 0x3FF);
}

bool isCombiningMark(char32_t cp) {
    // Nothing below U+0300 is a mark; the block U+0300..U+036F is answered without a lookup, and
    // other code points ask Qt.
    if (cp < 0x300)
        return false;
    if (cp <= 0x36F)
        return true;
    return QChar::isMark(cp);
}

Weight computeWeight(char32_t cp) {
    Weight w;
    // Case comes from the original character before decomposition, so É counts as upper case.
    w.tertiary = (QChar::isUpper(cp) || QChar::isTitleCase(cp)) ? 1 : 0;
    char32_t base = cp;
    char32_t accent = 0;
    // Follow canonical decompositions down to the base letter (Ǖ -> Ü -> U).
    for (int depth = 0; depth < 4 && QChar::decompositionTag(base) == QChar::Canonical; ++depth) {
        // Example: Ǖ decomposes to Ü + U+0304, then Ü to U + U+0308, giving base U (u after
        // folding) and accent combineAccent(0x304, 0x308); at most four levels are followed.
        const QList<uint> parts = QString(QChar::decomposition(base)).toUcs4();
        if (parts.isEmpty())
            break;
        // Within one decomposition the marks are added from the last one back to the first.
        for (qsizetype i = parts.size() - 1; i > 0; --i)
            accent = combineAccent(accent, parts[i]);
        base = parts[0];
    }
    const char32_t folded = QChar::toCaseFolded(base);
    w.primary = folded;
    w.secondary = accent;
    // Letters without a decomposition that German readers file under a base
    // letter.
    switch (folded) {
    // ß expands to two elements s s whose first carries accent 0xDF, so "ss" and "ß" share all
    // primaries and "ss" sorts first on the accent.
    case 0x00DF: // ß
        w.primary = 's';
        w.primary2 = 's';
        w.secondary = 0xDF;
        break;
    case 0x00E6: // æ
        w.primary = 'a';
        w.primary2 = 'e';
        w.secondary = 0xE6;
        break;
    case 0x0153: // œ
        w.primary = 'o';
        w.primary2 = 'e';
        w.secondary = 0x153;
        break;
    case 0x00F8: // ø
        w.primary = 'o';
        w.secondary = 0xF8;
        break;
    case 0x0111: // đ
        w.primary = 'd';
        w.secondary = 0x111;
        break;
    case 0x0142: // ł
        w.primary = 'l';
        w.secondary = 0x142;
        break;
    default:
        break;
    }
    // Capital ß is matched by its own code point and given the ß expansion with the upper-case
    // flag set.
    if (cp == 0x1E9E) { // capital ß
        w.primary = 's';
        w.primary2 = 's';
        w.secondary = 0xDF;
        w.tertiary = 1;
    }
    return w;
}

// Weights of Latin-1 and Latin Extended-A/B, computed once.
constexpr char32_t kTableEnd = 0x250;

// Built on first use by a lambda: ASCII gets its lower-cased byte and an upper-case flag,
// U+0080..U+024F go through computeWeight, so later lookups only compute characters above that
// range.
const std::array<Weight, kTableEnd>& latinWeights() {
    static const std::array<Weight, kTableEnd> table = [] {
        std::array<Weight, kTableEnd> t{};
        for (char32_t cp = 0; cp < kTableEnd; ++cp) {
            if (cp < 0x80) {
                t[cp].primary = kAsciiLower[cp];
                t[cp].tertiary = (cp >= 'A' && cp <= 'Z') ? 1 : 0;
            } else {
                t[cp] = computeWeight(cp);
            }
        }
        return t;
    }();
    return table;
}

Weight weightOf(char32_t cp) {
    if (cp < kTableEnd)
        return latinWeights()[cp];
    return computeWeight(cp);
}

struct Element {
    char32_t primary;
    char32_t secondary;
    unsigned char tertiary;
};

// Reads the collation elements of a UTF-8 text one at a time.
class ElementReader {
public:
    ElementReader(const unsigned char* p, const unsigned char* end) : m_p(p), m_end(end) {}

    // Returns false once the text is used up and no expansion element is pending.
    bool next(Element& e) {
        // The second half of an expansion, such as the second s of ß, is returned before any more
        // input is read, with no accent and the case of the first half.
        if (m_pending) {
            e = {m_pending, 0, m_pendingTertiary};
            m_pending = 0;
            return true;
        }
        if (m_p >= m_end)
            return false;
        const unsigned c = *m_p;
        // An ASCII byte takes the short path only if the next byte is ASCII or the end, because a
        // following non-ASCII byte may be a combining mark belonging to this letter.
        if (c < 0x80 && (m_p + 1 >= m_end || m_p[1] < 0x80)) {
            ++m_p;
            e = {kAsciiLower[c], 0, static_cast<unsigned char>(c >= 'A' && c <= 'Z')};
            return true;
        }
        const Weight w = weightOf(decodeUtf8(m_p, m_end));
        e = {w.primary, w.secondary, w.tertiary};
        // Combining marks that follow belong to this letter.
        while (m_p < m_end && *m_p >= 0x80) {
            // Decomposed text such as u followed by U+0308 thus forms one element with primary u
            // and accent 0x308, the same as a precomposed ü.
            const unsigned char* look = m_p;
            const char32_t mark = decodeUtf8(look, m_end);
            // The lookahead in `look` is committed to m_p only when the code point is a mark.
            if (!isCombiningMark(mark))
                break;
            e.secondary = combineAccent(e.secondary, mark);
            m_p = look;
        }
        if (w.primary2) {
            m_pending = w.primary2;
            m_pendingTertiary = w.tertiary;
        }
        return true;
    }

private:
    const unsigned char* m_p;
    const unsigned char* m_end;
    char32_t m_pending = 0;
    unsigned char m_pendingTertiary = 0;
};

int sign(long long v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// Plain byte order, the shorter text first on a tie; the last tie-breaker.
int compareBytes(const unsigned char* a, int an, const unsigned char* b, int bn) {
    const int c = std::memcmp(a, b, size_t(std::min(an, bn)));
    return c != 0 ? sign(c) : sign(an - bn);
}

// Backs up over continuation bytes to the lead byte of the code point containing byte i.
int codePointStart(const unsigned char* p, int i) {
    while (i > 0 && (p[i] & 0xC0) == 0x80)
        --i;
    return i;
}

// Where the element-wise comparison starts when byte `i` is the first
// non-ASCII one: the letter before it, which a combining mark at `i` (or a
// run of them) belongs to. The bytes before that start are shared or ASCII.
int slowPathStart(const unsigned char* p, int length, int i) {
    // Backs up at least one code point when possible, and further over each combining mark found
    // at the start, so the slow path begins on a whole letter; for "abc" against "abä" with i = 2
    // it starts at b.
    int start = codePointStart(p, i);
    while (start > 0) {
        const int previous = codePointStart(p, start - 1);
        const unsigned char* q = p + start;
        const bool markAtStart = *q >= 0x80 && isCombiningMark(decodeUtf8(q, p + length));
        start = previous;
        if (!markAtStart)
            break;
    }
    return start;
}

// caseDiff carries a case difference already found before start; it outranks any found here,
// because only the first case difference counts.
int compareElements(const unsigned char* a, int an, const unsigned char* b, int bn, int start,
                    int caseDiff) {
    ElementReader ra(a + start, a + an);
    ElementReader rb(b + start, b + bn);
    int accentDiff = 0;
    for (;;) {
        Element ea, eb;
        const bool hasA = ra.next(ea);
        const bool hasB = rb.next(eb);
        // When one text runs out first it sorts first, before accents or case are consulted, since
        // every primary so far was equal.
        if (!hasA || !hasB) {
            if (hasA != hasB)
                return hasA ? 1 : -1;
            break;
        }
        // A primary difference decides at once; accent and case differences only record their
        // first occurrence.
        if (ea.primary != eb.primary)
            return ea.primary < eb.primary ? -1 : 1;
        if (!accentDiff && ea.secondary != eb.secondary)
            accentDiff = ea.secondary < eb.secondary ? -1 : 1;
        if (!caseDiff && ea.tertiary != eb.tertiary)
            caseDiff = ea.tertiary < eb.tertiary ? -1 : 1;
    }
    // After equal primaries the first accent difference decides, then the first case difference.
    if (accentDiff)
        return accentDiff;
    if (caseDiff)
        return caseDiff;
    // Equal by German rules but not the same text (decomposed umlaut, say):
    // the bytes decide, so that only equal texts compare equal.
    return compareBytes(a, an, b, bn);
}

// ---------------------------------------------------------------------------
// LIKE: % any run of characters, _ one character, an optional escape
// character that makes the next pattern character literal. The classic
// two-pointer match with one backtrack point is linear for one %, and at worst
// O(pattern x text).

template <class Text>
bool matchLike(const Text& pattern, const Text& text, bool hasEscape, typename Text::Unit escape) {
    using Pos = typename Text::Pos;
    Pos p = pattern.begin(), s = text.begin();
    Pos starP{}, starS{};
    bool haveStar = false;
    while (!text.atEnd(s)) {
        if (!pattern.atEnd(p)) {
            const auto c = pattern.unit(p);
            // A % that is itself the escape character is not a wildcard.
            if (c == '%' && !(hasEscape && c == escape)) {
                // Consecutive % act as one.
                while (!pattern.atEnd(p) && pattern.unit(p) == '%')
                    pattern.step(p);
                // A trailing % matches whatever text remains.
                if (pattern.atEnd(p))
                    return true;
                // Remembers where the pattern resumes after this % and the text position it has
                // reached; only the latest % is kept.
                haveStar = true;
                starP = p;
                starS = s;
                continue;
            }
            if (c == '_' && !(hasEscape && c == escape)) {
                pattern.step(p);
                // _ consumes one text character; in Utf8Text that is a whole UTF-8 sequence.
                text.step(s);
                continue;
            }
            Pos literal = p;
            // An escape makes the following pattern unit literal; on a match both the escape and
            // that unit are stepped past.
            if (hasEscape && c == escape) {
                pattern.step(literal);
                if (pattern.atEnd(literal))
                    return false; // an escape at the end matches nothing
            }
            if (Text::same(pattern.unit(literal), text.unit(s))) {
                p = literal;
                pattern.step(p);
                text.step(s);
                continue;
            }
        }
        // A mismatch with no earlier % fails; otherwise the last % takes one more text character
        // and the pattern restarts after it. Pattern "%ab" on "aab" fails at the second a, then
        // matches from text position 1.
        if (!haveStar)
            return false;
        text.step(starS);
        p = starP;
        s = starS;
    }
    // Once the text is used up, only % may remain in the pattern for a match.
    while (!pattern.atEnd(p) && pattern.unit(p) == '%' && !(hasEscape && escape == '%'))
        pattern.step(p);
    return pattern.atEnd(p);
}

// UTF-8 text whose pattern is ASCII: ASCII letters compare without regard to
// case; _ steps over one whole UTF-8 character.
struct Utf8Text {
    using Unit = unsigned char;
    using Pos = const unsigned char*;
    const unsigned char* b;
    const unsigned char* e;
    Pos begin() const { return b; }
    bool atEnd(Pos p) const { return p >= e; }
    Unit unit(Pos p) const { return *p; }
    void step(Pos& p) const {
        if (*p < 0x80)
            ++p;
        else
            skipUtf8Char(p, e);
    }
    // Pattern units are ASCII, so a non-ASCII text byte never equals one; only A-Z against a-z is
    // folded.
    static bool same(Unit pattern, Unit text) { return kAsciiLower[pattern] == kAsciiLower[text]; }
};

// Case-folded code points.
struct FoldedText {
    using Unit = char32_t;
    using Pos = size_t;
    // Refers to a string the caller keeps alive for the whole match.
    const std::u32string& s;
    Pos begin() const { return 0; }
    bool atEnd(Pos p) const { return p >= s.size(); }
    Unit unit(Pos p) const { return s[p]; }
    void step(Pos& p) const { ++p; }
    static bool same(Unit a, Unit b) { return a == b; }
};

// Simple case folding per code point, so each decoded character stays one unit and _ matches
// exactly one.
std::u32string foldUtf8(const unsigned char* p, int n) {
    std::u32string out;
    out.reserve(size_t(n));
    const unsigned char* end = p + n;
    while (p < end)
        out.push_back(QChar::toCaseFolded(decodeUtf8(p, end)));
    return out;
}

std::u32string foldQString(const QString& s) {
    std::u32string out;
    out.reserve(size_t(s.size()));
    for (char32_t cp : s.toUcs4())
        out.push_back(QChar::toCaseFolded(cp));
    return out;
}

bool likeUtf8(const unsigned char* pattern, int pn, const unsigned char* text, int tn,
              bool hasEscape, char32_t escape) {
    // The byte path also needs an ASCII escape, since it compares the escape as a single byte.
    const bool asciiPattern = isAscii(pattern, pn) && (!hasEscape || escape < 0x80);
    if (asciiPattern) {
        return matchLike(Utf8Text{pattern, pattern + pn}, Utf8Text{text, text + tn}, hasEscape,
                         static_cast<unsigned char>(escape));
    }
    // Otherwise both sides are folded per code point, so "müller" matches "MÜLLER".
    const std::u32string p = foldUtf8(pattern, pn);
    const std::u32string t = foldUtf8(text, tn);
    return matchLike(FoldedText{p}, FoldedText{t}, hasEscape, QChar::toCaseFolded(escape));
}

// ---------------------------------------------------------------------------
// SQLite glue.

int collateGerman(void*, int an, const void* a, int bn, const void* b) {
    // The first argument is the collation's user data, registered as null.
    return germanCompare(static_cast<const char*>(a), an, static_cast<const char*>(b), bn);
}

void likeFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    // like(pattern, text [, escape]), as SQLite calls it for "text LIKE pattern".
    const auto* pattern = sqlite3_value_text(argv[0]);
    // SQLite passes the pattern first and the text second; each byte count is read after its text,
    // so it counts the UTF-8 form.
    const auto* text = sqlite3_value_text(argv[1]);
    // Returning without setting a result gives SQL NULL.
    if (!pattern || !text)
        return; // NULL
    const int pn = sqlite3_value_bytes(argv[0]);
    const int tn = sqlite3_value_bytes(argv[1]);
    // Refuses a pattern longer in bytes than the connection's SQLITE_LIMIT_LIKE_PATTERN_LENGTH; -1
    // queries the limit without changing it.
    if (pn >
        sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    bool hasEscape = false;
    char32_t escape = 0;
    if (argc == 3) {
        const auto* e = sqlite3_value_text(argv[2]);
        if (!e)
            return;
        const int en = sqlite3_value_bytes(argv[2]);
        const unsigned char* end = e + en;
        const unsigned char* q = e;
        if (en > 0)
            escape = decodeUtf8(q, end);
        // The escape must decode to exactly one code point: empty text, or bytes left after the
        // first code point, is an error.
        if (en == 0 || q != end) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        hasEscape = true;
    }
    sqlite3_result_int(context, likeUtf8(pattern, pn, text, tn, hasEscape, escape) ? 1 : 0);
}

template <bool Upper> void caseFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    const auto* text = sqlite3_value_text(argv[0]);
    if (!text)
        return;
    const int n = sqlite3_value_bytes(argv[0]);
    // ASCII text is converted byte by byte into a buffer from sqlite3_malloc, which SQLite takes
    // over and releases with sqlite3_free.
    if (isAscii(text, n)) {
        auto* out = static_cast<char*>(sqlite3_malloc(n + 1));
        if (!out) {
            sqlite3_result_error_nomem(context);
            return;
        }
        for (int i = 0; i < n; ++i) {
            const unsigned char c = text[i];
            out[i] = char(Upper ? (c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c) : kAsciiLower[c]);
        }
        out[n] = 0;
        sqlite3_result_text(context, out, n, sqlite3_free);
        return;
    }
    // Other text goes through Qt's Unicode case mapping; SQLITE_TRANSIENT makes SQLite copy the
    // bytes before `converted` is destroyed.
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(text), n);
    const QByteArray converted = (Upper ? s.toUpper() : s.toLower()).toUtf8();
    sqlite3_result_text(context, converted.constData(), int(converted.size()), SQLITE_TRANSIENT);
}

} // namespace

// Returns -1, 0 or 1, and 0 only for byte-identical texts.
int germanCompare(const char* a, int aLength, const char* b, int bLength) {
    const auto* ua = reinterpret_cast<const unsigned char*>(a);
    const auto* ub = reinterpret_cast<const unsigned char*>(b);
    const int n = std::min(aLength, bLength);
    // Equal bytes weigh the same on every level.
    int i = 0;
    // Equal bytes weigh the same on every level, so the shared prefix is skipped.
    while (i < n && ua[i] == ub[i])
        ++i;
    // "Bus" against "Busse" returns -1.
    if (i == n) // one is a prefix of the other; whatever follows sorts it after
        return aLength == bLength ? 0 : (aLength < bLength ? -1 : 1);
    // ASCII fast path: the common case of plates, names and makes.
    int caseDiff = 0;
    int caseDiffAt = -1;
    for (; i < n; ++i) {
        const unsigned ca = ua[i], cb = ub[i];
        if ((ca | cb) & 0x80)
            break;
        if (ca == cb)
            continue;
        const unsigned la = kAsciiLower[ca], lb = kAsciiLower[cb];
        if (la != lb)
            return la < lb ? -1 : 1;
        if (!caseDiff) {
            // Upper-case ASCII codes are smaller, so the text holding the lower-case letter gets
            // -1; only the first case difference is kept, since letters decide before case.
            caseDiff = ca > cb ? -1 : 1; // lower case first
            caseDiffAt = i;
        }
    }
    // All compared bytes were ASCII: a longer text sorts after even with an earlier case
    // difference, so "ab" comes before "ABC".
    if (i == n) {
        if (aLength != bLength)
            return aLength < bLength ? -1 : 1;
        return caseDiff;
    }
    const int start = slowPathStart(ua, aLength, i);
    // A case difference inside the range the slow path rereads is dropped, because compareElements
    // finds it again in its place among the elements.
    if (caseDiffAt >= start)
        caseDiff = 0;
    return compareElements(ua, aLength, ub, bLength, start, caseDiff);
}

int germanCompare(const QString& a, const QString& b) {
    // Compares the UTF-8 forms, so the result agrees with the SQL collation.
    const QByteArray ua = a.toUtf8();
    const QByteArray ub = b.toUtf8();
    return germanCompare(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
}

bool germanLike(const QString& pattern, const QString& text, QChar escape) {
    const std::u32string p = foldQString(pattern);
    const std::u32string t = foldQString(text);
    // A null QChar means no escape; this path always folds both sides.
    const bool hasEscape = !escape.isNull();
    return matchLike(FoldedText{p}, FoldedText{t}, hasEscape,
                     hasEscape ? QChar::toCaseFolded(char32_t(escape.unicode())) : U'\0');
}

void registerGermanTextFunctions(sqlite3* db) {
    if (!db)
        return;
    // SQLITE_DETERMINISTIC promises the same result for the same arguments, which lets SQLite use
    // the functions in indexes and generated columns.
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // Queries and column definitions can then use COLLATE GERMAN, which calls germanCompare.
    sqlite3_create_collation_v2(db, "GERMAN", SQLITE_UTF8, nullptr, collateGerman, nullptr);
    // Defining like replaces SQLite's built-in LIKE on this connection, both without and with
    // ESCAPE.
    sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "lower", 1, flags, nullptr, caseFunction<false>, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db, "upper", 1, flags, nullptr, caseFunction<true>, nullptr, nullptr,
                               nullptr);
}

} // namespace qv
