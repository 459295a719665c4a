/*
 * Maps RTF control words to the RtfKeyword values the reader acts on. findRtfKeyword looks each
 * word up in one map that is built on first use; words the map lacks are ignored. Several
 * spellings share one keyword: every underline style folds into Underline, a long list of
 * destinations into SkippedDestination, and words that stand for one character into Character,
 * whose actual character rtfCharacterOf then supplies. isRtfDestination tells which keywords open
 * a destination, which governs how \* before them is treated.
 */
#include "components/RtfKeywords.h"

#include <unordered_map>

namespace qv {

namespace {

using KeywordTable = std::unordered_map<std::string_view, RtfKeyword>;

// The function-local static is built once, on the first call, and that initialisation is
// thread-safe. The map keys are string_views, so every key must point at storage that outlives the
// table. Here they are all string literals, including the const char* words that the loops below
// convert.
const KeywordTable& keywordTable() {
    // An immediately invoked lambda fills the map, so the loops below can add entries before the
    // map becomes const.
    static const KeywordTable table = [] {
        // Lookups are exact and case-sensitive: "mmathPr" must keep its capital P. In the brace
        // list, a key given twice keeps its first value. emplace in the loops below also leaves an
        // existing entry untouched, so a word that is already listed here keeps its keyword even
        // if it is added again in a loop.
        KeywordTable t{
            {"ansi", RtfKeyword::Ansi},
            {"mac", RtfKeyword::Mac},
            {"pc", RtfKeyword::Pc},
            {"pca", RtfKeyword::Pca},
            {"ansicpg", RtfKeyword::AnsiCodePage},
            {"deff", RtfKeyword::DefaultFont},
            {"deftab", RtfKeyword::DefaultTab},
            {"fonttbl", RtfKeyword::FontTable},
            {"colortbl", RtfKeyword::ColorTable},
            {"field", RtfKeyword::Field},
            {"fldinst", RtfKeyword::FieldInstruction},
            {"fldrslt", RtfKeyword::FieldResult},
            {"listtext", RtfKeyword::ListText},
            {"pntext", RtfKeyword::ListText},
            {"upr", RtfKeyword::UnicodeAlternative},
            {"ud", RtfKeyword::UnicodeDestination},
            {"fcharset", RtfKeyword::FontCharset},
            {"cpg", RtfKeyword::FontCodePage},
            {"red", RtfKeyword::Red},
            {"green", RtfKeyword::Green},
            {"blue", RtfKeyword::Blue},
            {"par", RtfKeyword::Par},
            {"sect", RtfKeyword::Par},
            {"page", RtfKeyword::Par},
            {"line", RtfKeyword::Line},
            {"tab", RtfKeyword::Tab},
            {"cell", RtfKeyword::Cell},
            {"row", RtfKeyword::Row},
            {"nestcell", RtfKeyword::NestedCell},
            {"nestrow", RtfKeyword::NestedRow},
            {"u", RtfKeyword::Unicode},
            {"uc", RtfKeyword::UnicodeSkip},
            {"bin", RtfKeyword::Binary},
            {"pard", RtfKeyword::ParagraphDefault},
            {"ql", RtfKeyword::AlignLeft},
            {"qc", RtfKeyword::AlignCenter},
            {"qr", RtfKeyword::AlignRight},
            {"qj", RtfKeyword::AlignJustify},
            {"qd", RtfKeyword::AlignJustify},
            {"li", RtfKeyword::LeftIndent},
            {"ri", RtfKeyword::RightIndent},
            {"fi", RtfKeyword::FirstIndent},
            {"sb", RtfKeyword::SpaceBefore},
            {"sa", RtfKeyword::SpaceAfter},
            {"sl", RtfKeyword::LineSpacing},
            {"slmult", RtfKeyword::LineSpacingMultiple},
            {"intbl", RtfKeyword::InTable},
            {"itap", RtfKeyword::TableLevel},
            {"tx", RtfKeyword::TabPosition},
            {"tb", RtfKeyword::BarTabPosition},
            {"tqr", RtfKeyword::TabRight},
            {"tqc", RtfKeyword::TabCenter},
            {"tqdec", RtfKeyword::TabDecimal},
            {"outlinelevel", RtfKeyword::OutlineLevel},
            {"trowd", RtfKeyword::RowDefault},
            {"cellx", RtfKeyword::CellEdge},
            {"plain", RtfKeyword::Plain},
            {"b", RtfKeyword::Bold},
            {"i", RtfKeyword::Italic},
            {"ulnone", RtfKeyword::UnderlineNone},
            {"strike", RtfKeyword::Strike},
            {"striked", RtfKeyword::Strike},
            {"fs", RtfKeyword::FontSize},
            {"f", RtfKeyword::Font},
            {"cf", RtfKeyword::ForeColor},
            {"cb", RtfKeyword::BackColor},
            {"highlight", RtfKeyword::BackColor},
            {"chcbpat", RtfKeyword::BackColor},
            {"super", RtfKeyword::Superscript},
            {"sub", RtfKeyword::Subscript},
            {"nosupersub", RtfKeyword::NoSuperSub},
            {"caps", RtfKeyword::Caps},
            {"scaps", RtfKeyword::SmallCaps},
            {"v", RtfKeyword::Hidden},
            {"deleted", RtfKeyword::Deleted},
            {"up", RtfKeyword::Raise},
            {"dn", RtfKeyword::Lower},
            {"chftn", RtfKeyword::FootnoteMark},
            {"listtable", RtfKeyword::ListTable},
            {"listoverridetable", RtfKeyword::ListOverrideTable},
            {"leveltext", RtfKeyword::LevelText},
            {"list", RtfKeyword::ListStart},
            {"listlevel", RtfKeyword::ListLevel},
            {"listid", RtfKeyword::ListId},
            {"levelnfc", RtfKeyword::LevelNumberFormat},
            {"levelnfcn", RtfKeyword::LevelNumberFormat},
            {"levelstartat", RtfKeyword::LevelStartAt},
            {"levelfollow", RtfKeyword::LevelFollow},
            {"listoverride", RtfKeyword::ListOverride},
            {"ls", RtfKeyword::ListNumber},
            {"ilvl", RtfKeyword::ListLevelIndex},
            {"pn", RtfKeyword::ParagraphNumbering},
            {"pntxta", RtfKeyword::NumberingTextAfter},
            {"pntxtb", RtfKeyword::NumberingTextBefore},
            {"pndec", RtfKeyword::NumberingDecimal},
            {"pnucrm", RtfKeyword::NumberingUpperRoman},
            {"pnlcrm", RtfKeyword::NumberingLowerRoman},
            {"pnucltr", RtfKeyword::NumberingUpperLetter},
            {"pnlcltr", RtfKeyword::NumberingLowerLetter},
            {"pnlvlblt", RtfKeyword::NumberingBullet},
            {"pnlvlcont", RtfKeyword::NumberingContinue},
            {"pnstart", RtfKeyword::NumberingStart},
            {"shpinst", RtfKeyword::ShapeInstruction},
            {"shptxt", RtfKeyword::ShapeText},
        };
        // Every underline style reads as a plain underline.
        for (const char* word : {"ul", "uld", "uldb", "ulw", "ulth", "uldash", "uldashd",
                                 "uldashdd", "ulwave", "ulhwave", "ululdbwave", "ulldash", "ulthd",
                                 "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash"})
            t.emplace(word, RtfKeyword::Underline);
        // Destinations whose text is not part of the visible document.
        for (const char* word : {"stylesheet",   "info",         "pict",
                                 "header",       "headerl",      "headerr",
                                 "headerf",      "footer",       "footerl",
                                 "footerr",      "footerf",      "footnote",
                                 "annotation",   "atnid",        "atnauthor",
                                 "revtbl",       "rsidtbl",      "filetbl",
                                 "pgdsctbl",     "themedata",    "colorschememapping",
                                 "datastore",    "latentstyles", "xmlnstbl",
                                 "generator",    "object",       "objdata",
                                 "objclass",     "nonshppict",   "shprslt",
                                 "levelnumbers", "listname",     "nonesttables",
                                 "xe",           "tc",           "txe",
                                 "rxe",          "template",     "userprops",
                                 "do",           "docvar",       "ftnsep",
                                 "ftnsepc",      "ftncn",        "aftnsep",
                                 "aftnsepc",     "aftncn",       "bkmkstart",
                                 "bkmkend",      "mmathPr",      "nesttableprops",
                                 "listpicture",  "passwordhash", "formfield",
                                 "fchars",       "lchars",       "pgptbl",
                                 "protusertbl"})
            t.emplace(word, RtfKeyword::SkippedDestination);
        // These sixteen words each have an entry in rtfCharacterOf's map. A word added here
        // without an entry there would yield a null QChar.
        for (const char* word :
             {"emdash", "endash", "bullet", "lquote", "rquote", "ldblquote", "rdblquote", "emspace",
              "enspace", "qmspace", "zwj", "zwnj", "ltrmark", "rtlmark", "zwbo", "zwnbo"})
            t.emplace(word, RtfKeyword::Character);
        // The filled map is returned from the lambda and becomes the const static table.
        return t;
    }();
    // The reference stays valid for the rest of the program, because the table is a static.
    return table;
}

} // namespace

// Keys contain no backslash and no digits, so the caller must pass the bare word without its
// numeric parameter. For example, "fs" finds FontSize, while "fs24" finds nothing.
std::optional<RtfKeyword> findRtfKeyword(std::string_view word) {
    const auto& table = keywordTable();
    const auto found = table.find(word);
    // An unknown word yields nothing rather than an error, so a document full of unknown words
    // still reads.
    if (found == table.end())
        return std::nullopt;
    return found->second;
}

// Looks the word up in its own static map, which is separate from the keyword table. "emdash"
// gives U+2014, and a word that is not in the map gives a null QChar.
QChar rtfCharacterOf(std::string_view word) {
    static const std::unordered_map<std::string_view, char16_t> characters{
        {"emdash", 0x2014},  {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018},
        {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
        {"enspace", 0x2002}, {"qmspace", 0x2005},   {"zwj", 0x200D},       {"zwnj", 0x200C},
        {"ltrmark", 0x200E}, {"rtlmark", 0x200F},   {"zwbo", 0x200B},      {"zwnbo", 0xFEFF},
    };
    const auto it = characters.find(word);
    // QChar() is U+0000. A caller can test it with isNull() before inserting it into the text.
    return it == characters.end() ? QChar() : QChar(it->second);
}

// Seventeen keywords count as destinations. Per the header's contract, a new keyword that opens a
// destination must be added here too. Otherwise a \* before it would skip its group instead of
// keeping it.
bool isRtfDestination(RtfKeyword keyword) {
    switch (keyword) {
    case RtfKeyword::FontTable:
    case RtfKeyword::ColorTable:
    case RtfKeyword::SkippedDestination:
    case RtfKeyword::Field:
    case RtfKeyword::FieldInstruction:
    case RtfKeyword::FieldResult:
    case RtfKeyword::ListText:
    case RtfKeyword::UnicodeAlternative:
    case RtfKeyword::UnicodeDestination:
    case RtfKeyword::ListTable:
    case RtfKeyword::ListOverrideTable:
    case RtfKeyword::LevelText:
    case RtfKeyword::ParagraphNumbering:
    case RtfKeyword::NumberingTextAfter:
    case RtfKeyword::NumberingTextBefore:
    case RtfKeyword::ShapeInstruction:
    case RtfKeyword::ShapeText:
        return true;
    // Every other keyword returns false, including ListStart, ListLevel and ListOverride, which
    // act inside the list tables rather than opening destinations of their own.
    default:
        return false;
    }
}

} // namespace qv
