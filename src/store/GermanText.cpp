// Placeholder until the German text functions land.
#include "store/GermanText.h"

namespace qv {
int germanCompare(const QString& a, const QString& b) { return QString::compare(a, b); }
int germanCompare(const char* a, int aLength, const char* b, int bLength) {
    return germanCompare(QString::fromUtf8(a, aLength), QString::fromUtf8(b, bLength));
}
bool germanLike(const QString&, const QString&, QChar) { return false; }
void registerGermanTextFunctions(sqlite3*) {}
} // namespace qv
