/*
 * Helpers that find named child widgets and drive them with simulated keyboard and mouse input.
 * Every lookup goes through findNamedChild, which reports a failure at the caller's source
 * location and returns null when nothing matches. replaceText, click and setChecked each start
 * with that lookup and return false on any failure, so a test can stop early. setChecked clicks
 * through click, so a hidden or disabled button fails there too.
 */
#include "WidgetInput.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

namespace qv::test {

QWidget* findNamedChild(const QWidget* root, const QString& name, const char* typeName,
                        QWidget* (*cast)(QObject*), std::source_location where) {
    if (!root) {
        reportFailure(QStringLiteral("no window to look for \"%1\" in").arg(name), where);
        return nullptr;
    }
    // findChildren searches the whole subtree by objectName, and several objects may share a name,
    // so the first one that cast (qobject_cast to T) accepts is returned; for example, with a
    // QLabel and a QLineEdit both named "user" and T as QLineEdit, the edit is found.
    const QList<QObject*> found = root->findChildren<QObject*>(name);
    for (QObject* object : found) {
        if (QWidget* widget = cast(object))
            return widget;
    }
    reportFailure(QStringLiteral("%1 \"%2\" not found in %3 \"%4\"")
                      .arg(QLatin1String(typeName), name,
                           QLatin1String(root->metaObject()->className()), root->objectName()),
                  where);
    return nullptr;
}

void typeText(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n')) {
            QTest::keyClick(widget, Qt::Key_Return);
        } else if (c == QLatin1Char('\t')) {
            QTest::keyClick(widget, Qt::Key_Tab);
        } else if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
            QTest::keyClick(widget, char(c.unicode()));
        } else {
            // A surrogate pair is one character: send both halves in one event.
            const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, length),
                                Qt::NoModifier);
            i += length - 1;
        }
    }
}

bool replaceText(const QWidget* root, const QString& name, const QString& text,
                 std::source_location where) {
    QWidget* widget = child<QWidget>(root, name, where);
    if (!widget)
        return false;
    QLineEdit* edit = qobject_cast<QLineEdit*>(widget);
    // A combo box that is not editable has no line edit, so edit stays null and the failure below
    // is reported.
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        edit = combo->lineEdit();
    if (!edit) {
        reportFailure(QStringLiteral("\"%1\" is no line edit").arg(name), where);
        return false;
    }
    // Focus and selection come first so that typing replaces the old content; with empty text,
    // Delete removes the selection.
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        typeText(edit, text);
    return true;
}

namespace {

// The middle of a push button; the indicator of a check box or option
// button, whose label may end well before the middle of its widget.
QPoint clickPoint(const QAbstractButton* button) {
    const QRect rect = button->rect();
    if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button)) {
        // The indicator is taken 6 pixels from the leading edge; qBound keeps the point inside
        // narrow buttons, so a width of 4 gives rect.right() 3 and x 3.
        const int x = button->layoutDirection() == Qt::RightToLeft ? rect.right() - 6 : 6;
        return {qBound(0, x, rect.right()), rect.center().y()};
    }
    return rect.center();
}

} // namespace

bool click(const QWidget* root, const QString& name, std::source_location where) {
    auto* button = child<QAbstractButton>(root, name, where);
    if (!button)
        return false;
    if (!button->isVisible() || !button->isEnabled()) {
        reportFailure(QStringLiteral("button \"%1\" is %2")
                          .arg(name, button->isVisible() ? QStringLiteral("disabled")
                                                         : QStringLiteral("hidden")),
                      where);
        return false;
    }
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, clickPoint(button));
    return true;
}

bool setChecked(const QWidget* root, const QString& name, bool checked,
                std::source_location where) {
    auto* button = child<QAbstractButton>(root, name, where);
    if (!button)
        return false;
    // The button is clicked only when its state differs, and the state is checked again
    // afterwards, so a click that did not toggle it is reported.
    if (button->isChecked() != checked && !click(root, name, where))
        return false;
    if (button->isChecked() != checked) {
        reportFailure(QStringLiteral("\"%1\" did not change its state").arg(name), where);
        return false;
    }
    return true;
}

} // namespace qv::test
