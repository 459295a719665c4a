#include "store/Query.h"

#include "store/Connection.h"
#include "store/EngineError.h"
#include "store/LocalSql.h"
#include "store/TableFiles.h"

#include <QSet>
#include <sqlite3.h>

namespace qv {

namespace {

QString positionedMessage(const QString& text, const TranslatedSql& translated, sqlite3* db) {
    QString message = germanSqliteMessage(QString::fromUtf8(sqlite3_errmsg(db)));
    const int offset = sqlite3_error_offset(db);
    if (offset >= 0) {
        // SQLite counts bytes of the UTF-8 text; the map counts characters.
        const QByteArray utf8 = translated.sql.toUtf8();
        const int characters = int(QString::fromUtf8(utf8.left(offset)).size());
        message += QStringLiteral(" (%1)").arg(
            describePosition(text, translated.originalOffset(characters)));
    }
    return message;
}

FieldDef resultField(sqlite3_stmt* stmt, int column, const TranslatedSql& translated,
                     const RowStore& rows) {
    const QString name = QString::fromUtf8(sqlite3_column_name(stmt, column));
    const char* schema = sqlite3_column_database_name(stmt, column);
    const char* origin = sqlite3_column_origin_name(stmt, column);
    if (schema && origin) {
        for (const AttachedTable& t : translated.attachments) {
            if (t.schema != QString::fromUtf8(schema))
                continue;
            for (FieldDef f : t.table.fields) {
                if (f.name.compare(QString::fromUtf8(origin), Qt::CaseInsensitive) == 0) {
                    f.name = name;
                    f.required = false;
                    return f;
                }
            }
        }
    }
    if (const char* declared = sqlite3_column_decltype(stmt, column)) {
        FieldDef f = fieldFromDeclaration(name, QString::fromUtf8(declared), false, false);
        f.required = false;
        return f;
    }
    // An expression: its type is what its values are.
    const RowStore::ColumnProfile p = rows.profile(column);
    FieldDef f;
    f.name = name;
    if (p.anyText) {
        f.type = p.maxTextLength > 255 ? FieldType::Memo : FieldType::Text;
        f.size = p.maxTextLength > 255 ? 0 : std::max(p.maxTextLength, 1);
    } else if (p.anyReal) {
        f.type = FieldType::Number;
    } else if (p.anyInteger) {
        f.type = FieldType::Integer;
    } else {
        f.type = FieldType::Text;
        f.size = 20;
    }
    return f;
}

void makeNamesUnique(FieldList& fields) {
    QSet<QString> seen;
    for (FieldDef& f : fields) {
        QString name = f.name.isEmpty() ? QStringLiteral("Feld") : f.name;
        QString candidate = name;
        for (int n = 1; seen.contains(candidate.toLower()); ++n)
            candidate = name + QLatin1Char('_') + QString::number(n);
        f.name = candidate;
        seen.insert(candidate.toLower());
    }
}

} // namespace

Query::Query(QObject* parent) : DataSet(parent) {
}

void Query::doOpen() {
    const QString text = sql();
    if (text.trimmed().isEmpty())
        throw EngineError(QStringLiteral("Die Abfrage ist leer."));
    const FolderCatalog catalog(m_folder);
    const TranslatedSql translated = translateLocalSql(text, catalog);
    m_translated = translated.sql;

    Connection connection(QString(), Connection::Mode::Memory);
    for (const AttachedTable& t : translated.attachments)
        connection.attach(t.table.filePath, t.schema, true);

    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = translated.sql.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(connection.handle(), utf8.constData(), int(utf8.size()), &stmt, &tail) !=
        SQLITE_OK)
        throw EngineError(positionedMessage(text, translated, connection.handle()));
    Statement statement(&connection, stmt);
    if (tail && QByteArray(tail).trimmed().size() > 0 && QByteArray(tail).trimmed() != ";")
        throw EngineError(QStringLiteral("Eine Abfrage darf nur aus einer Anweisung bestehen."));
    if (!sqlite3_stmt_readonly(stmt) || sqlite3_column_count(stmt) == 0)
        throw EngineError(QStringLiteral("Erlaubt sind nur Abfragen, die Datensätze liefern "
                                         "(SELECT); die Daten bleiben unverändert."));

    RowStore rows(sqlite3_column_count(stmt));
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            rows.appendFromStatement(stmt);
            continue;
        }
        if (rc == SQLITE_DONE)
            break;
        throw EngineError(positionedMessage(text, translated, connection.handle()));
    }
    FieldList fields;
    for (int c = 0; c < rows.columnCount(); ++c)
        fields.append(resultField(stmt, c, translated, rows));
    makeNamesUnique(fields);
    statement = Statement();
    m_rows = std::move(rows);
    setFields(fields);
}

void Query::doClose() {
    m_rows.clear();
}

} // namespace qv
