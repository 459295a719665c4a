/*
 * Translates a query written in a local SQL dialect into SQLite SQL, and turns SQLite's English
 * error messages into German text with a position in the user's original query. A Tokenizer splits
 * the text into tokens that keep their offsets. A Translator then rewrites those tokens in a fixed
 * order of passes: it keeps one SELECT, folds ".db" qualifiers, notes WITH tables, maps each table
 * file to an attached schema, adds German collation to ORDER BY terms and rewrites German dates
 * and decimals compared with fields. buildOutput rebuilds the SQL from the token replacements and
 * the untouched gaps between tokens. It also records a position map, which TranslatedSql uses to
 * map SQLite's error offsets back to the original text. Every refusal is thrown as an EngineError
 * carrying a German message.
 */
#include "store/LocalSql.h"

#include "store/EngineError.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cctype>
#include <vector>

namespace qv {

namespace {

// attach() refuses a query whose table references name an eleventh distinct table file; the ten
// allowed files get the schemas t0 to t9.
constexpr int kMaxAttachments = 10;

// ---------------------------------------------------------------------------
// Tokens of the local dialect. Blanks and comments are not tokens: the
// translation copies them unchanged from the gaps between tokens.

enum class TokenKind {
    Word,             // keyword or bare name
    QuotedIdentifier, // [Art der Reparatur] or `Name`
    DoubleQuoted,     // "..." : a string, or a field name right after "name."
    SingleQuoted,     // '...' : a string
    Number,
    Parameter, // ?, :name, @name, $name
    Symbol,    // operators and punctuation
};

// StringLiteral and FieldName are assigned by resolveTablesAndOrder; Dropped marks tokens after
// the first of a table reference, whose output is emptied because the first token's replacement
// already names the whole table.
enum class Role { Plain, StringLiteral, FieldName, Dropped };

// start and length index into the original text and decide which gaps buildOutput copies. When
// rewritten is set, translatedText emits replacement instead of the token. prefix and suffix wrap
// the output, which is how ORDER BY terms get parentheses and a collation.
struct Token {
    TokenKind kind = TokenKind::Symbol;
    int start = 0;
    int length = 0;
    QString text;  // as written
    QString value; // quoted tokens: the content without quotes, unescaped
    Role role = Role::Plain;
    bool rewritten = false;
    QString replacement;
    QString prefix;
    QString suffix;

    int end() const { return start + length; }
    bool isSymbol(QLatin1StringView s) const { return kind == TokenKind::Symbol && text == s; }
    bool isWord(QLatin1StringView w) const {
        return kind == TokenKind::Word && text.compare(w, Qt::CaseInsensitive) == 0;
    }
};

// Doubles each single quote and wraps the value in single quotes, so O'Brien becomes 'O''Brien'.
QString sqlString(const QString& value) {
    QString escaped = value;
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// Doubles each double quote and wraps the name in double quotes, so a"b becomes "a""b", which
// SQLite reads as an identifier.
QString sqlIdentifier(const QString& name) {
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Any UTF-16 code unit at or above 0x80 starts a word, so names with umlauts or other non-ASCII
// letters tokenize as single words.
bool isWordStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_') || c.unicode() >= 0x80;
}
// Digits and '$' may continue a word but not start one; a leading '$' is read as a parameter
// instead.
bool isWordChar(QChar c) {
    return isWordStart(c) || c.isDigit() || c == QLatin1Char('$');
}
// Only ASCII digits start a number; digits of other scripts fall through to the word or symbol
// branches.
bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Holds a reference to the text, which must outlive it. run walks the text once and emits tokens
// in order with their offsets. Blanks and comments produce no token.
class Tokenizer {
public:
    explicit Tokenizer(const QString& text) : m_text(text) {}

    std::vector<Token> run() {
        std::vector<Token> tokens;
        const int n = int(m_text.size());
        int i = 0;
        while (i < n) {
            const QChar c = m_text[i];
            if (c.isSpace()) {
                ++i;
            } else if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
                // The line break is not consumed here; the next iteration skips it as a blank.
                while (i < n && m_text[i] != QLatin1Char('\n') && m_text[i] != QLatin1Char('\r'))
                    ++i;
            } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
                const int close = int(m_text.indexOf(QLatin1String("*/"), i + 2));
                i = close < 0 ? n : close + 2;
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`')) {
                tokens.push_back(quoted(i, c));
                i = tokens.back().end();
            } else if (c == QLatin1Char('[')) {
                tokens.push_back(bracketed(i));
                i = tokens.back().end();
            } else if (isAsciiDigit(c) || (c == QLatin1Char('.') && isAsciiDigit(at(i + 1)))) {
                // A dot starts a number only when a digit follows (".5"); otherwise it becomes a
                // one-character symbol, as in "Master.Feld".
                tokens.push_back(number(i));
                i = tokens.back().end();
            } else if (isWordStart(c)) {
                int j = i + 1;
                while (j < n && isWordChar(m_text[j]))
                    ++j;
                tokens.push_back(make(TokenKind::Word, i, j));
                i = j;
            } else if (c == QLatin1Char('?') || c == QLatin1Char(':') || c == QLatin1Char('@') ||
                       c == QLatin1Char('$')) {
                // The prefix plus any word characters form the parameter, so "?" alone has length
                // one and ":name" takes the whole name; a ':' followed by no word character is
                // still a one-character parameter token.
                int j = i + 1;
                while (j < n && isWordChar(m_text[j]))
                    ++j;
                tokens.push_back(make(TokenKind::Parameter, i, j));
                i = j;
            } else {
                // Two-character operators are taken whole only when listed here: "<=" is one
                // token, "=<" is two.
                static const QStringList pairs = {"<=", ">=", "<>", "!=", "==", "||", "<<", ">>"};
                const QString two = m_text.mid(i, 2);
                const int len = pairs.contains(two) ? 2 : 1;
                tokens.push_back(make(TokenKind::Symbol, i, i + len));
                i += len;
            }
        }
        return tokens;
    }

private:
    // Returns a null QChar past the end, so the callers can look ahead without a bounds check.
    QChar at(int i) const { return i < m_text.size() ? m_text[i] : QChar(); }

    // value starts as the raw text; quoted and bracketed tokens overwrite it with their unquoted
    // content.
    Token make(TokenKind kind, int start, int end) const {
        Token t;
        t.kind = kind;
        t.start = start;
        t.length = end - start;
        t.text = m_text.mid(start, end - start);
        t.value = t.text;
        return t;
    }

    // Reads up to the matching quote; a doubled quote inside counts as one character, so 'it''s'
    // has the value it's while text keeps all seven characters. Backtick tokens become
    // QuotedIdentifier, and reaching the end of the text throws.
    Token quoted(int start, QChar quote) const {
        QString value;
        int i = start + 1;
        const int n = int(m_text.size());
        for (;;) {
            if (i >= n)
                throw EngineError(unterminatedString(start, quote));
            if (m_text[i] == quote) {
                if (at(i + 1) == quote) { // a doubled quote stands for one
                    value += quote;
                    i += 2;
                    continue;
                }
                break;
            }
            value += m_text[i++];
        }
        const TokenKind kind = quote == QLatin1Char('"')    ? TokenKind::DoubleQuoted
                               : quote == QLatin1Char('\'') ? TokenKind::SingleQuoted
                                                            : TokenKind::QuotedIdentifier;
        Token t = make(kind, start, i + 1);
        t.value = value;
        return t;
    }

    // Brackets allow no escape: the first ']' ends the name, and value is everything between the
    // brackets.
    Token bracketed(int start) const {
        const int close = int(m_text.indexOf(QLatin1Char(']'), start + 1));
        if (close < 0) {
            throw EngineError(
                QStringLiteral("Der Feldname in eckigen Klammern, der in %1 beginnt, ist nicht "
                               "abgeschlossen: die schließende Klammer „]“ fehlt.")
                    .arg(describePosition(m_text, start)));
        }
        Token t = make(TokenKind::QuotedIdentifier, start, close + 1);
        t.value = m_text.mid(start + 1, close - start - 1);
        return t;
    }

    // Reads "0x" followed by hex digits, or digits with an optional fraction and exponent, so
    // "1.5e-3" is one token.
    Token number(int start) const {
        const int n = int(m_text.size());
        int i = start;
        if (m_text[i] == QLatin1Char('0') &&
            (at(i + 1) == QLatin1Char('x') || at(i + 1) == QLatin1Char('X'))) {
            i += 2;
            while (i < n && isxdigit(m_text[i].toLatin1()))
                ++i;
            return make(TokenKind::Number, start, i);
        }
        while (i < n && isAsciiDigit(m_text[i]))
            ++i;
        if (at(i) == QLatin1Char('.')) {
            ++i;
            while (i < n && isAsciiDigit(m_text[i]))
                ++i;
        }
        // The exponent is taken only when a digit follows the optional sign: "1e" yields the
        // number "1" and then the word "e".
        if ((at(i) == QLatin1Char('e') || at(i) == QLatin1Char('E'))) {
            int j = i + 1;
            if (at(j) == QLatin1Char('+') || at(j) == QLatin1Char('-'))
                ++j;
            if (isAsciiDigit(at(j))) {
                while (j < n && isAsciiDigit(m_text[j]))
                    ++j;
                i = j;
            }
        }
        return make(TokenKind::Number, start, i);
    }

    // A backtick opens a field name, so its message speaks of a field; single and double quotes
    // get the string message, naming the missing quote character.
    QString unterminatedString(int start, QChar quote) const {
        if (quote == QLatin1Char('`')) {
            return QStringLiteral("Der Feldname, der in %1 beginnt, ist nicht abgeschlossen: das "
                                  "schließende Zeichen „`“ fehlt.")
                .arg(describePosition(m_text, start));
        }
        return QStringLiteral("Die Zeichenkette, die in %1 beginnt, ist nicht abgeschlossen: das "
                              "schließende Anführungszeichen (%2) fehlt.")
            .arg(describePosition(m_text, start), QString(quote));
    }

    // A reference, not a copy: the tokens' start offsets refer to this same text.
    const QString& m_text;
};

// Words after which a name in FROM position is not a table alias.
bool isClauseWord(const Token& t) {
    // Compared after toUpper, so a match ignores case. Besides ending a table alias, these words
    // are never taken as column or function names.
    static const QSet<QString> words = {
        "WHERE",  "GROUP",   "ORDER",   "HAVING",    "LIMIT",    "UNION", "INTERSECT",
        "EXCEPT", "JOIN",    "INNER",   "LEFT",      "RIGHT",    "FULL",  "OUTER",
        "CROSS",  "NATURAL", "ON",      "USING",     "WINDOW",   "AS",    "SELECT",
        "FROM",   "VALUES",  "INDEXED", "NOT",       "AND",      "OR",    "OFFSET",
        "BY",     "ASC",     "DESC",    "SET",       "INSERT",   "WITH",  "BETWEEN",
        "IN",     "IS",      "LIKE",    "RETURNING", "DISTINCT", "ALL"};
    return t.kind == TokenKind::Word && words.contains(t.text.toUpper());
}

bool isComparison(const Token& t) {
    static const QSet<QString> ops = {"=", "==", "<>", "!=", "<", ">", "<=", ">="};
    return t.kind == TokenKind::Symbol && ops.contains(t.text);
}

// Operators that bind tighter than a comparison: a literal next to one of
// them is part of a larger operand, not the operand itself.
bool isTightOperator(const Token& t) {
    // "." and "(" count as tight too, so a literal right next to a qualifier or an opening
    // parenthesis is not a standalone operand; boundaryBefore treats a "(" in front of an operand
    // separately.
    static const QSet<QString> ops = {"||", "*", "/", "%", "+", "-", "&", "|", "<<", ">>", "~"};
    if (t.kind == TokenKind::Symbol)
        return ops.contains(t.text) || t.text == QLatin1String(".") || t.text == QLatin1String("(");
    return t.isWord(QLatin1StringView("COLLATE")) || t.isWord(QLatin1StringView("ESCAPE"));
}

bool isNameToken(const Token& t) {
    return t.kind == TokenKind::Word || t.kind == TokenKind::QuotedIdentifier;
}

// Lets through "DD.MM.YYYY" with the blanks a masked edit leaves in place of
// a missing leading digit (" 1. 3.1999"), and ISO "YYYY-MM-DD".
std::optional<QString> isoFromDateLiteral(const QString& text) {
    if (auto german = isoFromGermanDate(text))
        return german;
    static const QRegularExpression iso(QStringLiteral("^\\s*(\\d{4})-(\\d{2})-(\\d{2})\\s*$"));
    const auto m = iso.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d.toString(Qt::ISODate);
}

// first and last delimit the tokens of "name" or "qualifier.name"; qualifier stays empty when the
// name is unqualified, and first = -1 means no column.
struct ColumnRef {
    int first = -1; // token range [first, last]
    int last = -1;
    QString qualifier;
    QString name;
    bool valid() const { return first >= 0; }
};

// Owns the token list and mutates it pass by pass. Each pass relies on what the earlier ones set:
// token roles, the table list, the CTE names and the alias kinds.
class Translator {
public:
    // Tokenizing happens here, so an unterminated string or bracket already throws from the
    // constructor.
    Translator(const QString& text, const SqlCatalog& catalog)
        : m_text(text), m_catalog(catalog), m_tokens(Tokenizer(text).run()) {}

    // The order is required. The statement is cut at ';' before any other pass sees tokens. ".db"
    // qualifiers are merged before table names are resolved. CTE names are known before FROM
    // lookups, so they are not searched in the catalog. Resolution sets the roles and fills
    // m_tables that rewriteLiterals needs.
    TranslatedSql run() {
        checkSingleSelect();
        mergeFileQualifiers();
        collectCteNames();
        resolveTablesAndOrder();
        rewriteLiterals();
        return buildOutput();
    }

private:
    int count() const { return int(m_tokens.size()); }
    const Token* tokenAt(int i) const { return i >= 0 && i < count() ? &m_tokens[i] : nullptr; }
    QString where(const Token& t) const { return describePosition(m_text, t.start); }
    QString where(int offset) const { return describePosition(m_text, offset); }

    [[noreturn]] void fail(const QString& message) const { throw EngineError(message); }

    // --- statement kind --------------------------------------------------

    void checkSingleSelect() {
        // Trailing semicolons end the statement; anything after one is a
        // second statement.
        for (int i = 0; i < count(); ++i) {
            // Only the first ';' matters: any token other than another ';' after it fails. So
            // "SELECT 1;;" passes and "SELECT 1; SELECT 2" is refused.
            if (!m_tokens[i].isSymbol(QLatin1StringView(";")))
                continue;
            for (int j = i + 1; j < count(); ++j) {
                if (!m_tokens[j].isSymbol(QLatin1StringView(";"))) {
                    fail(QStringLiteral("Nur eine Anweisung ist erlaubt: nach dem „;“ in %1 folgt "
                                        "eine weitere Anweisung („%2“).")
                             .arg(where(m_tokens[i]), m_tokens[j].text));
                }
            }
            // Dropping the ';' tokens and setting m_textEnd keeps the semicolon and any comment
            // after it out of the output.
            m_textEnd = m_tokens[i].start;
            m_tokens.resize(size_t(i));
            break;
        }
        // Reached also for a text holding only blanks, comments or semicolons.
        if (m_tokens.empty())
            fail(QStringLiteral("Die Abfrage ist leer: es fehlt eine SELECT-Anweisung."));
        const Token& first = m_tokens.front();
        if (first.isWord(QLatin1StringView("SELECT")))
            return;
        if (first.isWord(QLatin1StringView("WITH"))) {
            checkMainStatementOfWith();
            return;
        }
        refuseStatement(first);
    }

    [[noreturn]] void refuseStatement(const Token& t) const {
        fail(QStringLiteral("Nur Abfragen mit SELECT sind erlaubt; „%1“ in %2 wird nicht "
                            "ausgeführt.")
                 .arg(t.text, where(t)));
    }

    // Looks for the first statement keyword outside all parentheses, where the bodies of the WITH
    // tables are hidden. "WITH x AS (SELECT 1) SELECT ..." passes, "WITH x AS (SELECT 1) DELETE
    // ..." is refused at DELETE, and no keyword at all fails at the end of the text.
    void checkMainStatementOfWith() const {
        static const QSet<QString> statements = {"SELECT", "INSERT",  "UPDATE",
                                                 "DELETE", "REPLACE", "VALUES"};
        int depth = 0;
        for (const Token& t : m_tokens) {
            if (t.isSymbol(QLatin1StringView("(")))
                ++depth;
            else if (t.isSymbol(QLatin1StringView(")")))
                --depth;
            else if (depth == 0 && t.kind == TokenKind::Word &&
                     statements.contains(t.text.toUpper())) {
                if (t.isWord(QLatin1StringView("SELECT")))
                    return;
                refuseStatement(t);
            }
        }
        fail(QStringLiteral("Nach WITH fehlt die SELECT-Anweisung (%1).")
                 .arg(where(int(m_text.size()))));
    }

    // --- names ------------------------------------------------------------

    // "Master.db.Kennzeichen" names the field of table Master: the ".db" goes.
    void mergeFileQualifiers() {
        // On "name . db ." the owner token is widened to cover "name.db", with its translated text
        // fixed as its replacement. The "." and "db" tokens are erased, so "Master.db.Kennzeichen"
        // is output as "Master.Kennzeichen". The second dot is kept, which keeps the field
        // qualified.
        for (int i = 0; i + 3 < count(); ++i) {
            if (isNameToken(m_tokens[i]) && m_tokens[i + 1].isSymbol(QLatin1StringView(".")) &&
                m_tokens[i + 2].isWord(QLatin1StringView("db")) &&
                m_tokens[i + 3].isSymbol(QLatin1StringView("."))) {
                Token& owner = m_tokens[i];
                owner.replacement = translatedText(owner);
                owner.rewritten = true;
                owner.length = m_tokens[i + 2].end() - owner.start;
                m_tokens.erase(m_tokens.begin() + i + 1, m_tokens.begin() + i + 3);
            }
        }
    }

    // For each WITH, walks the comma-separated list "name [(columns)] [AS|NOT|MATERIALIZED...]
    // (body)". It stores each name in lower case and pairs a column list with its body. It stops
    // at the first element that does not have this shape.
    void collectCteNames() {
        for (int i = 0; i < count(); ++i) {
            if (!m_tokens[i].isWord(QLatin1StringView("WITH")))
                continue;
            int j = i + 1;
            if (tokenAt(j) && m_tokens[j].isWord(QLatin1StringView("RECURSIVE")))
                ++j;
            while (const Token* name = tokenAt(j)) {
                if (name->kind == TokenKind::Symbol)
                    break;
                m_cteNames.insert(name->value.toLower());
                ++j;
                int columnList = -1;
                if (tokenAt(j) && m_tokens[j].isSymbol(QLatin1StringView("("))) {
                    columnList = j;
                    // matchingParen returns count() for an unclosed list, so j runs past the end
                    // and the loop stops at the next check.
                    j = matchingParen(j) + 1;
                }
                while (tokenAt(j) && m_tokens[j].kind == TokenKind::Word) // AS, NOT, MATERIALIZED
                    ++j;
                if (!tokenAt(j) || !m_tokens[j].isSymbol(QLatin1StringView("(")))
                    break;
                if (columnList >= 0)
                    m_cteColumnLists.append({columnList, j});
                j = matchingParen(j) + 1;
                if (!tokenAt(j) || !m_tokens[j].isSymbol(QLatin1StringView(",")))
                    break;
                ++j;
            }
        }
    }

    // Returns the index of the ")" that closes the "(" at open, or count() when the text never
    // closes it.
    int matchingParen(int open) const {
        int depth = 0;
        for (int i = open; i < count(); ++i) {
            if (m_tokens[i].isSymbol(QLatin1StringView("(")))
                ++depth;
            else if (m_tokens[i].isSymbol(QLatin1StringView(")")) && --depth == 0)
                return i;
        }
        return count();
    }

    // --- FROM, JOIN and ORDER BY -----------------------------------------

    struct Level {
        // The table list of this parenthesis level is open; WHERE, GROUP, ORDER BY and similar
        // words close it.
        bool inFrom = false;
        // The next token must be a table reference. Set after FROM, after a JOIN inside FROM, and
        // after a comma inside FROM.
        bool expectTable = false;
        QString tableKeyword; // "FROM", "JOIN" or "," for the message
        bool inOrderBy = false;
        // First token of the ORDER BY term being read, or -1 when no term is open.
        int termStart = -1;
    };

    // A single pass with one Level per open parenthesis. It resolves table names after FROM, JOIN
    // and commas, collects ORDER BY terms for collation, and decides whether each quoted token is
    // a string or a field name.
    void resolveTablesAndOrder() {
        std::vector<Level> levels(1);
        for (int i = 0; i < count(); ++i) {
            Token& t = m_tokens[i];
            Level& level = levels.back();
            if (level.expectTable) {
                level.expectTable = false;
                // A parenthesis in table position opens either a subquery, which starts a fresh
                // level, or a parenthesized join such as "FROM (Master JOIN Kunden ON ...)", whose
                // inner level expects a table at once.
                if (t.isSymbol(QLatin1StringView("("))) {
                    const Token* next = tokenAt(i + 1);
                    const bool subquery = next && (next->isWord(QLatin1StringView("SELECT")) ||
                                                   next->isWord(QLatin1StringView("WITH")) ||
                                                   next->isWord(QLatin1StringView("VALUES")));
                    Level inner;
                    inner.inFrom = !subquery;
                    inner.expectTable = !subquery;
                    inner.tableKeyword = level.tableKeyword;
                    levels.push_back(inner);
                    continue;
                }
                // A clause word, symbol, number or parameter where a table belongs fails, as in
                // "SELECT * FROM WHERE ...".
                if (isClauseWord(t) || t.kind == TokenKind::Symbol || t.kind == TokenKind::Number ||
                    t.kind == TokenKind::Parameter)
                    failMissingTable(level.tableKeyword, t.start);
                // The index jumps to the last token the reference used; the loop's ++i moves past
                // it.
                i = resolveTableReference(i);
                continue;
            }
            if (t.isSymbol(QLatin1StringView("("))) {
                levels.push_back(Level{});
            } else if (t.isSymbol(QLatin1StringView(")"))) {
                // The term is closed before popping, so an ORDER BY inside a subquery ends at its
                // ")". Level 0 is never popped, so a stray ")" leaves the outer level in place.
                closeOrderTerm(level, i);
                if (levels.size() > 1)
                    levels.pop_back();
            } else if (t.isSymbol(QLatin1StringView(","))) {
                // Inside ORDER BY a comma ends one term and starts the next; inside FROM it
                // announces another table.
                if (level.inOrderBy) {
                    closeOrderTerm(level, i);
                    level.termStart = i + 1;
                } else if (level.inFrom) {
                    level.expectTable = true;
                    level.tableKeyword = QStringLiteral(",");
                }
            } else if (t.kind == TokenKind::DoubleQuoted) {
                // A double-quoted token is a field only right after "name.", as in Master."Datum";
                // a bare "Datum" is a string literal.
                const Token* dot = tokenAt(i - 1);
                const Token* owner = tokenAt(i - 2);
                const bool field =
                    dot && dot->isSymbol(QLatin1StringView(".")) && owner && isNameToken(*owner);
                t.role = field ? Role::FieldName : Role::StringLiteral;
            } else if (t.kind == TokenKind::SingleQuoted) {
                t.role = Role::StringLiteral;
            } else if (t.kind == TokenKind::Word) {
                // BY is skipped together with ORDER, because handleClauseWord has already set the
                // term to start after it.
                handleClauseWord(level, i);
                if (t.isWord(QLatin1StringView("ORDER")) && tokenAt(i + 1) &&
                    m_tokens[i + 1].isWord(QLatin1StringView("BY")))
                    ++i;
            }
        }
        // At the end of the text, any level still waiting for a table fails there, and any open
        // ORDER BY term closes at the last token.
        for (Level& level : levels) {
            if (level.expectTable)
                failMissingTable(level.tableKeyword, int(m_text.size()));
            closeOrderTerm(level, count());
        }
    }

    // JOIN counts only inside FROM. ORDER BY closes any term still open and starts the first term
    // after BY. LIMIT and the set operators end the current term, so in "ORDER BY Name LIMIT 5"
    // the term is just "Name".
    void handleClauseWord(Level& level, int i) {
        const Token& t = m_tokens[i];
        const QString word = t.text.toUpper();
        if (word == QLatin1String("FROM")) {
            level.inFrom = true;
            level.expectTable = true;
            level.tableKeyword = QStringLiteral("FROM");
        } else if (word == QLatin1String("JOIN")) {
            if (level.inFrom) {
                level.expectTable = true;
                level.tableKeyword = QStringLiteral("JOIN");
            }
        } else if (word == QLatin1String("ORDER") && tokenAt(i + 1) &&
                   m_tokens[i + 1].isWord(QLatin1StringView("BY"))) {
            level.inFrom = false;
            closeOrderTerm(level, i);
            level.inOrderBy = true;
            level.termStart = i + 2;
        } else if (word == QLatin1String("WHERE") || word == QLatin1String("GROUP") ||
                   word == QLatin1String("HAVING") || word == QLatin1String("WINDOW") ||
                   word == QLatin1String("SELECT") || word == QLatin1String("VALUES")) {
            level.inFrom = false;
        } else if (word == QLatin1String("LIMIT") || word == QLatin1String("UNION") ||
                   word == QLatin1String("INTERSECT") || word == QLatin1String("EXCEPT")) {
            level.inFrom = false;
            closeOrderTerm(level, i);
        }
    }

    [[noreturn]] void failMissingTable(const QString& keyword, int offset) const {
        fail(QStringLiteral("Nach „%1“ fehlt der Name einer Tabelle (%2).")
                 .arg(keyword, where(offset)));
    }

    // A table in FROM or JOIN position: "Master", "Master.db", "Master.DB",
    // "termine", "Master.db" in quotes. Returns the last token it used.
    int resolveTableReference(int i) {
        // typed is the name the user wrote without quotes; for a two-part name, the second part is
        // appended after a dot.
        Token& t = m_tokens[i];
        QString typed = t.value;
        int last = i;
        // Only a bare word followed by "." and a name forms a two-part name, such as "Master.db"
        // or "Master.DB"; a quoted name stays one part.
        if (t.kind == TokenKind::Word && tokenAt(i + 2) &&
            m_tokens[i + 1].isSymbol(QLatin1StringView(".")) && isNameToken(m_tokens[i + 2])) {
            typed += QLatin1Char('.') + m_tokens[i + 2].value;
            last = i + 2;
        }
        // A one-part name of a WITH table stays as written and registers no table.
        if (last == i && m_cteNames.contains(typed.toLower()))
            return last;
        const std::optional<SqlTableInfo> info = m_catalog.findTable(typed);
        if (!info) {
            fail(QStringLiteral("Die Tabelle „%1“ (%2) gibt es im Datenordner nicht.")
                     .arg(typed, where(t)));
        }
        // Several references to the same file share one schema, so "FROM Master a JOIN Master b"
        // attaches it once.
        const QString schema = attach(*info, t, typed);
        t.rewritten = true;
        // For the first file attached, the first token becomes t0 followed by the quoted inner
        // name, and the tokens after it produce no text.
        t.replacement = schema + QLatin1Char('.') + sqlIdentifier(info->innerName);
        for (int k = i + 1; k <= last; ++k) {
            m_tokens[k].rewritten = true;
            m_tokens[k].replacement.clear();
            m_tokens[k].role = Role::Dropped;
        }
        registerNames(*info, typed, last);
        return last;
    }

    // Reuses the schema of a file already attached. Otherwise it names the new one "t" plus the
    // count so far: the first file is t0, the second t1. The eleventh distinct file fails.
    QString attach(const SqlTableInfo& info, const Token& t, const QString& typed) {
        for (const AttachedTable& a : m_attachments) {
            if (a.table.filePath == info.filePath)
                return a.schema;
        }
        if (m_attachments.size() >= kMaxAttachments) {
            fail(QStringLiteral("Eine Abfrage kann höchstens %1 verschiedene Tabellen verwenden; "
                                "„%2“ in %3 wäre die %4. Tabelle.")
                     .arg(QString::number(kMaxAttachments), typed, where(t),
                          QString::number(m_attachments.size() + 1)));
        }
        AttachedTable a;
        a.schema = QStringLiteral("t%1").arg(m_attachments.size());
        a.table = info;
        m_attachments.append(a);
        return a.schema;
    }

    // m_tables gets one entry per reference, repeats included. The index learns the inner name,
    // the typed name without ".db" and an optional alias, all in lower case, and a later reference
    // overwrites an earlier one under the same key. "FROM Master.db AS m" adds the inner name,
    // "master" and "m".
    void registerNames(const SqlTableInfo& info, const QString& typed, int last) {
        const int index = int(m_tables.size());
        m_tables.append(info);
        m_tableIndex.insert(info.innerName.toLower(), index);
        QString base = typed;
        if (base.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
            base.chop(3);
        m_tableIndex.insert(base.toLower(), index);
        // Optional alias: [AS] name
        int j = last + 1;
        if (tokenAt(j) && m_tokens[j].isWord(QLatin1StringView("AS")))
            ++j;
        const Token* alias = tokenAt(j);
        // A clause word right after the table, as in "FROM Master WHERE", is not taken as an
        // alias.
        if (alias && !isClauseWord(*alias) &&
            (isNameToken(*alias) || alias->kind == TokenKind::DoubleQuoted))
            m_tableIndex.insert(alias->value.toLower(), index);
    }

    // Closes the ORDER BY term that ends before token `end`: German order for
    // text, unless the term names its own collation. A column number stays a
    // column number with a collation ("ORDER BY 2 COLLATE GERMAN").
    void closeOrderTerm(Level& level, int end) {
        // Nothing to do outside ORDER BY, or when the term was already closed.
        if (!level.inOrderBy || level.termStart < 0)
            return;
        const int first = level.termStart;
        // Resetting first means that a later call, at ")" or at the end of the text, cannot add
        // the collation twice.
        level.termStart = -1;
        int last = end - 1;
        // Strips "NULLS FIRST/LAST" and then ASC or DESC. For "Name DESC NULLS LAST" the term
        // shrinks to "Name".
        if (last >= first + 1 && m_tokens[last - 1].isWord(QLatin1StringView("NULLS")))
            last -= 2;
        if (last >= first && (m_tokens[last].isWord(QLatin1StringView("ASC")) ||
                              m_tokens[last].isWord(QLatin1StringView("DESC"))))
            --last;
        if (last < first)
            return;
        // A COLLATE outside parentheses means the user chose the order, so the term is left alone;
        // a COLLATE inside a function call does not count.
        int depth = 0;
        for (int k = first; k <= last; ++k) {
            const Token& t = m_tokens[k];
            if (t.isSymbol(QLatin1StringView("(")))
                ++depth;
            else if (t.isSymbol(QLatin1StringView(")")))
                --depth;
            else if (depth == 0 && t.isWord(QLatin1StringView("COLLATE")))
                return;
        }
        // A single name gets the collation directly. Any other term is parenthesized first because
        // COLLATE binds tighter than every binary operator: "Vorname || Name" becomes "(Vorname ||
        // Name) COLLATE GERMAN".
        if (isSingleOperand(first, last)) {
            m_tokens[last].suffix += QStringLiteral(" COLLATE GERMAN");
        } else {
            m_tokens[first].prefix.prepend(QLatin1Char('('));
            m_tokens[last].suffix += QStringLiteral(") COLLATE GERMAN");
        }
    }

    // One name, or "table.field": no parentheses needed around it.
    bool isSingleOperand(int first, int last) const {
        // One token, or exactly three tokens of the form "name . field".
        if (first == last)
            return true;
        return last == first + 2 && m_tokens[first + 1].isSymbol(QLatin1StringView(".")) &&
               isNameToken(m_tokens[first]);
    }

    // --- dates ------------------------------------------------------------

    bool isLiteral(int i) const {
        // True only for tokens that resolveTablesAndOrder marked as strings, which leaves out
        // field names in double quotes.
        const Token* t = tokenAt(i);
        return t && t->role == Role::StringLiteral;
    }

    // An opening parenthesis before an operand only groups it: "(Datum >= ...)".
    bool boundaryBefore(int i) const {
        // Also true at the very start of the token list and after any token that is not a tight
        // operator, such as a comparison or a keyword.
        const Token* t = tokenAt(i - 1);
        return !t || t->isSymbol(QLatin1StringView("(")) || !isTightOperator(*t);
    }

    bool boundaryAfter(int i) const {
        // A "(" after the operand counts as tight here, so a token followed by a parenthesis is
        // not a finished operand.
        const Token* t = tokenAt(i + 1);
        return !t || !isTightOperator(*t);
    }

    // Clause words never name a column, but a double-quoted field name does even though it is not
    // a name token.
    bool isColumnName(const Token& t) const {
        return (isNameToken(t) && !isClauseWord(t)) || t.role == Role::FieldName;
    }

    // Reads backwards from last: "m.Datum" gives the range from m to Datum with qualifier m. A
    // double-quoted field without an owner before its dot is no column.
    ColumnRef columnEndingAt(int last) const {
        const Token* t = tokenAt(last);
        if (!t || !isColumnName(*t))
            return {};
        ColumnRef ref{last, last, {}, t->value};
        const Token* dot = tokenAt(last - 1);
        const Token* owner = tokenAt(last - 2);
        if (dot && dot->isSymbol(QLatin1StringView(".")) && owner && isNameToken(*owner)) {
            ref.first = last - 2;
            ref.qualifier = owner->value;
        } else if (t->role == Role::FieldName) {
            return {};
        }
        return ref;
    }

    // Reads forwards: "Master.Datum" spans three tokens with a qualifier; a plain name spans one
    // token with no qualifier.
    ColumnRef columnStartingAt(int first) const {
        const Token* t = tokenAt(first);
        if (!t || !isNameToken(*t) || isClauseWord(*t))
            return {};
        const Token* dot = tokenAt(first + 1);
        const Token* field = tokenAt(first + 2);
        if (dot && dot->isSymbol(QLatin1StringView(".")) && field && isColumnName(*field))
            return {first, first + 2, t->value, field->value};
        return {first, first, {}, t->value};
    }

    // The kind of value an operand of a comparison stands for.
    enum class ValueKind {
        Unknown, // cannot be told: the dialect refuses to compare it with a date text
        Date,    // an ISO date text: a date field, MIN/MAX of one, an alias of one
        Number,  // a number field: a German decimal literal is taken as a number
        Literal, // a string literal
        Other,   // a text field, a number, anything else that is no date
    };

    struct Operand {
        // first = -1 means no operand could be read at that place.
        int first = -1; // token range [first, last]
        int last = -1;
        ValueKind kind = ValueKind::Unknown;
    };

    // Matches the field name ignoring case and uses the first match: Date gives Date, a numeric
    // type gives Number, anything else Other, and an unknown field nullopt.
    std::optional<ValueKind> fieldKind(const SqlTableInfo& table, const QString& name) const {
        for (const FieldDef& f : table.fields) {
            if (f.name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            if (f.type == FieldType::Date)
                return ValueKind::Date;
            return f.isNumeric() ? ValueKind::Number : ValueKind::Other;
        }
        return std::nullopt;
    }

    // A qualifier that names a known table or alias looks only in that table, and an unknown field
    // there is Unknown. An unknown qualifier falls through to the unqualified search.
    ValueKind columnKind(const ColumnRef& ref) const {
        if (!ref.qualifier.isEmpty()) {
            const auto it = m_tableIndex.constFind(ref.qualifier.toLower());
            if (it != m_tableIndex.constEnd())
                return fieldKind(m_tables[*it], ref.name).value_or(ValueKind::Unknown);
        }
        // A date field of any table wins, as before; then a field of another
        // kind; then a name given in the statement itself.
        std::optional<ValueKind> found;
        // Across all tables, one date field of that name decides Date; otherwise the first table
        // having the field decides.
        for (const SqlTableInfo& t : m_tables) {
            const auto kind = fieldKind(t, ref.name);
            if (kind == ValueKind::Date)
                return ValueKind::Date;
            if (kind && !found)
                found = kind;
        }
        if (found)
            return *found;
        // Aliases are checked before the constants, so an alias named like a constant keeps the
        // alias's kind.
        const auto alias = m_aliasKinds.constFind(ref.name.toLower());
        if (alias != m_aliasKinds.constEnd())
            return *alias;
        static const QSet<QString> constants = {"NULL", "TRUE", "FALSE", "CURRENT_TIME",
                                                "CURRENT_TIMESTAMP"};
        if (ref.qualifier.isEmpty() && constants.contains(ref.name.toUpper()))
            return ValueKind::Other;
        if (ref.qualifier.isEmpty() &&
            ref.name.compare(QLatin1String("CURRENT_DATE"), Qt::CaseInsensitive) == 0)
            return ValueKind::Date;
        return ValueKind::Unknown;
    }

    // The kind of `name(args)`, args being the tokens (open, close).
    ValueKind functionKind(const QString& name, int open, int close) const {
        // Functions whose result has the kind of their first argument.
        static const QSet<QString> dateKeeping = {"MIN", "MAX", "COALESCE", "IFNULL", "NULLIF"};
        static const QSet<QString> noDate = {
            "COUNT",      "SUM",      "AVG",          "TOTAL",     "LENGTH",    "ABS",
            "ROUND",      "UPPER",    "LOWER",        "TRIM",      "LTRIM",     "RTRIM",
            "SUBSTR",     "REPLACE",  "INSTR",        "TYPEOF",    "HEX",       "QUOTE",
            "PRINTF",     "FORMAT",   "GROUP_CONCAT", "RANDOM",    "UNICODE",   "CHAR",
            "STRFTIME",   "TIME",     "DATETIME",     "JULIANDAY", "UNIXEPOCH", "SIGN",
            "RANDOMBLOB", "ZEROBLOB", "LIKE",         "GLOB",      "SUBSTRING", "CAST"};
        const QString upper = name.toUpper();
        // DATE(...) always yields an ISO date text, whatever its arguments are.
        if (upper == QLatin1String("DATE"))
            return ValueKind::Date;
        // Of the known non-date functions, only the four aggregates of numbers are Number; the
        // rest are Other.
        if (noDate.contains(upper))
            return upper == QLatin1String("COUNT") || upper == QLatin1String("SUM") ||
                           upper == QLatin1String("AVG") || upper == QLatin1String("TOTAL")
                       ? ValueKind::Number
                       : ValueKind::Other;
        // An unlisted function could return anything, so its kind is Unknown.
        if (!dateKeeping.contains(upper))
            return ValueKind::Unknown;
        // The first argument decides: MAX(Datum), COALESCE(Datum, ...).
        int first = open + 1;
        if (tokenAt(first) && m_tokens[first].isWord(QLatin1StringView("DISTINCT")))
            ++first;
        int end = first;
        int depth = 0;
        // The first argument ends at a comma outside nested parentheses, or at the closing
        // parenthesis.
        for (; end < close; ++end) {
            const Token& t = m_tokens[end];
            if (t.isSymbol(QLatin1StringView("(")))
                ++depth;
            else if (t.isSymbol(QLatin1StringView(")")))
                --depth;
            else if (depth == 0 && t.isSymbol(QLatin1StringView(",")))
                break;
        }
        // Empty arguments, as in MAX(), cannot be judged.
        if (end <= first)
            return ValueKind::Unknown;
        // The first argument must be one operand from its first token on: MAX(Datum) is Date,
        // while for MAX(Datum + 1) the operand found is just "1", so the kind is Unknown.
        const Operand arg = operandEndingAt(end - 1, first);
        return arg.first == first ? arg.kind : ValueKind::Unknown;
    }

    // Returns the index of the "(" matching the ")" at close, or -1 when none matches.
    int matchingOpenParen(int close) const {
        int depth = 0;
        for (int i = close; i >= 0; --i) {
            if (m_tokens[i].isSymbol(QLatin1StringView(")")))
                ++depth;
            else if (m_tokens[i].isSymbol(QLatin1StringView("(")) && --depth == 0)
                return i;
        }
        return -1;
    }

    // Any word that is not a clause word followed by "(" counts as a call, so unlisted names go to
    // functionKind and come back Unknown.
    bool isFunctionName(int i) const {
        const Token* t = tokenAt(i);
        return t && t->kind == TokenKind::Word && !isClauseWord(*t);
    }

    // The operand that ends at token `last` (left of an operator). `lowest`:
    // the operand may not reach further back (inside a function's arguments).
    Operand operandEndingAt(int last, int lowest = 0) const {
        const Token* t = tokenAt(last);
        if (!t || last < lowest)
            return {};
        Operand op;
        op.last = last;
        if (t->role == Role::StringLiteral) {
            op.first = last;
            op.kind = ValueKind::Literal;
        } else if (t->kind == TokenKind::Number || t->kind == TokenKind::Parameter) {
            op.first = last;
            op.kind = ValueKind::Other;
        } else if (t->isSymbol(QLatin1StringView(")"))) {
            const int open = matchingOpenParen(last);
            // The parenthesis opens before the allowed range, or is unmatched (-1): no operand.
            if (open < lowest)
                return {};
            // open > lowest keeps the function name itself inside the allowed range.
            if (open > lowest && isFunctionName(open - 1)) {
                op.first = open - 1;
                op.kind = functionKind(m_tokens[open - 1].text, open, last);
            } else {
                op.first = open;
                // A parenthesized expression or subquery cannot be judged.
                op.kind = ValueKind::Unknown; // a subquery or an expression in parentheses
            }
        } else if (const ColumnRef ref = columnEndingAt(last); ref.valid() && ref.first >= lowest) {
            op.first = ref.first;
            op.kind = columnKind(ref);
        } else {
            return {};
        }
        // A tight operator in front makes the operand part of a larger one: in "Datum + 1 >= x"
        // the left operand read is "1", and its kind becomes Unknown.
        if (!boundaryBefore(op.first))
            op.kind = ValueKind::Unknown; // part of a larger expression
        return op;
    }

    // The operand that starts at token `first` (right of an operator).
    Operand operandStartingAt(int first) const {
        const Token* t = tokenAt(first);
        if (!t)
            return {};
        Operand op;
        op.first = first;
        if (t->role == Role::StringLiteral) {
            op.last = first;
            op.kind = ValueKind::Literal;
        } else if (t->kind == TokenKind::Number || t->kind == TokenKind::Parameter) {
            op.last = first;
            op.kind = ValueKind::Other;
        } else if (t->isSymbol(QLatin1StringView("("))) {
            // For an unclosed parenthesis, matchingParen gives count(), and the check below turns
            // the kind into Unknown.
            op.last = matchingParen(first);
            op.kind = ValueKind::Unknown;
        } else if (isFunctionName(first) && tokenAt(first + 1) &&
                   m_tokens[first + 1].isSymbol(QLatin1StringView("("))) {
            op.last = matchingParen(first + 1);
            op.kind = functionKind(t->text, first + 1, op.last);
        } else if (const ColumnRef ref = columnStartingAt(first); ref.valid()) {
            op.last = ref.last;
            op.kind = columnKind(ref);
        } else {
            return {};
        }
        // Past the end, or followed by a tight operator as in "Datum || 'x'", the operand's kind
        // is unknown.
        if (op.last >= count() || !boundaryAfter(op.last))
            op.kind = ValueKind::Unknown;
        return op;
    }

    // A literal operand stands alone: no operator that binds tighter
    // (concatenation, arithmetic) makes it part of a larger operand.
    bool isStandaloneLiteral(int i) const {
        // Both sides must be free of tight operators: in "'01.03.' || Jahr" the literal is not
        // compared on its own and is left unchanged.
        return isLiteral(i) && boundaryBefore(i) && boundaryAfter(i);
    }

    // --- aliases ----------------------------------------------------------

    // Names the statement gives to values ("MAX(Datum) AS Zuletzt", the
    // column list of a WITH table) keep the kind of the value, so that a
    // comparison with them can still be translated.
    void collectAliases() {
        // Every "value AS name" in the whole statement is considered, at any depth.
        for (int i = 1; i + 1 < count(); ++i) {
            if (!m_tokens[i].isWord(QLatin1StringView("AS")) || !isNameToken(m_tokens[i + 1]))
                continue;
            const Operand value = operandEndingAt(i - 1);
            // "CAST(Datum AS TEXT)" uses AS for a type, not an alias, so it is skipped.
            const bool insideCast = value.first >= 2 &&
                                    m_tokens[value.first - 1].isSymbol(QLatin1StringView("(")) &&
                                    m_tokens[value.first - 2].isWord(QLatin1StringView("CAST"));
            // Only operands of known kind leave an alias; an Unknown one is not recorded at all.
            if (value.first >= 0 && value.kind != ValueKind::Unknown && !insideCast)
                noteAlias(m_tokens[i + 1].value, value.kind);
        }
        for (const auto& [list, body] : std::as_const(m_cteColumnLists))
            collectCteColumnKinds(list, body);
    }

    // An alias of a string literal counts as a text value (Other). Once a name has two different
    // kinds it stays Unknown, because any later kind differs from Unknown.
    void noteAlias(const QString& name, ValueKind kind) {
        if (kind == ValueKind::Literal)
            kind = ValueKind::Other;
        const QString key = name.toLower();
        const auto it = m_aliasKinds.constFind(key);
        // One name for values of different kinds: cannot be told.
        m_aliasKinds.insert(key, it == m_aliasKinds.constEnd() || *it == kind ? kind
                                                                              : ValueKind::Unknown);
    }

    // "name (c1, c2) AS (SELECT e1, e2 FROM ...)": ci gets the kind of ei.
    void collectCteColumnKinds(int listOpen, int bodyOpen) {
        // Commas are not name tokens, so they drop out and names keeps the columns in order.
        QStringList names;
        const int listClose = matchingParen(listOpen);
        for (int k = listOpen + 1; k < listClose; ++k) {
            if (isNameToken(m_tokens[k]))
                names.append(m_tokens[k].value);
        }
        int k = bodyOpen + 1;
        // Only a body that starts with SELECT is read; a VALUES body gives its columns no kind.
        if (!tokenAt(k) || !m_tokens[k].isWord(QLatin1StringView("SELECT")))
            return;
        ++k;
        if (tokenAt(k) && (m_tokens[k].isWord(QLatin1StringView("DISTINCT")) ||
                           m_tokens[k].isWord(QLatin1StringView("ALL"))))
            ++k;
        const int bodyClose = matchingParen(bodyOpen);
        if (bodyClose >= count())
            return; // not closed: SQLite refuses the statement anyway
        int itemStart = k;
        int column = 0;
        int depth = 0;
        // Stops when the body closes or every listed column has a kind; extra select items are
        // ignored.
        for (; k <= bodyClose && column < names.size(); ++k) {
            const Token& t = m_tokens[k];
            // The body's own closing ")" must not lower depth, because it also ends the last item.
            if (t.isSymbol(QLatin1StringView("(")) && k != bodyClose) {
                ++depth;
                continue;
            }
            if (t.isSymbol(QLatin1StringView(")")) && k != bodyClose) {
                --depth;
                continue;
            }
            // An item ends at the close of the body, or at a comma or FROM outside nested
            // parentheses.
            const bool itemEnd =
                k == bodyClose || (depth == 0 && (t.isSymbol(QLatin1StringView(",")) ||
                                                  t.isWord(QLatin1StringView("FROM"))));
            if (!itemEnd)
                continue;
            int last = k - 1;
            // Strips a trailing "AS alias" from the item, so "MAX(Datum) AS m" is judged by
            // MAX(Datum).
            if (last - 1 > itemStart && m_tokens[last - 1].isWord(QLatin1StringView("AS")))
                last -= 2;
            const Operand value = operandEndingAt(last, itemStart);
            // An item that is more than one operand gives its column the kind Unknown.
            noteAlias(names[column++], value.first == itemStart ? value.kind : ValueKind::Unknown);
            // FROM or the end of the body ends the select list.
            if (!t.isSymbol(QLatin1StringView(",")))
                break;
            itemStart = k + 1;
        }
    }

    // --- literals compared with fields -------------------------------------

    void rewriteLiterals() {
        // Without a table there is no field to compare with, so no literal is rewritten and no
        // alias is collected.
        if (m_tables.isEmpty())
            return;
        collectAliases();
        // Each comparison, BETWEEN and IN is handled where it occurs, at any nesting depth.
        for (int i = 0; i < count(); ++i) {
            const Token& t = m_tokens[i];
            if (isComparison(t)) {
                rewriteComparison(i);
            } else if (t.isWord(QLatin1StringView("BETWEEN"))) {
                rewriteBetween(i);
            } else if (t.isWord(QLatin1StringView("IN"))) {
                rewriteInList(i);
            }
        }
    }

    // A literal on either side is rewritten according to the kind of the other side. In "Datum >=
    // '01.03.1999'" the right side becomes '1999-03-01'; in "'1,5' < Preis", with Preis numeric,
    // the left side becomes 1.5.
    void rewriteComparison(int op) {
        const Operand left = operandEndingAt(op - 1);
        const Operand right = operandStartingAt(op + 1);
        if (left.kind == ValueKind::Literal && isStandaloneLiteral(left.last))
            rewriteLiteral(left.last, right.kind, right);
        if (right.kind == ValueKind::Literal && isStandaloneLiteral(right.first))
            rewriteLiteral(right.first, left.kind, left);
    }

    // Skips a NOT, so "Datum NOT BETWEEN ..." and "Datum NOT IN ..." find Datum.
    Operand operandBeforeKeyword(int keyword) const {
        int last = keyword - 1;
        if (tokenAt(last) && m_tokens[last].isWord(QLatin1StringView("NOT")))
            --last;
        return operandEndingAt(last);
    }

    // Only the pattern "BETWEEN x AND y" with single-token bounds is handled. The lower bound
    // needs no check after it, because AND follows it, while the upper bound must not be followed
    // by a tight operator.
    void rewriteBetween(int between) {
        const Operand subject = operandBeforeKeyword(between);
        const Token* andWord = tokenAt(between + 2);
        if (!andWord || !andWord->isWord(QLatin1StringView("AND"))) {
            // Bounds that are expressions: a date text among them cannot be placed.
            return;
        }
        if (isLiteral(between + 1))
            rewriteLiteral(between + 1, subject.kind, subject);
        if (isLiteral(between + 3) && boundaryAfter(between + 3))
            rewriteLiteral(between + 3, subject.kind, subject);
    }

    // Reads "IN (a, b, ...)" as single tokens alternating with "," and ending at ")". Any other
    // shape, such as "IN (SELECT ...)", stops the scan, and only the literals seen up to that
    // point are rewritten.
    void rewriteInList(int in) {
        const Operand subject = operandBeforeKeyword(in);
        if (!tokenAt(in + 1) || !m_tokens[in + 1].isSymbol(QLatin1StringView("(")))
            return;
        for (int j = in + 2; tokenAt(j + 1); j += 2) {
            const Token& after = m_tokens[j + 1];
            const bool lastItem = after.isSymbol(QLatin1StringView(")"));
            if (!lastItem && !after.isSymbol(QLatin1StringView(",")))
                return; // not a plain list of values
            if (isLiteral(j))
                rewriteLiteral(j, subject.kind, subject);
            if (lastItem)
                return;
        }
    }

    // The literal at `i` is compared with `other`, of kind `kind`.
    void rewriteLiteral(int i, ValueKind kind, const Operand& other) {
        // Date gives an ISO date text; Number gives a German decimal as a number; Unknown refuses
        // a literal that looks like a date; any other literal stays as written.
        switch (kind) {
        case ValueKind::Date:
            rewriteDate(i);
            break;
        case ValueKind::Number:
            rewriteGermanDecimal(i);
            break;
        case ValueKind::Unknown:
            refuseUncertainDate(i, other);
            break;
        case ValueKind::Literal:
        case ValueKind::Other:
            break;
        }
    }

    // Day, month and year as a German date is written, possible or not.
    static bool looksLikeGermanDate(const QString& value) {
        // Checks only the shape, with a year of two to four digits, so "31.02.99" also counts and
        // triggers a refusal.
        static const QRegularExpression shape(
            QStringLiteral("^\\s*\\d{1,2}\\s*\\.\\s*\\d{1,2}\\s*\\.\\s*\\d{2,4}\\s*$"));
        return shape.match(value).hasMatch();
    }

    void refuseUncertainDate(int i, const Operand& other) const {
        const Token& t = m_tokens[i];
        // Literals without a date shape, such as 'Meier', may be compared with anything and are
        // left unchanged.
        if (!looksLikeGermanDate(t.value))
            return;
        QString operand;
        // Quotes the other operand as it stands in the original text, with its blanks collapsed by
        // simplified(); when there is no operand, the message says "einem Ausdruck".
        if (other.first >= 0 && other.last < count() && other.last >= other.first)
            operand = m_text.mid(m_tokens[other.first].start,
                                 m_tokens[other.last].end() - m_tokens[other.first].start);
        const QString against = operand.isEmpty()
                                    ? QStringLiteral("einem Ausdruck")
                                    : QStringLiteral("„%1“").arg(operand.simplified());
        fail(QStringLiteral("„%1“ in %2 sieht wie ein Datum aus, wird aber mit %3 verglichen, "
                            "von dem nicht zu erkennen ist, ob es ein Datum ist. Vergleichen "
                            "Sie das Datum direkt mit einem Datumsfeld (zum Beispiel "
                            "„Datum >= \"01.03.1999\"“) oder schreiben Sie es als "
                            "„\"1999-03-01\"“.")
                 .arg(t.value, where(t), against));
    }

    void rewriteGermanDecimal(int i) {
        Token& t = m_tokens[i];
        // A token that was already rewritten keeps its first replacement.
        if (t.rewritten)
            return;
        // An optional sign, an integer part that is either plain digits or groups of three digits
        // separated by dots, then a comma and the fraction: "1.234,5" becomes 1234.5, "-3,25"
        // becomes -3.25. The output is a bare number, not a string.
        static const QRegularExpression german(
            QStringLiteral("^\\s*([+-]?)(\\d{1,3}(?:\\.\\d{3})+|\\d+),(\\d+)\\s*$"));
        const QRegularExpressionMatch m = german.match(t.value);
        // A value without a decimal comma, such as "12", stays a string literal.
        if (!m.hasMatch())
            return;
        QString digits = m.captured(2);
        digits.remove(QLatin1Char('.'));
        t.rewritten = true;
        t.replacement = m.captured(1) + digits + QLatin1Char('.') + m.captured(3);
    }

    void rewriteDate(int i) {
        Token& t = m_tokens[i];
        if (t.rewritten)
            return;
        const std::optional<QString> iso = isoFromDateLiteral(t.value);
        // A date field compared with an impossible date, such as "31.02.1999", refuses the whole
        // query.
        if (!iso) {
            fail(QStringLiteral("„%1“ in %2 ist kein gültiges Datum. Ein Datum wird als "
                                "TT.MM.JJJJ geschrieben, zum Beispiel „01.03.1999“, und muss "
                                "im Kalender vorkommen.")
                     .arg(t.value, where(t)));
        }
        t.rewritten = true;
        // The ISO date is written as a single-quoted SQLite string: '1999-03-01'.
        t.replacement = sqlString(*iso);
    }

    // --- output -------------------------------------------------------------

    QString translatedText(const Token& t) const {
        // Table references, merged ".db" owners and rewritten literals leave their replacement
        // here, which may be empty.
        if (t.rewritten)
            return t.replacement;
        switch (t.kind) {
        case TokenKind::QuotedIdentifier:
            // Brackets and backticks both become SQLite's double-quoted identifiers: [Art der
            // Reparatur] becomes "Art der Reparatur".
            return sqlIdentifier(t.value);
        case TokenKind::DoubleQuoted:
            return t.role == Role::FieldName ? sqlIdentifier(t.value) : sqlString(t.value);
        case TokenKind::SingleQuoted:
            return sqlString(t.value);
        default:
            return t.text;
        }
    }

    TranslatedSql buildOutput() const {
        // The position map holds pairs of (translated offset, original offset) at every gap and
        // every token start, rising in both columns.
        TranslatedSql out;
        out.attachments = m_attachments;
        out.originalLength = int(m_text.size());
        QString& sql = out.sql;
        int copied = 0; // end of the original text copied so far
        for (const Token& t : m_tokens) {
            // Blanks and comments between tokens are copied unchanged, each with its own map
            // entry.
            if (t.start > copied) {
                out.positionMap.append({int(sql.size()), copied});
                sql += QStringView(m_text).mid(copied, t.start - copied);
            }
            out.positionMap.append({int(sql.size()), t.start});
            sql += t.prefix;
            sql += translatedText(t);
            sql += t.suffix;
            // For a merged ".db" owner, end() covers the erased ".db" text, so that text is never
            // copied.
            copied = t.end();
        }
        // The end of the original text, or the first ';', bounds the last gap.
        if (copied < m_textEnd) {
            out.positionMap.append({int(sql.size()), copied});
            sql += QStringView(m_text).mid(copied, m_textEnd - copied);
        }
        return out;
    }

    const QString& m_text;
    const SqlCatalog& m_catalog;
    std::vector<Token> m_tokens;
    // Declared after m_text, so this initializer reads the text it refers to.
    int m_textEnd = int(m_text.size()); // a trailing ";" and what follows it are left out
    QSet<QString> m_cteNames;
    // Filled by collectCteNames and read by collectCteColumnKinds.
    QList<QPair<int, int>> m_cteColumnLists; // "(" of a WITH table's column list, "(" of its body
    QHash<QString, ValueKind> m_aliasKinds;  // lower-case alias -> kind of its value
    QList<AttachedTable> m_attachments;
    // Indexed by the values of m_tableIndex.
    QList<SqlTableInfo> m_tables;     // every table reference, in order
    QHash<QString, int> m_tableIndex; // lower-case name or alias -> m_tables
};

} // namespace

// Finds the last map entry whose translated offset is not after the given one, then adds the
// distance from it. Example: "Master" at original 14 becomes t0."master" at translated 14, and the
// next gap starts at translated 25 and original 20. Translated offset 22 gives 14 + 8 = 22, which
// is clamped to 19, the last character of "Master".
int TranslatedSql::originalOffset(int translatedOffset) const {
    if (translatedOffset < 0)
        return -1;
    // With no map, which happens only for a query with no tokens, offsets pass through unchanged.
    if (positionMap.isEmpty())
        return translatedOffset;
    auto it = std::upper_bound(
        positionMap.begin(), positionMap.end(), translatedOffset,
        [](int offset, const QPair<int, int>& pair) { return offset < pair.first; });
    // An offset before the first entry maps to the first original offset.
    if (it == positionMap.begin())
        return positionMap.front().second;
    const auto next = it;
    --it;
    int original = it->second + (translatedOffset - it->first);
    // Inside a rewritten token the lengths differ: stay within the token.
    if (next != positionMap.end())
        original = std::min(original, std::max(it->second, next->second - 1));
    // Text added at the end (a collation) belongs to the last character.
    return std::min(original, originalLength);
}

// SQLite reports byte offsets into the UTF-8 text; decoding the prefix up to that byte gives the
// count of UTF-16 units, which originalOffset expects.
int TranslatedSql::originalOffsetFromUtf8(int byteOffset) const {
    if (byteOffset < 0)
        return -1;
    const QByteArray utf8 = sql.toUtf8();
    return originalOffset(int(QString::fromUtf8(utf8.left(byteOffset)).size()));
}

// Every refusal, including those raised while tokenizing, reaches the caller as an EngineError.
TranslatedSql translateLocalSql(const QString& text, const SqlCatalog& catalog) {
    return Translator(text, catalog).run();
}

QString describePosition(const QString& text, int offset) {
    offset = std::clamp(offset, 0, int(text.size()));
    int line = 1;
    int lineStart = 0;
    for (int i = 0; i < offset; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n') ||
            (c == QLatin1Char('\r') &&
             (i + 1 >= text.size() || text[i + 1] != QLatin1Char('\n')))) {
            ++line;
            lineStart = i + 1;
        }
    }
    return QStringLiteral("Zeile %1, Spalte %2").arg(line).arg(offset - lineStart + 1);
}

namespace {

// %1..%9 from the captures in one pass, so that a capture that itself holds
// "%2" stays as it is.
QString fillPlaceholders(const QString& pattern, const QRegularExpressionMatch& m) {
    QString out;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // "%" followed by a digit takes that capture; "%0" would insert the whole match. Any other
        // "%" is copied as it is.
        if (c == QLatin1Char('%') && i + 1 < pattern.size() && pattern[i + 1].isDigit()) {
            out += m.captured(pattern[i + 1].digitValue());
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

// The message is trimmed, and the first rule whose pattern matches it decides the translation: "no
// such column: Nme" becomes "Das Feld „Nme“ gibt es nicht." Without a match, the original message
// is returned untrimmed.
QString germanSqliteMessage(const QString& sqliteMessage) {
    struct Rule {
        const char* pattern;
        const char* german;
    };
    // %1, %2 stand for the pattern's captures.
    static const Rule rules[] = {
        {R"re(^near "(.*)": syntax error$)re", "Syntaxfehler bei „%1“."},
        {R"re(^incomplete input$)re",
         "Die Abfrage ist unvollständig: sie endet mitten in einer Anweisung."},
        {R"re(^unrecognized token: "(.*)"$)re", "Unbekanntes Zeichen „%1“."},
        {R"re(^no such column: (.*)$)re", "Das Feld „%1“ gibt es nicht."},
        {R"re(^no such table: (.*)$)re", "Die Tabelle „%1“ gibt es nicht."},
        {R"re(^ambiguous column name: (.*)$)re",
         "Der Feldname „%1“ ist mehrdeutig: mehrere Tabellen haben ein Feld dieses Namens. "
         "Schreiben Sie Tabelle.Feld."},
        {R"re(^misuse of aggregate(?: function)?:? (.*)$)re",
         "Die Aggregatfunktion „%1“ ist an dieser Stelle nicht erlaubt."},
        {R"re(^misuse of window function (.*)$)re",
         "Die Fensterfunktion „%1“ ist an dieser Stelle nicht erlaubt."},
        {R"re(^no such function: (.*)$)re", "Die Funktion „%1“ gibt es nicht."},
        {R"re(^wrong number of arguments to function (.*)$)re",
         "Die Funktion „%1“ hat die falsche Anzahl von Argumenten."},
        {R"re(^a GROUP BY clause is required before HAVING$)re", "HAVING setzt GROUP BY voraus."},
        {R"re(^aggregate functions are not allowed in the GROUP BY clause$)re",
         "In GROUP BY sind keine Aggregatfunktionen erlaubt."},
        {R"re(^(\d+)\w* ORDER BY term out of range - should be between 1 and (\d+)$)re",
         "Die Spaltennummer im %1. Begriff von ORDER BY liegt außerhalb des Bereichs 1 bis %2."},
        {R"re(^(\d+)\w* GROUP BY term out of range - should be between 1 and (\d+)$)re",
         "Die Spaltennummer im %1. Begriff von GROUP BY liegt außerhalb des Bereichs 1 bis %2."},
        {R"re(^(\d+)\w* ORDER BY term does not match any column in the result set$)re",
         "Der %1. Begriff von ORDER BY entspricht keiner Spalte des Ergebnisses."},
        {R"re(^SELECTs to the left and right of (\w+) do not have the same number of result columns$)re",
         "Die SELECT-Teile links und rechts von %1 liefern nicht gleich viele Spalten."},
        {R"re(^no tables specified$)re", "SELECT * braucht eine Tabelle: FROM fehlt."},
        {R"re(^sub-select returns (\d+) columns - expected 1$)re",
         "Die Unterabfrage liefert %1 Spalten; erwartet wird eine."},
        {R"re(^row value misused$)re", "Eine Werteliste in Klammern ist hier nicht erlaubt."},
        {R"re(^no such collation sequence: (.*)$)re", "Die Sortierfolge „%1“ gibt es nicht."},
        {R"re(^ESCAPE expression must be a single character$)re",
         "Der Ausdruck nach ESCAPE muss genau ein Zeichen sein."},
        {R"re(^LIKE or GLOB pattern too complex$)re", "Das Suchmuster für LIKE ist zu lang."},
        {R"re(^too many attached databases - max (\d+)$)re",
         "Eine Abfrage kann höchstens %1 Tabellen verwenden."},
        {R"re(^DISTINCT aggregates must have exactly one argument$)re",
         "Eine Aggregatfunktion mit DISTINCT braucht genau ein Argument."},
        {R"re(^database is locked$)re",
         "Die Tabelle ist gesperrt: ein anderer Vorgang benutzt sie gerade."},
        {R"re(^database disk image is malformed$)re",
         "Die Tabellendatei ist beschädigt. Laden Sie die letzte Sicherung („Datei“ > „Laden aus "
         "Datenpfad“)."},
        {R"re(^file is not a database$)re",
         "Die Datei ist keine Tabelle dieses Programms oder ist beschädigt. Laden Sie die letzte "
         "Sicherung („Datei“ > „Laden aus Datenpfad“)."},
        {R"re(^database or disk is full$)re",
         "Auf dem Datenträger ist nicht genug Platz. Schaffen Sie Platz und versuchen Sie es "
         "noch einmal."},
        {R"re(^not authorized$)re",
         "Die Abfrage verwendet etwas, das nicht erlaubt ist: sie darf nur die Tabellen des "
         "Datenordners lesen."},
        {R"re(^parser stack overflow$)re",
         "Die Abfrage ist zu tief verschachtelt (zu viele Klammern oder Unterabfragen "
         "ineinander). Bitte vereinfachen Sie sie."},
        {R"re(^Expression tree is too large \(maximum depth (\d+)\)$)re",
         "Die Abfrage ist zu groß: ein Ausdruck ist tiefer verschachtelt als die erlaubten %1 "
         "Ebenen. Bitte vereinfachen Sie sie."},
        {R"re(^string or blob too big$)re",
         "Ein Wert der Abfrage wird zu groß: ein Text oder Binärwert überschreitet die erlaubte "
         "Größe."},
        {R"re(^too many terms in ORDER BY clause$)re",
         "ORDER BY hat zu viele Begriffe. Bitte sortieren Sie nach weniger Feldern."},
        {R"re(^too many terms in GROUP BY clause$)re",
         "GROUP BY hat zu viele Begriffe. Bitte gruppieren Sie nach weniger Feldern."},
        {R"re(^unable to open database(?: file)?(?:: (.*))?$)re",
         "Die Tabellendatei kann nicht geöffnet werden."},
        {R"re(^interrupted$)re", "Die Abfrage wurde abgebrochen."},
        {R"re(^out of memory$)re", "Für die Abfrage reicht der Arbeitsspeicher nicht."},
        {R"re(^attempt to write a readonly database$)re", "Die Abfrage darf keine Tabelle ändern."},
        {R"re(^integer overflow$)re", "Eine Ganzzahl ist übergelaufen."},
        {R"re(^too many terms in compound SELECT$)re",
         "Die Abfrage verbindet zu viele SELECT-Teile."},
        {R"re(^too many columns in result set$)re", "Das Ergebnis hätte zu viele Spalten."},
    };
    const QString message = sqliteMessage.trimmed();
    for (const Rule& rule : rules) {
        // Each rule's pattern is compiled anew on every call, and compiled only until a rule
        // matches.
        const QRegularExpression re(QString::fromUtf8(rule.pattern));
        const QRegularExpressionMatch m = re.match(message);
        if (!m.hasMatch())
            continue;
        return fillPlaceholders(QString::fromUtf8(rule.german), m);
    }
    return sqliteMessage;
}

// A negative byte offset yields the translated message alone; otherwise the line and column in the
// user's original text are appended in parentheses.
QString sqliteErrorMessage(const TranslatedSql& translated, const QString& originalText,
                           const QString& sqliteMessage, int utf8ErrorOffset) {
    const QString german = germanSqliteMessage(sqliteMessage);
    const int offset = translated.originalOffsetFromUtf8(utf8ErrorOffset);
    if (offset < 0)
        return german;
    return german + QStringLiteral(" (%1)").arg(describePosition(originalText, offset));
}

// Wraps the value in double quotes with inner ones doubled. In the local dialect, such a token not
// preceded by "name." reads back as a string literal: a"b becomes "a""b".
QString quoteSqlValue(const QString& value) {
    QString escaped = value;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Example: " 1. 3.1999" gives "1999-03-01". No blank is allowed between the second dot and the
// year, and "31.02.1999" yields nullopt because QDate rejects it.
std::optional<QString> isoFromGermanDate(const QString& text) {
    // Day and month take one or two digits; a masked edit may hold a blank in
    // place of a missing leading digit (" 1. 3.1999"). The year has four.
    static const QRegularExpression german(
        QStringLiteral("^\\s*(\\d{1,2})\\s*\\.\\s*(\\d{1,2})\\s*\\.(\\d{4})\\s*$"));
    const QRegularExpressionMatch m = german.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date.toString(Qt::ISODate);
}

} // namespace qv
