// Feeds arbitrary text to the translation of the local SQL dialect. Any text
// must either translate or be refused with an EngineError; the error-position
// mapping must stay inside the user's text.
#include "store/EngineError.h"
#include "store/LocalSql.h"
#include "store/Schema.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class SchemaCatalog : public qv::SqlCatalog {
public:
    std::optional<qv::SqlTableInfo> findTable(const QString& typedName) const override {
        const qv::TableDef* def = qv::schema::find(typedName);
        if (!def)
            return std::nullopt;
        return qv::SqlTableInfo{QStringLiteral("/nonexistent/") + def->fileName, def->innerName,
                                def->fields};
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    static const SchemaCatalog catalog;
    try {
        const qv::TranslatedSql translated = qv::translateLocalSql(text, catalog);
        for (int offset = 0; offset <= translated.sql.size(); offset += 7) {
            const int original = translated.originalOffset(offset);
            if (original < 0 || original > text.size())
                std::abort();
        }
        qv::sqliteErrorMessage(translated, text, QStringLiteral("near \"x\": syntax error"),
                               int(translated.sql.toUtf8().size() / 2));
    } catch (const qv::EngineError&) {
    }
    return 0;
}
