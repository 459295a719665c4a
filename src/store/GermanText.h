#pragma once

#include <QString>

struct sqlite3;

namespace qv {

// Text order and matching by German rules, for SQLite and for our own code.
//
// Order: letters compare by their base letter first (ä = a, ö = o, ü = u,
// ß = ss, é = e, ...), then a plain letter before its accented form, then
// lower case before upper case; digits before letters. UTF-8 throughout.
int germanCompare(const char* a, int aLength, const char* b, int bLength);
int germanCompare(const QString& a, const QString& b);

// LIKE without regard to letter case (Unicode case folding, so "müller"
// matches "Müller"); % and _ as wildcards, optional escape character.
bool germanLike(const QString& pattern, const QString& text, QChar escape = QChar());

// Registers on a connection: the collation "GERMAN", like() with two and three
// arguments by the rule above, and Unicode-aware lower() and upper().
void registerGermanTextFunctions(sqlite3* db);

} // namespace qv
