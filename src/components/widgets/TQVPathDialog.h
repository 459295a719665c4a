#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {

class GradientCaption;

// The texts of the folder chooser in one language.
struct PathDialogTexts {
    QString caption;
    QString foldersLabel;
    QString driveLabel;
    QString ok;
    QString cancel;

    static PathDialogTexts german();
    static PathDialogTexts english();
};

// The dialog of the folder chooser TQVPath: a drive box (the root folder,
// the mounted volumes and the user's home), the folder list of the chosen
// drive, a label with the current folder, OK and Cancel.
//
// The folder list shows the way from the drive down to the open folder and
// the folders in it. Selecting an entry makes it the current folder; a
// double click or Return opens it, Backspace opens the folder above. Return
// on the open folder itself confirms the dialog.
class TQVPathDialog : public QDialog {
    Q_OBJECT

public:
    explicit TQVPathDialog(QWidget* parent = nullptr);
    ~TQVPathDialog() override;

    void applyTexts(const PathDialogTexts& texts);

    // Opens `folder` in the list when it is an existing folder; false (the
    // list stays where it is) otherwise.
    bool openFolder(const QString& folder);
    // The folder the dialog confirms: the selected entry of the list.
    QString currentFolder() const;
    QString openedFolder() const { return m_opened; }

    // The roots the drive box offers, in its order.
    static QStringList driveRoots();

    GradientCaption* Caption = nullptr;
    QLabel* LDrive = nullptr;
    QComboBox* DriveComboBox1 = nullptr;
    QLabel* LFolders = nullptr;
    QTreeWidget* DirectoryListBox1 = nullptr;
    QLabel* DirLabel = nullptr;
    QPushButton* BOK = nullptr;
    QPushButton* BCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    void fillDrives();
    void selectDriveOf(const QString& folder);
    void fillFolderList(const QString& folder);
    void showCurrentFolder();
    QString driveRootOf(const QString& folder) const;
    static QString pathOf(const QTreeWidgetItem* item);

    QString m_opened;
};

} // namespace qv
