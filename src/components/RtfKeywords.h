#pragma once

#include <QChar>

#include <optional>
#include <string_view>

namespace qv {

// The RTF control words that the reader acts on. Several words may share one
// keyword (\par, \sect and \page all end a paragraph).
enum class RtfKeyword {
    // document
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCodePage,
    DefaultFont,
    DefaultTab,
    // destinations
    FontTable,
    ColorTable,
    SkippedDestination,
    Field,
    FieldInstruction,
    FieldResult,
    ListText,
    UnicodeAlternative,
    UnicodeDestination,
    // font and colour tables
    FontCharset,
    FontCodePage,
    Red,
    Green,
    Blue,
    // text flow
    Par,
    Line,
    Tab,
    Cell,
    Row,
    NestedCell,
    NestedRow,
    Unicode,
    UnicodeSkip,
    Binary,
    Character, // a word that stands for one character, see rtfCharacterOf()
    // paragraph
    ParagraphDefault,
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    LineSpacing,
    LineSpacingMultiple,
    InTable,
    TableLevel,
    TabPosition,
    BarTabPosition,
    TabRight,
    TabCenter,
    TabDecimal,
    OutlineLevel,
    // table rows
    RowDefault,
    CellEdge,
    // character
    Plain,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    FontSize,
    Font,
    ForeColor,
    BackColor,
    Superscript,
    Subscript,
    NoSuperSub,
    Caps,
    SmallCaps,
    Hidden,
    Deleted,
    Raise, // \up: raised by half points
    Lower, // \dn: lowered by half points
    FootnoteMark,
    // list definitions (\listtable, \listoverridetable) and numbered paragraphs
    ListTable,
    ListOverrideTable,
    LevelText,
    ListStart,
    ListLevel,
    ListId,
    LevelNumberFormat,
    LevelStartAt,
    LevelFollow,
    ListOverride,
    ListNumber,     // \ls
    ListLevelIndex, // \ilvl
    // old-style paragraph numbering (\pn)
    ParagraphNumbering,
    NumberingTextAfter,
    NumberingTextBefore,
    NumberingDecimal,
    NumberingUpperRoman,
    NumberingLowerRoman,
    NumberingUpperLetter,
    NumberingLowerLetter,
    NumberingBullet,
    NumberingContinue,
    NumberingStart,
    // text boxes of shapes
    ShapeInstruction,
    ShapeText,
};

// The keyword of a control word, or nothing for a word the reader ignores.
std::optional<RtfKeyword> findRtfKeyword(std::string_view word);

// The character that a word of the kind RtfKeyword::Character stands for.
QChar rtfCharacterOf(std::string_view word);

// Whether the keyword starts a destination, so that \* before it keeps its
// group instead of skipping it.
bool isRtfDestination(RtfKeyword keyword);

} // namespace qv
