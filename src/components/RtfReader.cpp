/*
 * Turns RTF bytes into the contents of a QTextDocument, falling back to plain text when the data
 * has no RTF header. RtfParser reads the bytes once. Each brace pushes or pops a GroupState, so
 * every character, paragraph and destination setting lasts only to the end of its group. Control
 * words are looked up with findRtfKeyword and passed, by the current destination, to the
 * destination, list, character, paragraph or text-flow handlers. Text bytes wait in pendingBytes_
 * until the next word, brace or tab. They are then decoded with the current font's code page and
 * routed to the document writer, a table, a field instruction or a list definition. loadRtf,
 * loadRtfFile and rtfToHtml are the entry points, and each ends up in the same parser run.
 */
#include "components/RtfReader.h"

#include "components/RtfCodePage.h"
#include "components/RtfDocumentWriter.h"
#include "components/RtfKeywords.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QStringDecoder>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

namespace {

// Every twip measure (indents, spacing, tab stops, line heights, the default tab) is divided by
// this value; for example \li720 becomes a 48 pixel margin.
constexpr double kTwipsPerPixel = 15.0; // 1440 twips per inch at 96 pixels per inch
// Also the value \fs falls back to when its parameter is zero or negative.
constexpr int kDefaultHalfPoints = 24;  // RTF's default size: 12 pt
// Groups nested deeper than this are not pushed on the stack; openGroup and closeGroup only count
// them in overflowDepth_, so their braces still pair up.
constexpr qsizetype kMaxGroupDepth = 256;
// Further \cellx words in one row definition are ignored, which bounds the edge list handed to the
// writer.
constexpr qsizetype kMaxCellsPerRow = 64;

// Where text and words of a group go: routeText picks the target by this value, and handleWord
// uses it to decide which words are read at all. A new group starts with its parent's destination,
// and closing the group restores the parent's.
enum class Destination {
    Text,
    Skip,
    FontTable,
    ColorTable,
    FieldInstruction,
    ListText,
    UnicodeAlternative, // \upr: only its \ud part is read
    ListTable,
    ListOverrideTable,
    LevelText,
    Numbering, // \pn: the numbering of the paragraph
    NumberingTextAfter,
    NumberingTextBefore,
    ShapeInstruction, // only a text box (\shptxt) in it is read
};

// The number formats of list levels (\levelnfc) that the reader writes out.
enum class NumberFormat { Decimal, UpperRoman, LowerRoman, UpperLetter, LowerLetter, Bullet, None };

// Any value not listed, including 0, maps to Decimal; 255 gives None, which writes no number at
// all.
NumberFormat numberFormatOfLevel(int levelnfc) {
    switch (levelnfc) {
    case 1:
        return NumberFormat::UpperRoman;
    case 2:
        return NumberFormat::LowerRoman;
    case 3:
        return NumberFormat::UpperLetter;
    case 4:
        return NumberFormat::LowerLetter;
    case 23:
        return NumberFormat::Bullet;
    case 255:
        return NumberFormat::None;
    default:
        return NumberFormat::Decimal;
    }
}

// Subtracts the largest fitting amount again and again, so 1994 becomes m, cm, xc, iv, that is
// "mcmxciv". The 32 character cap stops very large values from growing the string without end, and
// the rest of the value is then dropped. The result is lower case, and values of zero or less give
// an empty string, which formatNumber never asks for.
QString romanNumber(int value) {
    static const std::pair<int, const char*> digits[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    QString text;
    for (const auto& [amount, letters] : digits) {
        while (value >= amount && text.size() < 32) {
            text += QLatin1String(letters);
            value -= amount;
        }
    }
    return text;
}

// Bijective base 26: 1 is "a", 26 is "z", 27 gives 'a' and then value 1, which gives "aa", and 28
// gives "ab". The result is capped at eight letters.
QString letterNumber(int value) {
    QString text;
    for (; value > 0 && text.size() < 8; value = (value - 1) / 26)
        text.prepend(QChar(u'a' + (value - 1) % 26));
    return text;
}

// Roman and letter formats need a positive value and otherwise fall back to plain digits. Bullet
// and None give an empty string, because their callers supply the bullet or leave the number out.
QString formatNumber(int value, NumberFormat format) {
    switch (format) {
    case NumberFormat::UpperRoman:
        return value > 0 ? romanNumber(value).toUpper() : QString::number(value);
    case NumberFormat::LowerRoman:
        return value > 0 ? romanNumber(value) : QString::number(value);
    case NumberFormat::UpperLetter:
        return value > 0 ? letterNumber(value).toUpper() : QString::number(value);
    case NumberFormat::LowerLetter:
        return value > 0 ? letterNumber(value) : QString::number(value);
    case NumberFormat::Bullet:
    case NumberFormat::None:
        return {};
    case NumberFormat::Decimal:
        break;
    }
    return QString::number(value);
}

// Levels per list definition and the size of each counter array in listCounters_; \ilvl is clamped
// below it.
constexpr int kListLevels = 9;
// Used for every bullet numbering, whatever character the document itself gave.
const QString kBullet = QStringLiteral("\u2022");

// One level of a list definition of \listtable.
struct ListLevelDefinition {
    // Set from \levelnfc through numberFormatOfLevel.
    NumberFormat format = NumberFormat::Decimal;
    // The first counter value of this level, from \levelstartat.
    int start = 1;
    int follow = 0;     // \levelfollow: 0 tab, 1 space, 2 nothing
    QString numberText; // \leveltext: length, then text with level placeholders 0..8
};

// id is matched against ListOverride::listId. levels grows through \listlevel and is capped at
// kListLevels in handleListWord.
struct ListDefinition {
    int id = -1;
    QList<ListLevelDefinition> levels;
};

// listNumberText takes the first override whose number equals the paragraph's \ls and then looks
// up the list with listId.
struct ListOverride {
    int listId = -1;
    int number = -1; // the \ls of the paragraphs
};

// The numbering of an old-style numbered paragraph (\pn).
struct ParagraphNumbering {
    // Set when a \pn group opens; paragraphEnded resets the \pn counter after any paragraph where
    // it is false.
    bool active = false;
    NumberFormat format = NumberFormat::Decimal;
    bool continuation = false; // \pnlvlcont: a paragraph of the item without a number
    // Used as the first number when numberingCounter_ is 0.
    int start = 1;
    // Filled from the \pntxtb group when that group closes.
    QString before;
    // Filled from the \pntxta group when that group closes.
    QString after;

    bool operator==(const ParagraphNumbering&) const = default;
};

// The character properties of one group; each group starts with a copy of its parent's, and
// characterFormat turns them into a QTextCharFormat.
struct CharacterProperties {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool caps = false;
    bool smallCaps = false;
    bool hidden = false;
    bool deleted = false; // a tracked deletion: hidden as when the changes are accepted
    int raise = 0;        // \up (positive) and \dn (negative), in half points
    QTextCharFormat::VerticalAlignment vertical = QTextCharFormat::AlignNormal;
    int halfPoints = kDefaultHalfPoints;
    // Key into fonts_; -1 means no font given.
    int font = -1;
    int foreColor = -1; // index into the colour table; -1: none given
    // characterFormat applies a background only for indices above 0.
    int backColor = 0;
    // Set from a HYPERLINK field's result; \plain keeps it.
    QString link;

    // The defaulted comparison covers every member, so characterFormat's cache sees a change in
    // any field, including fields added later.
    bool operator==(const CharacterProperties&) const = default;
};

// The raw paragraph settings of a group; paragraphFormat turns them into a block format when the
// paragraph or cell ends.
struct ParagraphProperties {
    QTextBlockFormat format;
    // Positions in pixels measured from the page margin; paragraphFormat shifts them to the start
    // of the first line.
    QList<QTextOption::Tab> tabs;
    // Set by \tqr, \tqc and \tqdec for the next \tx or \tb only, then reset to a left tab.
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
    bool inTable = false;
    // Starts at 1, so \intbl alone puts the paragraph in a cell; \itap0 takes it out again.
    int tableLevel = 1;
    int lineSpacing = 0; // \sl in twips; 0 = single
    // With \slmult the \sl value is a multiple of single spacing in 240ths instead of a height in
    // twips.
    bool lineSpacingMultiple = false;
    int listNumber = 0; // \ls: the list override of a list paragraph; 0 none
    int listLevel = 0;  // \ilvl
    ParagraphNumbering numbering;

    // Both are needed: \intbl sets inTable, while \itap0 clears inTable and sets the level to 0.
    bool inTableCell() const { return inTable && tableLevel > 0; }
};

// The state saved by openGroup and restored by closeGroup, so each setting in it ends with its
// group.
struct GroupState {
    Destination destination = Destination::Text;
    CharacterProperties character;
    ParagraphProperties paragraph;
    int unicodeSkip = 1;
    bool ignorableNext = false; // set by \*: an unknown destination is skipped
    qsizetype fieldCount = 0;   // fields open around this group
};

// An entry of the font table, found by font number in fonts_.
struct FontEntry {
    QString name;
    int codePage = 0; // 0: the document's code page
};

// An open field; the instruction text collects while its \fldinst group is read.
struct FieldEntry {
    QString instruction;
};

// Clamps to the int range with the lowest value left out, so the result can be negated safely.
// readControlWord already keeps its value below about 10^12.
int clampedParameter(long long value) {
    return static_cast<int>(qBound<long long>(-2147483647LL, value, 2147483647LL));
}

// The target of a HYPERLINK field instruction: HYPERLINK "url" or
// HYPERLINK \l "bookmark"; empty for every other field.
QString hyperlinkTarget(const QString& instruction) {
    // Splits the instruction into words at whitespace outside quotes. A quoted part is one word
    // even when it holds spaces, so HYPERLINK \l "Part 2" gives the words HYPERLINK, \l and Part
    // 2.
    QStringList words;
    QString word;
    bool quoted = false;
    for (const QChar c : instruction) {
        if (c == u'"') {
            quoted = !quoted;
            // A closing quote ends a word even when nothing stood between the quotes, so "" adds
            // an empty word.
            if (!quoted) {
                words.append(word);
                word.clear();
            }
        } else if (c.isSpace() && !quoted) {
            if (!word.isEmpty())
                words.append(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        words.append(word);
    // Only HYPERLINK fields make links; the name is compared without regard to case.
    if (words.isEmpty() || words.first().compare(u"HYPERLINK", Qt::CaseInsensitive) != 0)
        return {};
    QString target;
    bool bookmark = false;
    // The first word that is not a switch becomes the target, and later ones are ignored.
    for (qsizetype i = 1; i < words.size(); ++i) {
        if (words[i] == u"\\l") {
            bookmark = true;
        } else if (words[i] == u"\\o" || words[i] == u"\\t") {
            ++i; // a switch with its argument: tool tip, target frame
        } else if (!words[i].startsWith(u'\\') && target.isEmpty()) {
            target = words[i];
        }
    }
    if (target.isEmpty())
        return {};
    // A bookmark target is written as a fragment, so the example above gives "#Part 2".
    return bookmark ? u'#' + target : target;
}

// A single-pass reader over a byte range: run moves p_ forward, and the read functions it calls
// dispatch each word and piece of text to the handlers below, which change state_ and call
// writer_.
class RtfParser {
public:
    // p_ and end_ point into the buffer of data, so that array must stay alive and unchanged for
    // as long as run is working.
    RtfParser(const QByteArray& data, QTextDocument& document)
        : p_(data.constData()), end_(data.constData() + data.size()), document_(document),
          writer_(document) {}

    // Returns false when the text ends before its outermost group does.
    bool run();

private:
    void openGroup();
    void closeGroup();
    void readControl();
    void readControlWord();
    void readControlSymbol(char symbol);
    void readHexByte();
    void handleWord(std::string_view word, bool hasParameter, int parameter);
    void handleKnownWord(RtfKeyword keyword, std::string_view word, bool hasParameter,
                         int parameter);
    void handleDestination(RtfKeyword keyword);
    void handleCharacterProperty(RtfKeyword keyword, bool hasParameter, int parameter);
    void handleParagraphProperty(RtfKeyword keyword, bool hasParameter, int parameter);
    void handleTextFlow(RtfKeyword keyword, std::string_view word);
    bool consumeFallback();

    void flushBytes();
    void emitUnicode(int value);
    void emitText(const QString& text);
    void routeText(const QString& text);
    void emitListText(const GroupState& listGroup);
    void handleListWord(RtfKeyword keyword, bool hasParameter, int parameter);
    void numberParagraphIfDue();
    QString listNumberText(const ParagraphProperties& paragraph);
    QString numberingText(const ParagraphNumbering& numbering);
    void paragraphEnded(const ParagraphProperties& paragraph);
    ListLevelDefinition* currentListLevel();
    void finishFontEntry();
    void finishColor();

    int currentCodePage() const;
    QString currentFontName() const;
    QTextCharFormat characterFormat(const CharacterProperties& properties);
    QTextBlockFormat paragraphFormat() const { return paragraphFormat(state_.paragraph); }
    QTextBlockFormat paragraphFormat(const ParagraphProperties& paragraph) const;
    CharacterProperties plainCharacter() const;

    // The read cursor; every read checks it against end_ before looking at a byte.
    const char* p_;
    const char* end_;
    QTextDocument& document_;
    RtfDocumentWriter writer_;

    // The state of the innermost open group; stack_ holds the states of the groups around it, with
    // the outermost at the front.
    GroupState state_;
    std::vector<GroupState> stack_;
    // Groups opened beyond kMaxGroupDepth; the same number of closing braces are swallowed before
    // popping resumes.
    qsizetype overflowDepth_ = 0;
    // Set by the first '{'. Before it, text, symbols and words are read over but ignored.
    bool started_ = false;
    // Set when the outermost group closes; run stops there and reports the text as complete.
    bool finished_ = false;

    // Raw text bytes and \'hh bytes, kept until the next word, brace or tab and then decoded in
    // one call by flushBytes with the code page of the current font.
    QByteArray pendingBytes_;
    int fallbackToSkip_ = 0;
    char16_t highSurrogate_ = 0; // first half of a pair, waiting for the second

    // The document's code page; \ansi, \mac, \pc, \pca and \ansicpg set it, and a font's own code
    // page takes precedence.
    int codePage_ = 1252;
    int defaultTab_ = 720; // twips
    // \deff; \plain falls back to it.
    int defaultFont_ = -1;
    QHash<int, FontEntry> fonts_;
    // The number of the font table entry being read, or -1 before the first \f of a table.
    int fontEntry_ = -1;
    // Name characters of the current entry, collected until a ';', the next \f or the end of the
    // table.
    QString fontName_;
    // The colour table in order; an invalid QColor stands for an entry with no components, which
    // is the automatic colour.
    QList<QColor> colors_;
    // The components of the colour entry being read, written into colors_ at its ';'.
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorGiven_ = false;
    // The \cellx positions of the row being defined; the whole list goes to the writer after each
    // change.
    QList<int> cellEdges_;
    // Open fields, innermost last; closeGroup trims the vector back to the restored group's
    // fieldCount.
    std::vector<FieldEntry> fields_;
    // The text of the current \listtext group, written out by emitListText when the group closes.
    QString listText_;
    ParagraphProperties listParagraph_; // the paragraph around a list text group
    // Set by the first text of a paragraph, so numberParagraphIfDue writes a number at most once
    // per paragraph.
    bool paragraphHasText_ = false;
    bool listTextSeen_ = false; // the paragraph brought its number itself
    std::vector<ListDefinition> lists_;
    std::vector<ListOverride> listOverrides_;
    QHash<int, std::array<int, kListLevels>> listCounters_; // by \ls; 0: not counted yet
    int numberingCounter_ = 0;                              // of \pn paragraphs
    // Text of the \pntxta or \pntxtb group being read; closeGroup moves it into the numbering.
    QString numberingText_;
    // Counts footnote marks so they are numbered 1, 2, 3 in document order.
    int footnotes_ = 0;

    // A one-entry cache of characterFormat. finishFontEntry and finishColor clear cacheValid_,
    // because the format depends on the font and colour tables as well as on the properties.
    CharacterProperties cachedProperties_;
    QTextCharFormat cachedFormat_;
    bool cacheValid_ = false;
};

// Reads until the data or the outermost group ends. Braces and backslashes go to the group and
// control readers, and CR and LF are dropped because they are not text in RTF. A tab is text of
// its own, and every other byte of 0x20 or more waits in pendingBytes_.
bool RtfParser::run() {
    while (p_ < end_ && !finished_) {
        const char c = *p_;
        switch (c) {
        case '{':
            ++p_;
            openGroup();
            break;
        case '}':
            ++p_;
            closeGroup();
            break;
        case '\\':
            ++p_;
            readControl();
            break;
        case '\r':
        case '\n':
            ++p_;
            break;
        default:
            ++p_;
            if (!started_ || consumeFallback())
                break;
            if (c == '\t') {
                flushBytes();
                emitText(QStringLiteral("\t"));
            } else if (static_cast<uchar>(c) >= 0x20) {
                pendingBytes_.append(c);
            }
            break;
        }
    }
    flushBytes();
    // True only if the outermost closing brace was seen; the document is finished either way, so
    // partial text is still shown.
    const bool complete = finished_;
    // The open paragraph's format goes with the finish, so text after the last \par gets the
    // current paragraph settings.
    writer_.finish(paragraphFormat());
    QTextOption option = document_.defaultTextOption();
    // With the default 720 twips the document gets a tab stop distance of 48 pixels.
    option.setTabStopDistance(defaultTab_ / kTwipsPerPixel);
    document_.setDefaultTextOption(option);
    return complete;
}

// Text read before the brace is decoded first, while the font of the outer group still applies.
void RtfParser::openGroup() {
    flushBytes();
    fallbackToSkip_ = 0;
    if (!started_) {
        started_ = true; // the outermost group holds the document
        return;
    }
    if (qsizetype(stack_.size()) >= kMaxGroupDepth) {
        ++overflowDepth_; // absurd nesting: read on at the current level
        return;
    }
    state_.ignorableNext = false; // \* belongs to the group it opens
    // The new group starts with a copy of the current state; state_ itself stays as it is and
    // becomes the child's state.
    stack_.push_back(state_);
}

// Restores the parent's state and then finishes whatever the closed group was building, found by
// comparing the closed destination with the restored one.
void RtfParser::closeGroup() {
    flushBytes();
    fallbackToSkip_ = 0;
    if (overflowDepth_ > 0) {
        --overflowDepth_;
        return;
    }
    if (stack_.empty()) {
        // A '}' with no open group ends the document, but only after the first '{'; a stray brace
        // before it changes nothing.
        finished_ = started_; // the outermost group ends the document
        return;
    }
    // A copy, because state_ is overwritten by the parent's state on the next line.
    const GroupState closed = state_;
    state_ = stack_.back();
    stack_.pop_back();
    // Only leaving the table itself finishes the last entry; an entry group closing back into the
    // table leaves that to the next ';' or \f.
    if (closed.destination == Destination::FontTable &&
        state_.destination != Destination::FontTable)
        finishFontEntry();
    // Written out only when the whole \listtext group is left, with the closed group's character
    // properties.
    if (closed.destination == Destination::ListText && state_.destination != Destination::ListText)
        emitListText(closed);
    // The \pntxta and \pntxtb text lands in numberingText_, and is moved into the \pn group's
    // numbering when its group closes back into that group.
    if (closed.destination == Destination::NumberingTextAfter &&
        state_.destination == Destination::Numbering)
        state_.paragraph.numbering.after = std::exchange(numberingText_, QString());
    if (closed.destination == Destination::NumberingTextBefore &&
        state_.destination == Destination::Numbering)
        state_.paragraph.numbering.before = std::exchange(numberingText_, QString());
    // \pn settings are made in the \pn group's own state; without this copy, restoring the parent
    // would throw them away.
    if (closed.destination == Destination::Numbering &&
        state_.destination != Destination::Numbering)
        state_.paragraph.numbering = closed.paragraph.numbering;
    // Fields opened inside the closed group end with it.
    if (qsizetype(fields_.size()) > state_.fieldCount)
        fields_.resize(state_.fieldCount);
}

// A letter starts a word, a quote starts a hex byte, and any other character is a symbol; a
// backslash at the very end of the data is ignored.
void RtfParser::readControl() {
    if (p_ >= end_)
        return;
    const char c = *p_;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        readControlWord();
    else if (c == '\'')
        readHexByte();
    else {
        ++p_;
        readControlSymbol(c);
    }
}

// Reads letters, then an optional minus sign and digits. The minus counts only when a digit
// follows it, so in "\b-x" the '-' stays as text. "\fs24 " gives the word fs with parameter 24,
// and the single space after it is taken as part of the word.
void RtfParser::readControlWord() {
    const char* start = p_;
    while (p_ < end_ && ((*p_ >= 'a' && *p_ <= 'z') || (*p_ >= 'A' && *p_ <= 'Z')))
        ++p_;
    const std::string_view word(start, p_ - start);
    bool negative = false;
    if (p_ + 1 < end_ && *p_ == '-' && p_[1] >= '0' && p_[1] <= '9') {
        negative = true;
        ++p_;
    }
    bool hasParameter = false;
    long long value = 0;
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
        hasParameter = true;
        // Digits beyond this point are read over but not added, so the value stays below about
        // 10^12 and cannot overflow long long.
        if (value < 100000000000LL)
            value = value * 10 + (*p_ - '0');
        ++p_;
    }
    if (p_ < end_ && *p_ == ' ')
        ++p_; // the delimiter belongs to the word
    // Words before the first brace are read only so that they are skipped correctly.
    if (!started_)
        return;
    handleWord(word, hasParameter, clampedParameter(negative ? -value : value));
}

// \'e9 appends the byte 0xE9 to pendingBytes_. An escape with fewer than two hex digits adds
// nothing, although the digits it did have are used up.
void RtfParser::readHexByte() {
    ++p_; // the quote
    int value = 0;
    int digits = 0;
    while (digits < 2 && p_ < end_) {
        const int digit = (*p_ >= '0' && *p_ <= '9')   ? *p_ - '0'
                          : (*p_ >= 'a' && *p_ <= 'f') ? *p_ - 'a' + 10
                          : (*p_ >= 'A' && *p_ <= 'F') ? *p_ - 'A' + 10
                                                       : -1;
        if (digit < 0)
            break;
        value = value * 16 + digit;
        ++digits;
        ++p_;
    }
    // A malformed escape returns before consumeFallback, so it does not count as a fallback
    // character.
    if (digits < 2 || !started_ || consumeFallback())
        return;
    pendingBytes_.append(static_cast<char>(value));
}

// \* only marks the next word; the escaped backslash and braces are text bytes like any other. The
// other symbols become special characters once the pending bytes are written, and a backslash
// before a line break ends the paragraph as \par does.
void RtfParser::readControlSymbol(char symbol) {
    if (!started_)
        return;
    if (symbol == '*') {
        state_.ignorableNext = true;
        return;
    }
    if (consumeFallback())
        return;
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        // Added as text bytes, so they are decoded with the current code page together with the
        // text around them.
        pendingBytes_.append(symbol);
        return;
    default:
        break;
    }
    flushBytes();
    switch (symbol) {
    case '~':
        emitText(QString(QChar(0x00A0)));
        break;
    case '-':
        emitText(QString(QChar(0x00AD)));
        break;
    case '_':
        emitText(QString(QChar(0x2011)));
        break;
    case '\r':
    case '\n':
        handleTextFlow(RtfKeyword::Par, "par");
        break;
    case '\t':
        emitText(QStringLiteral("\t"));
        break;
    default:
        break; // \: \| and unknown symbols carry no text
    }
}

// Skips one character of the replacement text that follows \uN.
bool RtfParser::consumeFallback() {
    if (fallbackToSkip_ <= 0)
        return false;
    --fallbackToSkip_;
    return true;
}

// Pending text is decoded first, since the word may change the font, the code page or the
// destination.
void RtfParser::handleWord(std::string_view word, bool hasParameter, int parameter) {
    flushBytes();
    const std::optional<RtfKeyword> keyword = findRtfKeyword(word);
    // \bin is handled before any skipping, so the raw bytes are jumped over even inside skipped
    // groups, and braces in them cannot unbalance the groups. A length beyond the data stops at
    // its end.
    if (keyword == RtfKeyword::Binary) {
        // Raw bytes follow; they may hold braces, so they are jumped over.
        const qsizetype length = qBound(qsizetype(0), qsizetype(parameter), qsizetype(end_ - p_));
        p_ += length;
        consumeFallback();
        return;
    }
    // \* before an unknown word or a non-destination word skips the whole group; a known
    // destination goes on to be handled below.
    if (state_.ignorableNext) {
        state_.ignorableNext = false;
        if (!keyword || !isRtfDestination(*keyword)) {
            state_.destination = Destination::Skip;
            return;
        }
    }
    if (state_.destination == Destination::Skip)
        return;
    // Inside a shape instruction every word is ignored until \shptxt turns the group back into
    // text.
    if (state_.destination == Destination::ShapeInstruction) {
        if (keyword == RtfKeyword::ShapeText)
            state_.destination = Destination::Text;
        return;
    }
    if (state_.destination == Destination::UnicodeAlternative) {
        if (keyword == RtfKeyword::UnicodeDestination)
            state_.destination = Destination::Text;
        return;
    }
    // A control word in the fallback text uses up one fallback character and does nothing else.
    if (consumeFallback() || !keyword)
        return;
    if (isRtfDestination(*keyword))
        handleDestination(*keyword);
    else if (state_.destination == Destination::ListTable ||
             state_.destination == Destination::ListOverrideTable ||
             state_.destination == Destination::Numbering)
        handleListWord(*keyword, hasParameter, parameter);
    else
        handleKnownWord(*keyword, word, hasParameter, parameter);
}

// List words always apply to the last level of the most recently started list. The pointer is into
// the level list, so it is used at once and not kept.
ListLevelDefinition* RtfParser::currentListLevel() {
    if (lists_.empty() || lists_.back().levels.isEmpty())
        return nullptr;
    return &lists_.back().levels.last();
}

// The words of the list definitions and of a \pn group.
void RtfParser::handleListWord(RtfKeyword keyword, bool hasParameter, int parameter) {
    // In the override table, \listoverride starts a new entry and \listid and \ls fill in the last
    // one; at most 4096 overrides are kept.
    if (state_.destination == Destination::ListOverrideTable) {
        if (keyword == RtfKeyword::ListOverride && listOverrides_.size() < 4096)
            listOverrides_.push_back(ListOverride{});
        else if (keyword == RtfKeyword::ListId && !listOverrides_.empty())
            listOverrides_.back().listId = parameter;
        else if (keyword == RtfKeyword::ListNumber && !listOverrides_.empty())
            listOverrides_.back().number = parameter;
        return;
    }
    // Words of a \pn group change the numbering held in that group's own state, which closeGroup
    // later copies out.
    if (state_.destination == Destination::Numbering) {
        ParagraphNumbering& n = state_.paragraph.numbering;
        switch (keyword) {
        case RtfKeyword::NumberingDecimal:
            n.format = NumberFormat::Decimal;
            break;
        case RtfKeyword::NumberingUpperRoman:
            n.format = NumberFormat::UpperRoman;
            break;
        case RtfKeyword::NumberingLowerRoman:
            n.format = NumberFormat::LowerRoman;
            break;
        case RtfKeyword::NumberingUpperLetter:
            n.format = NumberFormat::UpperLetter;
            break;
        case RtfKeyword::NumberingLowerLetter:
            n.format = NumberFormat::LowerLetter;
            break;
        case RtfKeyword::NumberingBullet:
            n.format = NumberFormat::Bullet;
            break;
        case RtfKeyword::NumberingContinue:
            n.continuation = true;
            break;
        case RtfKeyword::NumberingStart:
            // \pnstart with no number counts as 1.
            n.start = hasParameter ? parameter : 1;
            break;
        default:
            break;
        }
        return;
    }
    // In the list table, \list starts a definition (at most 4096), \listlevel adds a level (at
    // most kListLevels), and the level words fill in the last level of the last list.
    switch (keyword) {
    case RtfKeyword::ListStart:
        if (lists_.size() < 4096)
            lists_.push_back(ListDefinition{});
        break;
    case RtfKeyword::ListId:
        if (!lists_.empty())
            lists_.back().id = parameter;
        break;
    case RtfKeyword::ListLevel:
        if (!lists_.empty() && lists_.back().levels.size() < kListLevels)
            lists_.back().levels.append(ListLevelDefinition{});
        break;
    case RtfKeyword::LevelNumberFormat:
        if (ListLevelDefinition* level = currentListLevel())
            level->format = numberFormatOfLevel(parameter);
        break;
    case RtfKeyword::LevelStartAt:
        if (ListLevelDefinition* level = currentListLevel())
            level->start = parameter;
        break;
    case RtfKeyword::LevelFollow:
        if (ListLevelDefinition* level = currentListLevel())
            level->follow = parameter;
        break;
    default:
        break;
    }
}

// Reads document-wide settings and table entries first. Every other word goes through the
// character, paragraph and text-flow handlers in turn, and each of them ignores keywords it does
// not know.
void RtfParser::handleKnownWord(RtfKeyword keyword, std::string_view word, bool hasParameter,
                                int parameter) {
    switch (keyword) {
    case RtfKeyword::Ansi:
        codePage_ = 1252;
        return;
    case RtfKeyword::Mac:
        codePage_ = 10000;
        return;
    case RtfKeyword::Pc:
        codePage_ = 437;
        return;
    case RtfKeyword::Pca:
        codePage_ = 850;
        return;
    case RtfKeyword::AnsiCodePage:
        // \ansicpg with zero or a negative number leaves the code page as it was.
        if (parameter > 0)
            codePage_ = parameter;
        return;
    case RtfKeyword::DefaultFont:
        defaultFont_ = parameter;
        // \deff also sets the current font, so text before any \f uses it.
        state_.character.font = parameter;
        return;
    case RtfKeyword::DefaultTab:
        if (parameter > 0)
            defaultTab_ = parameter;
        return;
    case RtfKeyword::FontCharset:
        // \fcharset is used only while no code page is set, and \cpg always overwrites, so \cpg
        // wins whichever comes first.
        if (state_.destination == Destination::FontTable && fontEntry_ >= 0 &&
            fonts_[fontEntry_].codePage == 0)
            fonts_[fontEntry_].codePage = codePageOfCharset(parameter);
        return;
    case RtfKeyword::FontCodePage:
        if (state_.destination == Destination::FontTable && fontEntry_ >= 0 && parameter > 0)
            fonts_[fontEntry_].codePage = parameter;
        return;
    case RtfKeyword::Red:
    case RtfKeyword::Green:
    case RtfKeyword::Blue: {
        if (state_.destination != Destination::ColorTable)
            return;
        // Components are clamped, so \red300 counts as 255; the conditional expression picks the
        // member to assign.
        const int component = qBound(0, parameter, 255);
        (keyword == RtfKeyword::Red     ? red_
         : keyword == RtfKeyword::Green ? green_
                                        : blue_) = component;
        colorGiven_ = true;
        return;
    }
    case RtfKeyword::Font:
        if (state_.destination == Destination::FontTable) {
            finishFontEntry();
            fontEntry_ = parameter;
            // Inserting with the same number again replaces the earlier entry, name and code page
            // included.
            fonts_.insert(parameter, FontEntry{});
        } else {
            state_.character.font = parameter;
        }
        return;
    case RtfKeyword::UnicodeSkip:
        state_.unicodeSkip = qBound(0, parameter, 16);
        return;
    case RtfKeyword::Unicode:
        emitUnicode(parameter);
        fallbackToSkip_ = state_.unicodeSkip;
        return;
    default:
        break;
    }
    handleCharacterProperty(keyword, hasParameter, parameter);
    handleParagraphProperty(keyword, hasParameter, parameter);
    handleTextFlow(keyword, word);
}

// Switches the current group to the destination of the word. Most of them apply only inside a
// suitable parent destination, and otherwise the group is skipped or stays as it is.
void RtfParser::handleDestination(RtfKeyword keyword) {
    switch (keyword) {
    case RtfKeyword::FontTable:
        state_.destination = Destination::FontTable;
        fontEntry_ = -1;
        fontName_.clear();
        break;
    case RtfKeyword::ColorTable:
        state_.destination = Destination::ColorTable;
        // A new colour table replaces the old one; the index of \cf and \cb counts from its first
        // entry.
        colors_.clear();
        colorGiven_ = false;
        break;
    case RtfKeyword::SkippedDestination:
        state_.destination = Destination::Skip;
        break;
    case RtfKeyword::Field:
        // The group's fieldCount records how many fields are open, so closing it drops this one.
        fields_.push_back(FieldEntry{});
        state_.fieldCount = qsizetype(fields_.size());
        break;
    case RtfKeyword::FieldInstruction:
        // An instruction with no open field is skipped.
        state_.destination = fields_.empty() ? Destination::Skip : Destination::FieldInstruction;
        break;
    case RtfKeyword::FieldResult:
        if (!fields_.empty()) {
            // The instruction is complete by now, because the \fldinst group closed before the
            // \fldrslt word.
            const QString target = hyperlinkTarget(fields_.back().instruction);
            if (!target.isEmpty())
                state_.character.link = target;
        }
        state_.destination = Destination::Text;
        break;
    case RtfKeyword::ListText:
        // \listtext counts only in ordinary text, and it keeps the paragraph settings for a \par
        // met inside it; elsewhere the destination is left as it was.
        if (state_.destination == Destination::Text) {
            listParagraph_ = state_.paragraph;
            state_.destination = Destination::ListText;
            listText_.clear();
        }
        break;
    case RtfKeyword::ListTable:
        state_.destination = Destination::ListTable;
        break;
    case RtfKeyword::ListOverrideTable:
        state_.destination = Destination::ListOverrideTable;
        break;
    case RtfKeyword::LevelText:
        // Level text is read only inside the list table once a level exists; any earlier text of
        // that level is dropped.
        if (state_.destination == Destination::ListTable && currentListLevel()) {
            state_.destination = Destination::LevelText;
            currentListLevel()->numberText.clear();
        } else {
            state_.destination = Destination::Skip;
        }
        break;
    case RtfKeyword::ParagraphNumbering:
        if (state_.destination == Destination::Text) {
            state_.destination = Destination::Numbering;
            state_.paragraph.numbering = ParagraphNumbering{};
            state_.paragraph.numbering.active = true;
        } else {
            state_.destination = Destination::Skip;
        }
        break;
    case RtfKeyword::NumberingTextAfter:
    case RtfKeyword::NumberingTextBefore:
        if (state_.destination == Destination::Numbering) {
            state_.destination = keyword == RtfKeyword::NumberingTextAfter
                                     ? Destination::NumberingTextAfter
                                     : Destination::NumberingTextBefore;
            numberingText_.clear();
        } else {
            state_.destination = Destination::Skip;
        }
        break;
    case RtfKeyword::ShapeInstruction:
        state_.destination = Destination::ShapeInstruction;
        break;
    case RtfKeyword::ShapeText:
        break; // outside a shape its text is ordinary text
    case RtfKeyword::UnicodeAlternative:
        state_.destination = Destination::UnicodeAlternative;
        break;
    case RtfKeyword::UnicodeDestination:
        break; // outside \upr its text is ordinary text
    default:
        break;
    }
}

void RtfParser::handleCharacterProperty(RtfKeyword keyword, bool hasParameter, int parameter) {
    CharacterProperties& c = state_.character;
    const bool on = !hasParameter || parameter != 0;
    switch (keyword) {
    case RtfKeyword::Plain:
        c = plainCharacter();
        break;
    case RtfKeyword::Bold:
        c.bold = on;
        break;
    case RtfKeyword::Italic:
        c.italic = on;
        break;
    case RtfKeyword::Underline:
        c.underline = on;
        break;
    case RtfKeyword::UnderlineNone:
        c.underline = false;
        break;
    case RtfKeyword::Strike:
        c.strike = on;
        break;
    case RtfKeyword::Caps:
        c.caps = on;
        break;
    case RtfKeyword::SmallCaps:
        c.smallCaps = on;
        break;
    case RtfKeyword::Hidden:
        c.hidden = on;
        break;
    case RtfKeyword::Deleted:
        c.deleted = on;
        break;
    case RtfKeyword::Raise:
        c.raise = hasParameter ? qBound(-3276, parameter, 3276) : 6;
        break;
    case RtfKeyword::Lower:
        c.raise = -(hasParameter ? qBound(-3276, parameter, 3276) : 6);
        break;
    case RtfKeyword::FontSize:
        // \fs0 or a negative size falls back to 12 pt, and sizes above 3276 half points are
        // capped.
        c.halfPoints = parameter > 0 ? qMin(parameter, 3276) : kDefaultHalfPoints;
        break;
    case RtfKeyword::ForeColor:
        c.foreColor = parameter;
        break;
    case RtfKeyword::BackColor:
        c.backColor = parameter;
        break;
    case RtfKeyword::Superscript:
        c.vertical = QTextCharFormat::AlignSuperScript;
        break;
    case RtfKeyword::Subscript:
        c.vertical = QTextCharFormat::AlignSubScript;
        break;
    case RtfKeyword::NoSuperSub:
        c.vertical = QTextCharFormat::AlignNormal;
        break;
    default:
        break;
    }
}

// pixels is worked out once from the parameter for every measure word, so \li720 gives a 48 pixel
// left margin. Negative space before and after counts as 0.
void RtfParser::handleParagraphProperty(RtfKeyword keyword, bool hasParameter, int parameter) {
    ParagraphProperties& p = state_.paragraph;
    const double pixels = parameter / kTwipsPerPixel;
    switch (keyword) {
    case RtfKeyword::ParagraphDefault:
        // \pard resets everything, including tabs, list membership, numbering and table
        // membership.
        p = ParagraphProperties{};
        break;
    case RtfKeyword::AlignLeft:
        p.format.setAlignment(Qt::AlignLeft);
        break;
    case RtfKeyword::AlignCenter:
        p.format.setAlignment(Qt::AlignHCenter);
        break;
    case RtfKeyword::AlignRight:
        p.format.setAlignment(Qt::AlignRight);
        break;
    case RtfKeyword::AlignJustify:
        p.format.setAlignment(Qt::AlignJustify);
        break;
    case RtfKeyword::LeftIndent:
        p.format.setLeftMargin(pixels);
        break;
    case RtfKeyword::RightIndent:
        p.format.setRightMargin(pixels);
        break;
    case RtfKeyword::FirstIndent:
        p.format.setTextIndent(pixels);
        break;
    case RtfKeyword::SpaceBefore:
        p.format.setTopMargin(qMax(0.0, pixels));
        break;
    case RtfKeyword::SpaceAfter:
        p.format.setBottomMargin(qMax(0.0, pixels));
        break;
    case RtfKeyword::LineSpacing:
        p.lineSpacing = parameter;
        break;
    case RtfKeyword::LineSpacingMultiple:
        p.lineSpacingMultiple = !hasParameter || parameter != 0;
        break;
    case RtfKeyword::InTable:
        p.inTable = true;
        break;
    case RtfKeyword::TableLevel:
        p.tableLevel = parameter;
        // \itap0 takes the paragraph out of the table even after \intbl.
        p.inTable = parameter > 0;
        break;
    case RtfKeyword::TabRight:
        p.nextTabType = QTextOption::RightTab;
        break;
    case RtfKeyword::TabCenter:
        p.nextTabType = QTextOption::CenterTab;
        break;
    case RtfKeyword::TabDecimal:
        p.nextTabType = QTextOption::DelimiterTab;
        break;
    case RtfKeyword::TabPosition:
    case RtfKeyword::BarTabPosition:
        // At most 64 tab stops per paragraph; a decimal tab aligns on the decimal point of the
        // current locale. The next tab type is reset even when the tab is dropped.
        if (p.tabs.size() < 64)
            p.tabs.append(QTextOption::Tab(pixels, p.nextTabType,
                                           p.nextTabType == QTextOption::DelimiterTab
                                               ? QLocale().decimalPoint().front()
                                               : QChar()));
        p.nextTabType = QTextOption::LeftTab;
        break;
    case RtfKeyword::OutlineLevel:
        // Outline levels 0 to 8 become heading levels 1 to 9, and other values are ignored.
        if (parameter >= 0 && parameter < 9)
            p.format.setHeadingLevel(parameter + 1);
        break;
    case RtfKeyword::ListNumber:
        p.listNumber = parameter;
        break;
    case RtfKeyword::ListLevelIndex:
        p.listLevel = qBound(0, parameter, kListLevels - 1);
        break;
    case RtfKeyword::RowDefault:
        cellEdges_.clear();
        // \trowd starts a row definition with no cells, and the writer is told at once.
        writer_.defineRow(cellEdges_);
        break;
    case RtfKeyword::CellEdge:
        if (cellEdges_.size() < kMaxCellsPerRow) {
            cellEdges_.append(parameter);
            writer_.defineRow(cellEdges_);
        }
        break;
    default:
        break;
    }
}

// Ends paragraphs, cells and rows and emits line breaks, tabs, named characters and footnote
// numbers. Paragraph and cell ends count only in ordinary text, apart from the \par inside a
// \listtext group described below.
void RtfParser::handleTextFlow(RtfKeyword keyword, std::string_view word) {
    switch (keyword) {
    case RtfKeyword::Par:
        if (state_.destination == Destination::Text) {
            writer_.endParagraph(paragraphFormat(), state_.paragraph.inTableCell());
            paragraphEnded(state_.paragraph);
        } else if (state_.destination == Destination::ListText) {
            // Some writers end the item before inside the next item's number
            // group: the paragraph ends before the number.
            writer_.endParagraph(paragraphFormat(listParagraph_), listParagraph_.inTableCell());
            paragraphEnded(listParagraph_);
        }
        break;
    case RtfKeyword::Line:
    case RtfKeyword::NestedRow:
        // \nestrow is shown as a line break and \nestcell as a tab, since nested tables are
        // flattened into the cell text.
        emitText(QString(QChar::LineSeparator));
        break;
    case RtfKeyword::Tab:
    case RtfKeyword::NestedCell:
        emitText(QStringLiteral("\t"));
        break;
    case RtfKeyword::Cell:
        if (state_.destination == Destination::Text) {
            // A cell end also ends the paragraph, so the per-paragraph flags are reset as for
            // \par.
            writer_.endCell(paragraphFormat());
            paragraphEnded(state_.paragraph);
        }
        break;
    case RtfKeyword::Row:
        if (state_.destination == Destination::Text)
            writer_.endRow();
        break;
    case RtfKeyword::Character:
        emitText(QString(rtfCharacterOf(word)));
        break;
    case RtfKeyword::FootnoteMark:
        // The automatic number of a footnote; the note itself is not shown.
        if (state_.destination == Destination::Text)
            emitText(QString::number(++footnotes_));
        break;
    default:
        break;
    }
}

// Decodes all pending bytes at once with the code page of the current font. With the symbol code
// page each byte is instead mapped by symbolFontCharacter using the current font's name.
void RtfParser::flushBytes() {
    if (pendingBytes_.isEmpty())
        return;
    const QByteArray bytes = std::exchange(pendingBytes_, QByteArray());
    const int codePage = currentCodePage();
    if (codePage != kSymbolCodePage) {
        emitText(decodeCodePage(bytes, codePage));
        return;
    }
    const QString fontName = currentFontName();
    QString text;
    for (const char byte : bytes)
        text += symbolFontCharacter(fontName, static_cast<uchar>(byte));
    emitText(text);
}

// \uN is a signed 16-bit value; characters beyond the first plane come as
// two of them, a surrogate pair.
void RtfParser::emitUnicode(int value) {
    if (value < -32768 || value > 65535) {
        emitText(QString(QChar::ReplacementCharacter));
        return;
    }
    const auto unit = static_cast<char16_t>(value < 0 ? value + 65536 : value);
    if (QChar::isHighSurrogate(unit)) {
        // An empty emitText turns a high surrogate that is still waiting into a replacement
        // character before the new one is held.
        emitText(QString()); // a high surrogate already waiting stands alone
        highSurrogate_ = unit;
        return;
    }
    // A low half with no high half before it becomes a replacement character. A matching pair goes
    // straight to routeText, because emitText would treat the waiting half as broken.
    if (QChar::isLowSurrogate(unit)) {
        if (highSurrogate_ == 0) {
            emitText(QString(QChar::ReplacementCharacter));
            return;
        }
        const QChar pair[2] = {QChar(std::exchange(highSurrogate_, char16_t(0))), QChar(unit)};
        routeText(QString(pair, 2));
        return;
    }
    QChar character(unit);
    // Private-use characters 0xF000 to 0xF0FF in a symbol font are mapped by their low byte, so
    // 0xF0B7 is looked up as byte 0xB7 in the font's table.
    if (unit >= 0xF000 && unit <= 0xF0FF && currentCodePage() == kSymbolCodePage)
        character = symbolFontCharacter(currentFontName(), static_cast<uchar>(unit & 0xFF));
    emitText(QString(character));
}

// Any other text reaching this point means the waiting high surrogate has no partner, so it is
// written as a replacement character before the text.
void RtfParser::emitText(const QString& text) {
    if (highSurrogate_ != 0) {
        highSurrogate_ = 0;
        routeText(QString(QChar::ReplacementCharacter));
    }
    routeText(text);
}

// Sends text to the target of the current destination. Ordinary text gets the paragraph's number
// first, while table and instruction text is collected. The list and numbering groups themselves
// and skipped groups drop it.
void RtfParser::routeText(const QString& text) {
    switch (state_.destination) {
    case Destination::Text:
        // Hidden text and tracked deletions are left out, and they do not trigger the paragraph
        // number either.
        if (!state_.character.hidden && !state_.character.deleted) {
            numberParagraphIfDue();
            writer_.appendText(text, characterFormat(state_.character),
                               state_.paragraph.inTableCell());
        }
        break;
    case Destination::ListText:
        if (!state_.character.hidden && !state_.character.deleted)
            listText_ += text;
        break;
    case Destination::LevelText:
        // Level texts and numbering texts are capped at 64 characters.
        if (ListLevelDefinition* level = currentListLevel(); level && level->numberText.size() < 64)
            level->numberText += text;
        break;
    case Destination::NumberingTextAfter:
    case Destination::NumberingTextBefore:
        if (numberingText_.size() < 64)
            numberingText_ += text;
        break;
    case Destination::ListTable:
    case Destination::ListOverrideTable:
    case Destination::Numbering:
    case Destination::ShapeInstruction:
        break;
    case Destination::FieldInstruction:
        if (!fields_.empty())
            fields_.back().instruction += text;
        break;
    case Destination::FontTable:
        // A ';' ends a font name, and every other character belongs to it.
        for (const QChar c : text) {
            if (c == u';')
                finishFontEntry();
            else
                fontName_ += c;
        }
        break;
    case Destination::ColorTable:
        // Only the ';' matter here, because the components come as words;
        // "\colortbl;\red255\green0\blue0;" gives the automatic colour at index 0 and red at index
        // 1.
        for (const QChar c : text) {
            if (c == u';')
                finishColor();
        }
        break;
    case Destination::Skip:
    case Destination::UnicodeAlternative:
        break;
    }
}

// The number or bullet that a word processor writes before a list item. One
// that is only blank space (a numbering switched off) is left out.
void RtfParser::emitListText(const GroupState& listGroup) {
    // A \listtext group that closes outside ordinary text is thrown away. Otherwise the paragraph
    // counts as numbered even when the text is blank, so numberParagraphIfDue does not add a
    // number of its own.
    const QString text = std::exchange(listText_, QString());
    if (state_.destination != Destination::Text)
        return;
    listTextSeen_ = true;
    if (text.trimmed().isEmpty())
        return;
    writer_.appendText(text, characterFormat(listGroup.character), state_.paragraph.inTableCell());
}

// Clears the per-paragraph flags; the \pn counter runs on only through consecutive \pn paragraphs.
void RtfParser::paragraphEnded(const ParagraphProperties& paragraph) {
    if (!paragraph.numbering.active)
        numberingCounter_ = 0; // a paragraph without \pn ends the numbered run
    paragraphHasText_ = false;
    listTextSeen_ = false;
}

// A list paragraph whose writer left its number to the list definitions
// gets the number written out before its first text.
void RtfParser::numberParagraphIfDue() {
    // Only the first text of a paragraph can trigger the number, and a paragraph that brought its
    // own \listtext gets none. A \ls list takes precedence over \pn numbering.
    if (paragraphHasText_)
        return;
    paragraphHasText_ = true;
    if (listTextSeen_)
        return;
    const ParagraphProperties& p = state_.paragraph;
    QString number;
    if (p.listNumber > 0)
        number = listNumberText(p);
    else if (p.numbering.active)
        number = numberingText(p.numbering);
    if (!number.isEmpty())
        writer_.appendText(number, characterFormat(state_.character), p.inTableCell());
}

// Finds the override by the paragraph's \ls, then the list by the override's list id. It returns
// empty when either is missing or the level is not defined.
QString RtfParser::listNumberText(const ParagraphProperties& paragraph) {
    const auto override =
        std::find_if(listOverrides_.cbegin(), listOverrides_.cend(),
                     [&](const auto& o) { return o.number == paragraph.listNumber; });
    if (override == listOverrides_.cend())
        return {};
    const auto list = std::find_if(lists_.cbegin(), lists_.cend(),
                                   [&](const auto& l) { return l.id == override->listId; });
    if (list == lists_.cend() || paragraph.listLevel >= list->levels.size())
        return {};
    const int level = paragraph.listLevel;
    // The first use of an \ls inserts an array of zeros, so every level of it starts uncounted.
    std::array<int, kListLevels>& counters = listCounters_[paragraph.listNumber];
    const auto startOf = [&](int l) {
        return l < list->levels.size() ? list->levels[l].start : 1;
    };
    // A level counts from its start value and then by one. All deeper levels are reset, so after
    // 1, then 1 at level 1, and back to level 0, the numbers go on with 2 and level 1 restarts.
    counters[level] = counters[level] == 0 ? startOf(level) : counters[level] + 1;
    for (int deeper = level + 1; deeper < kListLevels; ++deeper)
        counters[deeper] = 0;

    const ListLevelDefinition& definition = list->levels[level];
    QString text;
    if (!definition.numberText.isEmpty()) {
        // The first character gives the length, characters 0 to 8 stand
        // for the numbers of those levels.
        const int length = definition.numberText.front().unicode();
        for (const QChar c : definition.numberText.mid(1, length)) {
            if (c.unicode() < kListLevels) {
                const int l = c.unicode();
                const NumberFormat format =
                    l < list->levels.size() ? list->levels[l].format : NumberFormat::Decimal;
                // A level not counted yet, such as a parent that never had an item, shows its
                // start value.
                text += formatNumber(counters[l] == 0 ? startOf(l) : counters[l], format);
            } else {
                text += c;
            }
        }
    } else if (definition.format != NumberFormat::None) {
        // Without a level text, a bullet level gives kBullet and a numbered level gives the number
        // plus '.'.
        text = definition.format == NumberFormat::Bullet
                   ? kBullet
                   : formatNumber(counters[level], definition.format) + u'.';
    }
    if (text.isEmpty())
        return {};
    // \levelfollow 0 adds a tab, 1 a space and 2 nothing.
    if (definition.follow == 0)
        text += u'\t';
    else if (definition.follow == 1)
        text += u' ';
    return text;
}

// A continuation paragraph gets no number and leaves the counter unchanged. A third \pnlcltr
// paragraph with \pntxta ")" gives "c)" followed by a tab.
QString RtfParser::numberingText(const ParagraphNumbering& numbering) {
    if (numbering.continuation)
        return {};
    QString number;
    if (numbering.format == NumberFormat::Bullet) {
        // The bullet is the "text before", often a Symbol font character.
        const QString before = numbering.before.trimmed();
        // An empty "text before", or one that is only a middle dot, is shown as kBullet.
        number = before.isEmpty() || before == QStringLiteral("\u00B7") ? kBullet : before;
    } else {
        numberingCounter_ = numberingCounter_ == 0 ? numbering.start : numberingCounter_ + 1;
        number =
            numbering.before + formatNumber(numberingCounter_, numbering.format) + numbering.after;
    }
    return number + u'\t';
}

// The name is trimmed, and the first non-empty name of an entry is kept. The buffer is cleared
// either way, so characters after a ';' start the next name.
void RtfParser::finishFontEntry() {
    if (fontEntry_ >= 0) {
        QString name = fontName_.trimmed();
        if (!name.isEmpty() && fonts_[fontEntry_].name.isEmpty())
            fonts_[fontEntry_].name = name;
        // Formats name their font family, so formats cached earlier may be out of date.
        cacheValid_ = false;
    }
    fontName_.clear();
}

void RtfParser::finishColor() {
    // An entry without components is the automatic colour.
    colors_.append(colorGiven_ ? QColor(red_, green_, blue_) : QColor());
    // Components are reset so the next entry does not inherit them.
    red_ = green_ = blue_ = 0;
    colorGiven_ = false;
    cacheValid_ = false;
}

// The current font's own code page if it has one, otherwise the document's.
int RtfParser::currentCodePage() const {
    const auto it = fonts_.constFind(state_.character.font);
    if (it != fonts_.constEnd() && it->codePage != 0)
        return it->codePage;
    return codePage_;
}

QString RtfParser::currentFontName() const {
    // An empty string for a font number not in the table.
    return fonts_.value(state_.character.font).name;
}

// The defaults of CharacterProperties with the document's default font.
CharacterProperties RtfParser::plainCharacter() const {
    CharacterProperties plain;
    plain.font = defaultFont_;
    plain.link = state_.character.link; // a field's link outlives \plain inside it
    return plain;
}

QTextCharFormat RtfParser::characterFormat(const CharacterProperties& c) {
    if (cacheValid_ && c == cachedProperties_)
        return cachedFormat_;
    QTextCharFormat format;
    if (c.bold)
        format.setFontWeight(QFont::Bold);
    if (c.italic)
        format.setFontItalic(true);
    if (c.underline)
        format.setFontUnderline(true);
    if (c.strike)
        format.setFontStrikeOut(true);
    if (c.caps)
        format.setFontCapitalization(QFont::AllUppercase);
    else if (c.smallCaps)
        format.setFontCapitalization(QFont::SmallCaps);
    const QTextCharFormat::VerticalAlignment vertical =
        c.raise > 0   ? QTextCharFormat::AlignSuperScript
        : c.raise < 0 ? QTextCharFormat::AlignSubScript
                      : c.vertical;
    if (vertical != QTextCharFormat::AlignNormal)
        format.setVerticalAlignment(vertical);
    format.setFontPointSize(c.halfPoints / 2.0);
    const QString family = fonts_.value(c.font).name;
    if (!family.isEmpty())
        format.setFontFamilies({family});
    // Entry 0 is usually the automatic colour, which leaves the view's own.
    if (c.foreColor >= 0 && c.foreColor < colors_.size() && colors_[c.foreColor].isValid())
        format.setForeground(colors_[c.foreColor]);
    if (c.backColor > 0 && c.backColor < colors_.size() && colors_[c.backColor].isValid())
        format.setBackground(colors_[c.backColor]);
    if (!c.link.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(c.link);
    }
    cachedProperties_ = c;
    cachedFormat_ = format;
    cacheValid_ = true;
    return format;
}

// Builds the block format from the paragraph's settings, adding a tab at the hanging indent,
// shifting tab stops and setting line spacing.
QTextBlockFormat RtfParser::paragraphFormat(const ParagraphProperties& p) const {
    QTextBlockFormat format = p.format;
    QList<QTextOption::Tab> tabs = p.tabs;
    // Where the first line starts, measured from the page margin: with \li720\fi-360 the margin is
    // 48 and the indent -24, so the line starts at 24.
    const double firstLineStart = qMax(0.0, format.leftMargin() + format.textIndent());
    // A hanging indent acts as a tab stop, so "bullet, tab, text" lines up
    // with the lines that wrap below it.
    if (format.textIndent() < 0 && format.leftMargin() > 0) {
        const bool covered = std::any_of(tabs.cbegin(), tabs.cend(), [&](const auto& tab) {
            return tab.position > firstLineStart && tab.position <= format.leftMargin();
        });
        if (!covered)
            tabs.append(QTextOption::Tab(format.leftMargin(), QTextOption::LeftTab));
    }
    // RTF measures tab stops from the page margin, the layout from the start
    // of the first line.
    QList<QTextOption::Tab> lineTabs;
    for (QTextOption::Tab tab : tabs) {
        // A tab at 48 is then 24 pixels from the start of the line; tabs at or before the line
        // start are dropped.
        tab.position -= firstLineStart;
        if (tab.position > 0)
            lineTabs.append(tab);
    }
    if (!lineTabs.isEmpty()) {
        // Tabs are sorted by position, because \tx words can come in any order and the added tab
        // comes last.
        std::sort(lineTabs.begin(), lineTabs.end(),
                  [](const auto& a, const auto& b) { return a.position < b.position; });
        format.setTabPositions(lineTabs);
    }
    // \sl360\slmult1 gives 150 percent, \sl360 alone a minimum height of 24 pixels, and \sl-360 an
    // exact height of 24 pixels.
    if (p.lineSpacing != 0) {
        if (p.lineSpacingMultiple && p.lineSpacing > 0)
            format.setLineHeight(p.lineSpacing * 100.0 / 240.0,
                                 QTextBlockFormat::ProportionalHeight);
        else if (p.lineSpacing > 0)
            format.setLineHeight(p.lineSpacing / kTwipsPerPixel, QTextBlockFormat::MinimumHeight);
        else
            format.setLineHeight(-p.lineSpacing / kTwipsPerPixel, QTextBlockFormat::FixedHeight);
    }
    return format;
}

// Drops a leading UTF-8 byte order mark, which would otherwise hide the RTF header.
QByteArray withoutByteOrderMark(const QByteArray& data) {
    return data.startsWith("\xEF\xBB\xBF") ? data.mid(3) : data;
}

// Leading whitespace is allowed before the header.
bool hasRtfHeader(const QByteArray& data) {
    return data.trimmed().startsWith("{\\rtf");
}

// Non-RTF data is read as UTF-8; any decoding error makes the whole data be read as code page 1252
// instead.
QString plainText(const QByteArray& data) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(data);
    return utf8.hasError() ? decodeCodePage(data, 1252) : text;
}

} // namespace

// Clears the document and fills it from RTF, or from plain text when there is no RTF header; plain
// text always counts as complete.
bool loadRtf(QTextDocument& document, const QByteArray& rtf, QString* error) {
    const QByteArray data = withoutByteOrderMark(rtf);
    const bool undo = document.isUndoRedoEnabled();
    // Undo is switched off while the document is built, so the load leaves no undo steps; the
    // caller's setting is restored afterwards.
    document.setUndoRedoEnabled(false);
    document.clear();
    bool complete = true;
    if (hasRtfHeader(data)) {
        RtfParser parser(data, document);
        complete = parser.run();
    } else {
        document.setPlainText(plainText(data));
    }
    document.setUndoRedoEnabled(undo);
    // An incomplete text gets a German message saying the RTF text is incomplete or damaged and
    // that the readable part is shown.
    if (error)
        *error = complete ? QString()
                          : QStringLiteral("Der RTF-Text ist unvollständig oder beschädigt; "
                                           "angezeigt wird, was lesbar war.");
    return complete;
}

// A missing file, a directory, a file that cannot be opened or a read error clears the document,
// sets a message and returns false. Once the bytes are read, the function returns true and clears
// error whatever loadRtf reports.
bool loadRtfFile(QTextDocument& document, const QString& path, QString* error) {
    const QString shownPath = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.exists()) {
        document.clear();
        if (error)
            *error = QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(shownPath);
        return false;
    }
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        document.clear();
        if (error)
            *error = QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(shownPath);
        return false;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        document.clear();
        if (error)
            *error = QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(shownPath);
        return false;
    }
    loadRtf(document, data);
    if (error)
        error->clear();
    return true;
}

// Converts through a temporary document, so incomplete RTF still yields HTML of whatever was
// readable.
QString rtfToHtml(const QByteArray& rtf) {
    QTextDocument document;
    loadRtf(document, rtf);
    return document.toHtml();
}

} // namespace qv
