/*
 * Builds the SELECT for the cash-book filter and sums the Betrag column of the result, either in
 * SQLite or by walking the rows. The sum is then formatted as a money label.
 */
#include "evaluations/CashBookEvaluation.h"

#include "evaluations/TotalLabels.h"
#include "store/LocalSql.h"
#include "store/Query.h"

namespace qv::cashbook {

QString sqlText(const Filter& filter) {
    QString sql = QStringLiteral("SELECT * FROM Kasse ");
    switch (filter.choice) {
    case Choice::Nothing:
        break;
    case Choice::Kind:
        sql += QStringLiteral("WHERE Art = ") + quoteSqlValue(filter.kind);
        break;
    case Choice::Period:
        sql += QStringLiteral("WHERE Datum >= ") + quoteSqlValue(filter.from);
        sql += QStringLiteral(" and Datum <= ") + quoteSqlValue(filter.to);
        break;
    }
    if (filter.thisVehicleOnly) {
        // The vehicle condition opens the WHERE only when no kind or period condition did. A kind
        // plus a plate gives "WHERE Art = … AND Fahrzeug = …".
        sql +=
            filter.choice == Choice::Nothing ? QStringLiteral("WHERE ") : QStringLiteral(" AND ");
        sql += QStringLiteral("Fahrzeug = ") + quoteSqlValue(filter.plate);
    }
    return sql;
}

double total(const Query& result) {
    return result.aggregate({QStringLiteral("TOTAL(\"Betrag\")")}).value(0).toDouble();
}

double totalOfRows(DataSet& rows) {
    double sum = 0.0;
    for (rows.first(); !rows.eof(); rows.next())
        sum += rows.asFloat(QStringLiteral("Betrag"));
    return sum;
}

QString totalLabel(double total) {
    return totals::money(total);
}

} // namespace qv::cashbook
