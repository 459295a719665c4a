/*
 * A dialog shows the users table in a two-column grid (User and Passwort, 150 pixels each) through
 * a data source it owns. Its single confirm button saves the grid's pending edit and closes the
 * dialog as accepted.
 */
#include "main/widgets/TSysopForm.h"

#include "components/widgets/DBGrid.h"
#include "store/DataSource.h"
#include "store/Table.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

TSysopForm::TSysopForm(Table* users, QWidget* parent)
    : QDialog(parent), m_users(new DataSource(users, this)) {
    setObjectName(QStringLiteral("TSysopForm"));
    setWindowTitle(QStringLiteral("QV-Pendrova"));
    DBGSysop = new DBGrid(this);
    DBGSysop->setObjectName(QStringLiteral("DBGSysop"));
    DBGSysop->setDataSource(m_users);
    DBGSysop->setColumns(
        {{QStringLiteral("User"), {}, 150}, {QStringLiteral("Passwort"), {}, 150}});
    BBestaetigen = new QPushButton(QStringLiteral("Bestätigen"), this);
    BBestaetigen->setObjectName(QStringLiteral("BBestaetigen"));
    // The open edit is posted before accept(), so a value still being typed counts when the dialog
    // closes.
    connect(BBestaetigen, &QPushButton::clicked, this, [this] {
        DBGSysop->postPendingEdit();
        accept();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BBestaetigen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGSysop, 1);
    layout->addLayout(buttons);
    resize(360, 260);
}

} // namespace qv
