#pragma once

#include <QString>

namespace qv {

// The bare file name an archive member is extracted under: the last component
// of its stored name, with '/' and '\' both taken as separators. Empty for
// folder entries and for names that are no file name at all ("", ".", ".."),
// which are skipped. Whatever an archive holds, the result never leads out of
// the extraction folder.
QString bareMemberName(const QString& storedName);

} // namespace qv
