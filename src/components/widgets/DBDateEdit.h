#pragma once

#include "components/widgets/DBEdit.h"

namespace qv {

// A date input DD.MM.YYYY bound to a field: a date field, or a text field
// that keeps a date as text. An empty input reads "  .  .    " and stores
// nothing; anything else must be a real date before the record is saved. A
// text field receives the date as DD.MM.YYYY.
class DBDateEdit : public DBEdit {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget* parent = nullptr);

protected:
    QString inputText() const override;
    void showValue() override;
    void checkInput(const QString& text) const override;
};

} // namespace qv
