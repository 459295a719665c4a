/*
 * Builds the folder chooser. Its drive box holds the root, the mounted non-system volumes and the
 * home folder. Its list shows the chain from the matching drive root down to the open folder, plus
 * that folder's subfolders. Every change of the open folder goes through openFolder, which cleans
 * the path, selects the drive whose root is the longest match and refills the list. m_opened holds
 * the open folder, while the list's current item gives the folder the dialog confirms. An event
 * filter on the list turns Return and Backspace into opening the selection or the folder above.
 */
#include "components/widgets/TQVPathDialog.h"

#include "components/widgets/GradientCaption.h"
#include "components/widgets/Named.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStorageInfo>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv {

// The values follow the struct's field order: caption, folders label, drive label, OK, Cancel.
PathDialogTexts PathDialogTexts::german() {
    return {QStringLiteral("Verzeichnis auswählen"), QStringLiteral("Verzeichnisse :"),
            QStringLiteral("Laufwerk :"), QStringLiteral("OK"), QStringLiteral("Abbruch")};
}

PathDialogTexts PathDialogTexts::english() {
    return {QStringLiteral("Choose folder"), QStringLiteral("Folders :"), QStringLiteral("Drive :"),
            QStringLiteral("OK"), QStringLiteral("Cancel")};
}

namespace {

// Item data role under which each list entry keeps its full folder path, while the shown text may
// be only the folder name.
constexpr int PathRole = Qt::UserRole;

// Absolute, normalized form: a relative path resolves against the current folder, and "." and ".."
// steps are removed. From /home/u, "a/../b" gives /home/u/b.
QString cleanFolder(const QString& folder) {
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

// Prefix test on whole path components: /media/usb2 is not below /media/usb, but /media/usb itself
// and /media/usb/x are. The root "/" contains every absolute path.
bool isBelow(const QString& folder, const QString& root) {
    if (root == QLatin1String("/"))
        return folder.startsWith(QLatin1Char('/'));
    return folder == root || folder.startsWith(root + QLatin1Char('/'));
}

// Mount points of the system's own file systems are no place for a backup.
bool isSystemMount(const QString& root) {
    static const QStringList systemFolders = {QStringLiteral("/proc"), QStringLiteral("/sys"),
                                              QStringLiteral("/dev"),  QStringLiteral("/run"),
                                              QStringLiteral("/snap"), QStringLiteral("/boot")};
    // Removable media mounted under /run/media count as user drives, although the rest of /run is
    // excluded.
    if (isBelow(root, QStringLiteral("/run/media")))
        return false;
    for (const QString& folder : systemFolders) {
        if (isBelow(root, folder))
            return true;
    }
    return false;
}

// A root such as "/" has no file name, so the whole path is shown with native separators instead.
QString folderName(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? QDir::toNativeSeparators(path) : name;
}

} // namespace

// The dialog starts in the process's current folder and falls back to home when that is not an
// existing folder. Its texts stay English until applyTexts is called again.
TQVPathDialog::TQVPathDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("TQVPathDialog"));
    buildLayout();
    applyTexts(PathDialogTexts::english());
    fillDrives();
    if (!openFolder(QDir::currentPath()))
        openFolder(QDir::homePath());

    connect(BOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    // activated fires only on a user choice, not on setCurrentIndex in selectDriveOf, so syncing
    // the box from openFolder does not reopen anything. Picking a drive opens its root.
    connect(DriveComboBox1, &QComboBox::activated, this,
            [this](int index) { openFolder(DriveComboBox1->itemData(index).toString()); });
    connect(DirectoryListBox1, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { openFolder(pathOf(item)); });
    // This is connected after the first fill, so the constructor's fill relies on fillFolderList
    // updating the label itself.
    connect(DirectoryListBox1, &QTreeWidget::currentItemChanged, this,
            &TQVPathDialog::showCurrentFolder);
}

TQVPathDialog::~TQVPathDialog() = default;

void TQVPathDialog::buildLayout() {
    Caption = new GradientCaption(this);
    auto* body = layOutBelowCaption(this, Caption);

    LFolders = named(new QLabel(this), "LFolders");
    body->addWidget(LFolders);
    DirLabel = named(new QLabel(this), "DirLabel");
    // The current path can be selected and copied. Long paths wrap within the list's width instead
    // of widening the dialog.
    DirLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    DirLabel->setMaximumWidth(320);
    DirLabel->setWordWrap(true);
    body->addWidget(DirLabel);
    DirectoryListBox1 = named(new QTreeWidget(this), "DirectoryListBox1");
    DirectoryListBox1->setHeaderHidden(true);
    DirectoryListBox1->setRootIsDecorated(false);
    DirectoryListBox1->setItemsExpandable(false);
    DirectoryListBox1->setIndentation(12);
    DirectoryListBox1->setFixedSize(320, 240);
    // Key presses in the list reach eventFilter before the list handles them.
    DirectoryListBox1->installEventFilter(this);
    LFolders->setBuddy(DirectoryListBox1);
    body->addWidget(DirectoryListBox1);

    LDrive = named(new QLabel(this), "LDrive");
    body->addWidget(LDrive);
    DriveComboBox1 = named(new QComboBox(this), "DriveComboBox1");
    LDrive->setBuddy(DriveComboBox1);
    body->addWidget(DriveComboBox1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BOK = named(new QPushButton(this), "BOK");
    // OK is the default button, so a Return that eventFilter lets pass, on the open folder itself,
    // confirms the dialog.
    BOK->setDefault(true);
    buttons->addWidget(BOK);
    BCancel = named(new QPushButton(this), "BCancel");
    BCancel->setAutoDefault(false);
    buttons->addWidget(BCancel);
    body->addLayout(buttons);

    // The tab order runs list, drive box, OK, Cancel, matching the top-to-bottom layout.
    setTabOrder(DirectoryListBox1, DriveComboBox1);
    setTabOrder(DriveComboBox1, BOK);
    setTabOrder(BOK, BCancel);
}

void TQVPathDialog::applyTexts(const PathDialogTexts& texts) {
    setWindowTitle(texts.caption);
    Caption->setText(texts.caption);
    LFolders->setText(texts.foldersLabel);
    LDrive->setText(texts.driveLabel);
    BOK->setText(texts.ok);
    BCancel->setText(texts.cancel);
}

QStringList TQVPathDialog::driveRoots() {
    // "/" always comes first. Each valid, ready volume not below a system mount and not yet listed
    // follows, in the order QStorageInfo reports them. Home is appended last unless it is already
    // a mount point in the list.
    QStringList roots{QStringLiteral("/")};
    const QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo& volume : volumes) {
        const QString root = volume.rootPath();
        if (volume.isValid() && volume.isReady() && !isSystemMount(root) && !roots.contains(root))
            roots.append(root);
    }
    const QString home = cleanFolder(QDir::homePath());
    if (!roots.contains(home))
        roots.append(home);
    return roots;
}

void TQVPathDialog::fillDrives() {
    DriveComboBox1->clear();
    // The shown text uses native separators, while the item data keeps the raw root for findData
    // and driveRootOf.
    for (const QString& root : driveRoots())
        DriveComboBox1->addItem(QDir::toNativeSeparators(root), root);
}

// The longest listed root containing the folder wins. With roots "/" and "/home/u", the folder
// /home/u/docs maps to /home/u (7 characters beat 1). The result is "/" when nothing matches.
QString TQVPathDialog::driveRootOf(const QString& folder) const {
    QString best;
    for (int i = 0; i < DriveComboBox1->count(); ++i) {
        const QString root = DriveComboBox1->itemData(i).toString();
        if (isBelow(folder, root) && root.size() > best.size())
            best = root;
    }
    return best.isEmpty() ? QStringLiteral("/") : best;
}

// A root missing from the box leaves the box's selection unchanged.
void TQVPathDialog::selectDriveOf(const QString& folder) {
    const int index = DriveComboBox1->findData(driveRootOf(folder));
    if (index >= 0)
        DriveComboBox1->setCurrentIndex(index);
}

// Empty and non-folder paths are rejected before any state changes, so a failed call leaves
// m_opened, the drive box and the list as they were.
bool TQVPathDialog::openFolder(const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    m_opened = cleanFolder(folder);
    selectDriveOf(m_opened);
    fillFolderList(m_opened);
    return true;
}

// The walk goes up with absolutePath, prepending each step, until it meets the drive root. Under
// root /home/u, the folder /home/u/docs/a gives the chain /home/u, /home/u/docs, /home/u/docs/a.
// The "/" test ends the walk even when the root is not an ancestor.
void TQVPathDialog::fillFolderList(const QString& folder) {
    DirectoryListBox1->clear();
    const QString root = driveRootOf(folder);
    QStringList chain{folder};
    for (QString up = folder; up != root && up != QLatin1String("/");) {
        up = QFileInfo(up).absolutePath();
        chain.prepend(up);
    }
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    QTreeWidgetItem* parent = nullptr;
    // Each step becomes the only child of the one before, forming a single nested path. Only the
    // root shows its full path.
    for (const QString& step : std::as_const(chain)) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(DirectoryListBox1);
        item->setText(0, step == root ? QDir::toNativeSeparators(step) : folderName(step));
        item->setData(0, PathRole, step);
        item->setIcon(0, openIcon);
        parent = item;
    }
    const QDir dir(folder);
    const QStringList children =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    // The subfolders hang under the last chain item, which is the open folder, sorted by name
    // without regard to case.
    for (const QString& child : children) {
        auto* item = new QTreeWidgetItem(parent);
        item->setText(0, child);
        item->setData(0, PathRole, dir.filePath(child));
        item->setIcon(0, closedIcon);
    }
    // The user cannot expand items, so everything is expanded here. Making the open folder current
    // means currentFolder equals m_opened until the user selects another entry.
    DirectoryListBox1->expandAll();
    DirectoryListBox1->setCurrentItem(parent);
    DirectoryListBox1->scrollToItem(parent);
    // The direct call covers the constructor's first fill, which runs before currentItemChanged is
    // connected.
    showCurrentFolder();
}

// A null item gives an empty string, which currentFolder reads as no selection.
QString TQVPathDialog::pathOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, PathRole).toString() : QString();
}

// The open folder stands in when nothing is selected.
QString TQVPathDialog::currentFolder() const {
    const QString selected = pathOf(DirectoryListBox1->currentItem());
    return selected.isEmpty() ? m_opened : selected;
}

void TQVPathDialog::showCurrentFolder() {
    DirLabel->setText(QDir::toNativeSeparators(currentFolder()));
}

// Return or Enter on any entry other than the open folder opens that entry and is consumed. On the
// open folder it passes on, so the default button confirms. Backspace opens the parent of the open
// folder; from /home/u that is /home, whose longest root is "/", so the drive box switches too.
bool TQVPathDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DirectoryListBox1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString selected = currentFolder();
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && selected != m_opened) {
            openFolder(selected);
            return true;
        }
        if (key->key() == Qt::Key_Backspace) {
            openFolder(QFileInfo(m_opened).absolutePath());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Each show, after the base class has handled it, centers the whole frame on the available area of
// the dialog's screen. Focus then goes to the list, so its keys reach eventFilter at once.
void TQVPathDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* shown = screen()) {
        QRect area = frameGeometry();
        area.moveCenter(shown->availableGeometry().center());
        move(area.topLeft());
    }
    DirectoryListBox1->setFocus();
}

} // namespace qv
