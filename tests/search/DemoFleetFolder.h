#pragma once

// The demo fleet for the search tests: filled once per test program (filling
// takes a while, every record is synced), and copied for each test that
// changes tables.
#include "store/DemoFleet.h"
#include "store/Table.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

namespace qv {
namespace test {

// The date the demo fleet is built around.
inline QDate demoToday() {
    return QDate(2024, 6, 15);
}

// The demo fleet plus one vehicle "X-12" whose driver's name holds a double
// quote. Read-only for the tests: copy it to change it.
inline QString demoFleetFolder() {
    static TempFolder folder;
    static const bool filled = [] {
        folder.withTables();
        fillDemoFleet(folder.path(), demoToday());
        Table master(folder.path(), QStringLiteral("Master.db"));
        master.open();
        master.append();
        master.setValue(QStringLiteral("Kennzeichen"), QStringLiteral("X-12"));
        master.setValue(QStringLiteral("Marke"), QStringLiteral("Anhänger"));
        master.setValue(QStringLiteral("Fahrer"), QStringLiteral("O\"Neil, Sean"));
        master.post();
        return true;
    }();
    Q_UNUSED(filled)
    return folder.path();
}

// A fresh copy of the demo fleet in a folder of its own.
class DemoFleetCopy : public TempFolder {
public:
    DemoFleetCopy() {
        const QDir source(demoFleetFolder());
        for (const QString& name : source.entryList(QDir::Files))
            QFile::copy(source.filePath(name), filePath(name));
    }
};

// The plates of the rows of a data set, in its order.
inline QStringList platesOf(DataSet& rows) {
    return columnValues(rows, QStringLiteral("Kennzeichen"));
}

// The plates in a table file of `folder`, in table order.
inline QStringList platesInTable(const QString& folder, const QString& table) {
    return columnValues(folder, table, QStringLiteral("Kennzeichen"));
}

} // namespace test
} // namespace qv
