/*
 * Reads RTF bytes into a QTextDocument through RtfDocumentWriter and reports whether the outermost
 * group was closed. RtfParser walks the input once, keeps a GroupState for the current group and
 * pushes a copy at each opening brace, so every property set in a group ends with it. Literal and
 * hex bytes are buffered and decoded with the current font's code page when a control word, a
 * group boundary or the end of input follows. Each group's destination decides whether text goes
 * to the document, a list label, a field instruction, the font or colour table, or nowhere.
 * loadRtf strips a UTF-8 byte order mark and reads input without an RTF header as plain text.
 */
#include "reports/RtfReader.h"

#include "reports/RtfCodePage.h"
#include "reports/RtfDocumentWriter.h"
#include "reports/RtfKeywords.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QStringDecoder>
#include <QTextDocument>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

namespace {

constexpr double kTwipsPerPixel = 15.0; // 1440 twips per inch at 96 pixels per inch
constexpr int kDefaultHalfPoints = 24;  // RTF's default size: 12 pt
// Deeper groups are not pushed but only counted in overflowDepth_, so their closing braces stay
// balanced.
constexpr qsizetype kMaxGroupDepth = 256;
// The limit on \cellx edges per row; later ones are dropped.
constexpr qsizetype kMaxCellsPerRow = 64;

// Where the text of the current group goes; routeText dispatches on it.
enum class Destination {
    Text,
    Skip,
    FontTable,
    ColorTable,
    FieldInstruction,
    ListText,
    UnicodeAlternative, // \upr: only its \ud part is read
};

// Compared as a whole for the format cache in characterFormat. A backColor of 0 never sets a
// background.
struct CharacterProperties {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool caps = false;
    bool smallCaps = false;
    bool hidden = false;
    QTextCharFormat::VerticalAlignment vertical = QTextCharFormat::AlignNormal;
    int halfPoints = kDefaultHalfPoints;
    int font = -1;
    int foreColor = -1; // index into the colour table; -1: none given
    int backColor = 0;
    QString link;

    bool operator==(const CharacterProperties&) const = default;
};

// tableLevel starts at 1, so \intbl alone marks text as in a cell and \itap0 takes it out again.
struct ParagraphProperties {
    QTextBlockFormat format;
    QList<QTextOption::Tab> tabs;
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
    bool inTable = false;
    int tableLevel = 1;
    int lineSpacing = 0; // \sl in twips; 0 = single
    bool lineSpacingMultiple = false;

    bool inTableCell() const { return inTable && tableLevel > 0; }
};

// Copied onto the stack at each opening brace and restored at the closing one.
struct GroupState {
    Destination destination = Destination::Text;
    CharacterProperties character;
    ParagraphProperties paragraph;
    int unicodeSkip = 1;
    bool ignorableNext = false; // set by \*: an unknown destination is skipped
    qsizetype fieldCount = 0;   // fields open around this group
};

struct FontEntry {
    QString name;
    int codePage = 0; // 0: the document's code page
};

struct FieldEntry {
    QString instruction;
};

// readControlWord stops growing a value at about 10^11, and this clamps it into int range:
// \fs99999999999 gives 2147483647, which \fs then limits to 3276.
int clampedParameter(long long value) {
    return static_cast<int>(qBound<long long>(-2147483647LL, value, 2147483647LL));
}

// The target of a HYPERLINK field instruction: HYPERLINK "url" or
// HYPERLINK \l "bookmark"; empty for every other field.
QString hyperlinkTarget(const QString& instruction) {
    // Quoted text forms one word, spaces included. For HYPERLINK \l "Intro" the words are
    // HYPERLINK, \l and Intro, and the result is #Intro.
    QStringList words;
    QString word;
    bool quoted = false;
    for (const QChar c : instruction) {
        if (c == u'"') {
            quoted = !quoted;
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
    if (words.isEmpty() || words.first().compare(u"HYPERLINK", Qt::CaseInsensitive) != 0)
        return {};
    QString target;
    bool bookmark = false;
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
    return bookmark ? u'#' + target : target;
}

class RtfParser {
public:
    // p_ and end_ point into data, which must outlive the parser; loadRtf keeps its copy alive
    // across run().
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
    void finishFontEntry();
    void finishColor();

    int currentCodePage() const;
    QString currentFontName() const;
    QTextCharFormat characterFormat(const CharacterProperties& properties);
    QTextBlockFormat paragraphFormat() const;
    CharacterProperties plainCharacter() const;

    const char* p_;
    const char* end_;
    QTextDocument& document_;
    RtfDocumentWriter writer_;

    GroupState state_;
    std::vector<GroupState> stack_;
    qsizetype overflowDepth_ = 0;
    bool started_ = false;
    bool finished_ = false;

    QByteArray pendingBytes_;
    int fallbackToSkip_ = 0;
    char16_t highSurrogate_ = 0; // first half of a pair, waiting for the second

    int codePage_ = 1252;
    int defaultTab_ = 720; // twips
    int defaultFont_ = -1;
    QHash<int, FontEntry> fonts_;
    int fontEntry_ = -1;
    QString fontName_;
    QList<QColor> colors_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorGiven_ = false;
    QList<int> cellEdges_;
    std::vector<FieldEntry> fields_;
    QString listText_;

    CharacterProperties cachedProperties_;
    QTextCharFormat cachedFormat_;
    bool cacheValid_ = false;
};

bool RtfParser::run() {
    // Reading stops at the closing brace of the outermost group; anything after it is ignored.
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
        // Bare line breaks carry no text in RTF; \par or a backslash before the break makes a
        // paragraph.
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
    const bool complete = finished_;
    // Text after the last paragraph mark still gets the current paragraph format.
    writer_.finish(paragraphFormat());
    QTextOption option = document_.defaultTextOption();
    // \deftab is in twips: the default 720 gives tab stops every 48 pixels.
    option.setTabStopDistance(defaultTab_ / kTwipsPerPixel);
    document_.setDefaultTextOption(option);
    return complete;
}

void RtfParser::openGroup() {
    // Buffered bytes are decoded now, still with the font of the group they belong to.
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
    // Cleared on the copy that is pushed, so the parent group does not keep a \* meant for this
    // one.
    state_.ignorableNext = false; // \* belongs to the group it opens
    stack_.push_back(state_);
}

void RtfParser::closeGroup() {
    flushBytes();
    fallbackToSkip_ = 0;
    if (overflowDepth_ > 0) {
        --overflowDepth_;
        return;
    }
    if (stack_.empty()) {
        // A closing brace before any opening one leaves finished_ false.
        finished_ = started_; // the outermost group ends the document
        return;
    }
    const GroupState closed = state_;
    state_ = stack_.back();
    stack_.pop_back();
    // The font table may end without a closing semicolon; its last entry is completed here.
    if (closed.destination == Destination::FontTable &&
        state_.destination != Destination::FontTable)
        finishFontEntry();
    // The list label is written with the character format of its own group, not the restored one.
    if (closed.destination == Destination::ListText && state_.destination != Destination::ListText)
        emitListText(closed);
    // Fields opened inside the closed group are dropped, so an unclosed field cannot swallow later
    // instructions.
    if (qsizetype(fields_.size()) > state_.fieldCount)
        fields_.resize(state_.fieldCount);
}

void RtfParser::readControl() {
    // A backslash as the last byte is ignored.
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

// Reads letters, then an optional '-' only when a digit follows, then digits. For "\fs24 Hello"
// the word is fs, the parameter 24, and the single space is consumed, so "Hello" starts the text.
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
        if (value < 100000000000LL)
            value = value * 10 + (*p_ - '0');
        ++p_;
    }
    if (p_ < end_ && *p_ == ' ')
        ++p_; // the delimiter belongs to the word
    // Control words before the document starts are read past but have no effect.
    if (!started_)
        return;
    handleWord(word, hasParameter, clampedParameter(negative ? -value : value));
}

// Takes at most two hex digits; with fewer, the byte is dropped. \'e4 buffers the byte 0xE4, which
// flushBytes decodes later with the current code page.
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
    if (digits < 2 || !started_ || consumeFallback())
        return;
    pendingBytes_.append(static_cast<char>(value));
}

void RtfParser::readControlSymbol(char symbol) {
    if (!started_)
        return;
    // \* is handled even during a fallback, since it marks the next word and is not a character.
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
        // Escaped braces and backslashes are buffered like literal bytes, so they decode with the
        // text around them.
        pendingBytes_.append(symbol);
        return;
    default:
        break;
    }
    flushBytes();
    // Tilde becomes a no-break space, '-' a soft hyphen and '_' a non-breaking hyphen.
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

void RtfParser::handleWord(std::string_view word, bool hasParameter, int parameter) {
    // Buffered text is decoded before the word, so a property change only affects the text after
    // it.
    flushBytes();
    const std::optional<RtfKeyword> keyword = findRtfKeyword(word);
    if (keyword == RtfKeyword::Binary) {
        // Raw bytes follow; they may hold braces, so they are jumped over.
        const qsizetype length = qBound(qsizetype(0), qsizetype(parameter), qsizetype(end_ - p_));
        p_ += length;
        consumeFallback();
        return;
    }
    if (state_.ignorableNext) {
        state_.ignorableNext = false;
        // After \*, a word that is unknown or no destination makes the whole group skipped.
        if (!keyword || !isRtfDestination(*keyword)) {
            state_.destination = Destination::Skip;
            return;
        }
    }
    // Words in a skipped group do nothing; nested groups copy the Skip destination.
    if (state_.destination == Destination::Skip)
        return;
    if (state_.destination == Destination::UnicodeAlternative) {
        if (keyword == RtfKeyword::UnicodeDestination)
            state_.destination = Destination::Text;
        return;
    }
    // A control word during a fallback counts as one skipped character.
    if (consumeFallback() || !keyword)
        return;
    if (isRtfDestination(*keyword))
        handleDestination(*keyword);
    else
        handleKnownWord(*keyword, word, hasParameter, parameter);
}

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
        // \ansicpg without a positive parameter keeps the earlier code page.
        if (parameter > 0)
            codePage_ = parameter;
        return;
    case RtfKeyword::DefaultFont:
        defaultFont_ = parameter;
        state_.character.font = parameter;
        return;
    case RtfKeyword::DefaultTab:
        if (parameter > 0)
            defaultTab_ = parameter;
        return;
    case RtfKeyword::FontCharset:
        // \fcharset only fills a code page not yet set, so \cpg wins in either order.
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
            // A later \f with the same number replaces the earlier entry.
            fontEntry_ = parameter;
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
    // Each remaining keyword goes to all three handlers; each ignores the ones it does not handle.
    handleCharacterProperty(keyword, hasParameter, parameter);
    handleParagraphProperty(keyword, hasParameter, parameter);
    handleTextFlow(keyword, word);
}

void RtfParser::handleDestination(RtfKeyword keyword) {
    switch (keyword) {
    case RtfKeyword::FontTable:
        state_.destination = Destination::FontTable;
        fontEntry_ = -1;
        fontName_.clear();
        break;
    case RtfKeyword::ColorTable:
        state_.destination = Destination::ColorTable;
        // A second colour table replaces the first.
        colors_.clear();
        colorGiven_ = false;
        break;
    case RtfKeyword::SkippedDestination:
        state_.destination = Destination::Skip;
        break;
    case RtfKeyword::Field:
        fields_.push_back(FieldEntry{});
        // The group remembers how many fields are open, so closeGroup can drop the ones opened in
        // it.
        state_.fieldCount = qsizetype(fields_.size());
        break;
    case RtfKeyword::FieldInstruction:
        // An instruction outside any field is skipped.
        state_.destination = fields_.empty() ? Destination::Skip : Destination::FieldInstruction;
        break;
    case RtfKeyword::FieldResult:
        if (!fields_.empty()) {
            const QString target = hyperlinkTarget(fields_.back().instruction);
            if (!target.isEmpty())
                state_.character.link = target;
        }
        state_.destination = Destination::Text;
        break;
    case RtfKeyword::ListText:
        // Inside a skipped or other destination, list text stays where it is.
        if (state_.destination == Destination::Text) {
            state_.destination = Destination::ListText;
            listText_.clear();
        }
        break;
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
    // \b and \b1 switch bold on; \b0 switches it off.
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
    case RtfKeyword::FontSize:
        // Sizes are half points: a missing or non-positive size falls back to 24, and the upper
        // limit of 3276 is 1638 pt.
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

void RtfParser::handleParagraphProperty(RtfKeyword keyword, bool hasParameter, int parameter) {
    ParagraphProperties& p = state_.paragraph;
    // Twips to pixels: \li720 gives a left margin of 48 pixels.
    const double pixels = parameter / kTwipsPerPixel;
    switch (keyword) {
    case RtfKeyword::ParagraphDefault:
        // \pard also clears the tab stops and the table flag.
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
        // A tab stop takes the type set just before it, which then resets to left; decimal tabs
        // align on the locale's decimal point. At most 64 stops per paragraph are kept.
        if (p.tabs.size() < 64)
            p.tabs.append(QTextOption::Tab(pixels, p.nextTabType,
                                           p.nextTabType == QTextOption::DelimiterTab
                                               ? QLocale().decimalPoint().front()
                                               : QChar()));
        p.nextTabType = QTextOption::LeftTab;
        break;
    case RtfKeyword::OutlineLevel:
        // Outline levels 0 to 8 become heading levels 1 to 9.
        if (parameter >= 0 && parameter < 9)
            p.format.setHeadingLevel(parameter + 1);
        break;
    case RtfKeyword::RowDefault:
        cellEdges_.clear();
        // The edge list is shared across groups and sent to the writer after each change.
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

void RtfParser::handleTextFlow(RtfKeyword keyword, std::string_view word) {
    switch (keyword) {
    case RtfKeyword::Par:
        // Paragraph, cell and row ends only count in document text, not in tables or skipped
        // groups.
        if (state_.destination == Destination::Text)
            writer_.endParagraph(paragraphFormat(), state_.paragraph.inTableCell());
        break;
    case RtfKeyword::Line:
    case RtfKeyword::NestedRow:
        emitText(QString(QChar::LineSeparator));
        break;
    case RtfKeyword::Tab:
    case RtfKeyword::NestedCell:
        emitText(QStringLiteral("\t"));
        break;
    case RtfKeyword::Cell:
        if (state_.destination == Destination::Text)
            writer_.endCell(paragraphFormat());
        break;
    case RtfKeyword::Row:
        if (state_.destination == Destination::Text)
            writer_.endRow();
        break;
    case RtfKeyword::Character:
        // Named characters such as quotes and dashes come from rtfCharacterOf.
        emitText(QString(rtfCharacterOf(word)));
        break;
    default:
        break;
    }
}

void RtfParser::flushBytes() {
    if (pendingBytes_.isEmpty())
        return;
    const QByteArray bytes = std::exchange(pendingBytes_, QByteArray());
    const int codePage = currentCodePage();
    // All buffered bytes are decoded with the code page of the current font.
    if (codePage != kSymbolCodePage) {
        emitText(decodeCodePage(bytes, codePage));
        return;
    }
    const QString fontName = currentFontName();
    QString text;
    // A symbol font maps each byte on its own through the font's name.
    for (const char byte : bytes)
        text += symbolFontCharacter(fontName, static_cast<uchar>(byte));
    emitText(text);
}

// \uN is a signed 16-bit value; characters beyond the first plane come as
// two of them, a surrogate pair.
void RtfParser::emitUnicode(int value) {
    // Values outside the 16-bit range in either sign become a replacement character.
    if (value < -32768 || value > 65535) {
        emitText(QString(QChar::ReplacementCharacter));
        return;
    }
    const auto unit = static_cast<char16_t>(value < 0 ? value + 65536 : value);
    if (QChar::isHighSurrogate(unit)) {
        // Any high surrogate already waiting is first emitted as a replacement character.
        emitText(QString()); // a high surrogate already waiting stands alone
        highSurrogate_ = unit;
        return;
    }
    if (QChar::isLowSurrogate(unit)) {
        if (highSurrogate_ == 0) {
            emitText(QString(QChar::ReplacementCharacter));
            return;
        }
        const QChar pair[2] = {QChar(std::exchange(highSurrogate_, char16_t(0))), QChar(unit)};
        // The completed pair bypasses emitText, which would drop the waiting half.
        routeText(QString(pair, 2));
        return;
    }
    QChar character(unit);
    // Symbol fonts are often written as private-use characters from 0xF000; 0xF0B7 is mapped like
    // the byte 0xB7.
    if (unit >= 0xF000 && unit <= 0xF0FF && currentCodePage() == kSymbolCodePage)
        character = symbolFontCharacter(currentFontName(), static_cast<uchar>(unit & 0xFF));
    emitText(QString(character));
}

void RtfParser::emitText(const QString& text) {
    // Text that is not a low surrogate leaves a waiting high surrogate unpaired.
    if (highSurrogate_ != 0) {
        highSurrogate_ = 0;
        routeText(QString(QChar::ReplacementCharacter));
    }
    routeText(text);
}

void RtfParser::routeText(const QString& text) {
    switch (state_.destination) {
    case Destination::Text:
        // Hidden text is dropped in document text and list labels.
        if (!state_.character.hidden)
            writer_.appendText(text, characterFormat(state_.character),
                               state_.paragraph.inTableCell());
        break;
    case Destination::ListText:
        if (!state_.character.hidden)
            listText_ += text;
        break;
    case Destination::FieldInstruction:
        if (!fields_.empty())
            fields_.back().instruction += text;
        break;
    case Destination::FontTable:
        // A semicolon ends a font entry; every other character adds to its name.
        for (const QChar c : text) {
            if (c == u';')
                finishFontEntry();
            else
                fontName_ += c;
        }
        break;
    case Destination::ColorTable:
        // Only the semicolons matter here; the components arrive as control words.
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
    const QString text = std::exchange(listText_, QString());
    // Labels are only written when the enclosing group is document text.
    if (text.trimmed().isEmpty() || state_.destination != Destination::Text)
        return;
    writer_.appendText(text, characterFormat(listGroup.character), state_.paragraph.inTableCell());
}

void RtfParser::finishFontEntry() {
    if (fontEntry_ >= 0) {
        QString name = fontName_.trimmed();
        // The first name given for an entry wins; later text for it is ignored.
        if (!name.isEmpty() && fonts_[fontEntry_].name.isEmpty())
            fonts_[fontEntry_].name = name;
        // Family names feed the character formats, so the cached one may be out of date.
        cacheValid_ = false;
    }
    fontName_.clear();
}

void RtfParser::finishColor() {
    // An entry without components is the automatic colour.
    colors_.append(colorGiven_ ? QColor(red_, green_, blue_) : QColor());
    red_ = green_ = blue_ = 0;
    colorGiven_ = false;
    cacheValid_ = false;
}

int RtfParser::currentCodePage() const {
    // The code page comes from the current font's entry if it has a non-zero one, otherwise from
    // the document.
    const auto it = fonts_.constFind(state_.character.font);
    if (it != fonts_.constEnd() && it->codePage != 0)
        return it->codePage;
    return codePage_;
}

QString RtfParser::currentFontName() const {
    return fonts_.value(state_.character.font).name;
}

CharacterProperties RtfParser::plainCharacter() const {
    CharacterProperties plain;
    plain.font = defaultFont_;
    plain.link = state_.character.link; // a field's link outlives \plain inside it
    return plain;
}

QTextCharFormat RtfParser::characterFormat(const CharacterProperties& c) {
    // A cache of one format, which serves runs of text with unchanged properties; font and colour
    // table changes clear it.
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
    if (c.vertical != QTextCharFormat::AlignNormal)
        format.setVerticalAlignment(c.vertical);
    // Half points to points: 24 gives 12 pt.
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

QTextBlockFormat RtfParser::paragraphFormat() const {
    const ParagraphProperties& p = state_.paragraph;
    QTextBlockFormat format = p.format;
    QList<QTextOption::Tab> tabs = p.tabs;
    // For \li720\fi-360 the left margin is 48, the indent -24 and the first line starts at 24
    // pixels.
    const double firstLineStart = qMax(0.0, format.leftMargin() + format.textIndent());
    // A hanging indent acts as a tab stop, so "bullet, tab, text" lines up
    // with the lines that wrap below it.
    if (format.textIndent() < 0 && format.leftMargin() > 0) {
        const bool covered = std::any_of(tabs.cbegin(), tabs.cend(), [&](const auto& tab) {
            return tab.position > firstLineStart && tab.position <= format.leftMargin();
        });
        // In that example no stop lies between 24 and 48, so one is added at 48.
        if (!covered)
            tabs.append(QTextOption::Tab(format.leftMargin(), QTextOption::LeftTab));
    }
    // RTF measures tab stops from the page margin, the layout from the start
    // of the first line.
    QList<QTextOption::Tab> lineTabs;
    for (QTextOption::Tab tab : tabs) {
        // The stop at 48 becomes 24; stops at or before the first line start are dropped.
        tab.position -= firstLineStart;
        if (tab.position > 0)
            lineTabs.append(tab);
    }
    if (!lineTabs.isEmpty()) {
        std::sort(lineTabs.begin(), lineTabs.end(),
                  [](const auto& a, const auto& b) { return a.position < b.position; });
        format.setTabPositions(lineTabs);
    }
    // \sl360\slmult1 gives 150 percent line height, \sl360 alone at least 24 pixels, and \sl-360
    // exactly 24 pixels.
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

QByteArray withoutByteOrderMark(const QByteArray& data) {
    return data.startsWith("\xEF\xBB\xBF") ? data.mid(3) : data;
}

bool hasRtfHeader(const QByteArray& data) {
    // Leading whitespace before the header is allowed.
    return data.trimmed().startsWith("{\\rtf");
}

QString plainText(const QByteArray& data) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(data);
    // Bytes that are not valid UTF-8 are read as code page 1252.
    return utf8.hasError() ? decodeCodePage(data, 1252) : text;
}

} // namespace

bool loadRtf(QTextDocument& document, const QByteArray& rtf, QString* error) {
    const QByteArray data = withoutByteOrderMark(rtf);
    const bool undo = document.isUndoRedoEnabled();
    // Loading is kept out of the undo history; the earlier setting comes back afterwards.
    document.setUndoRedoEnabled(false);
    document.clear();
    // Text without an RTF header always counts as complete.
    bool complete = true;
    if (hasRtfHeader(data)) {
        RtfParser parser(data, document);
        complete = parser.run();
    } else {
        document.setPlainText(plainText(data));
    }
    document.setUndoRedoEnabled(undo);
    // The message says the RTF text was incomplete or damaged and that what could be read is
    // shown; it is empty on success.
    if (error)
        *error = complete ? QString()
                          : QStringLiteral("Der RTF-Text ist unvollständig oder beschädigt; "
                                           "angezeigt wird, was lesbar war.");
    return complete;
}

bool loadRtfFile(QTextDocument& document, const QString& path, QString* error) {
    const QString shownPath = QDir::toNativeSeparators(path);
    // Missing files, directories, files that cannot be opened and read errors clear the document
    // and return false.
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
    // Once the bytes are read, the result is true even if the RTF was incomplete; loadRtf's result
    // is not passed on.
    loadRtf(document, data);
    if (error)
        error->clear();
    return true;
}

QString rtfToHtml(const QByteArray& rtf) {
    // A damaged text still yields the HTML of whatever part could be read.
    QTextDocument document;
    loadRtf(document, rtf);
    return document.toHtml();
}

} // namespace qv
