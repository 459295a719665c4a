/*
 * Preview window for the page store's pages. TPGCustomPreview paints the current page scaled by a
 * zoom percentage, TPGPreview scrolls it and works out the zoom from the window size in the
 * fit-page and page-width modes, and TPGStandardPreview adds the tool bar, page keys, printing,
 * saving, loading and PDF export. The store's current page is the shared state: the buttons and
 * keys change it through showPage, which renews the status label and button states, and each paint
 * reads it.
 */
#include "reports/widgets/TPGStandardPreview.h"

#include "components/widgets/DialogService.h"
#include "components/widgets/Named.h"
#include "reports/TPGPrinter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPicture>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace qv {

namespace {

const QString reportFileFilter = QStringLiteral("Pagora-Dateien (*.PGR)");

// std::lround rounds halves away from zero: 2.5 gives 3.
int rounded(double value) {
    return int(std::lround(value));
}

// The hourglass while long work runs.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    // The destructor restores the cursor also when the guarded work throws.
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// The page picture ------------------------------------------------------------

TPGCustomPreview::TPGCustomPreview(TPGPrinter& store, QWidget* parent)
    : QWidget(parent), m_store(store) {
    setObjectName(QStringLiteral("TPGCustomPreview"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TPGCustomPreview::setZoom(int zoom) {
    // The widget is 4 pixels larger than the scaled page, room for the border and the shadow
    // paintEvent draws. Example: page width 794 at zoom 50 gives 397 + 4 = 401 pixels.
    m_zoom = std::max(1, zoom);
    resize(rounded(m_store.pageWidth() * m_zoom / 100.0) + 4,
           rounded(m_store.pageHeight() * m_zoom / 100.0) + 4);
    update();
}

void TPGCustomPreview::paintEvent(QPaintEvent*) {
    // Nothing is painted until the store holds finished pages.
    if (m_store.state() != TPGPrinter::State::PagesReady || m_store.pageCount() == 0)
        return;
    QPainter painter(this);
    const int w = width(), h = height();
    // The sheet leaves 3 pixels at right and bottom for the shadow strips.
    const QRect sheet(0, 0, w - 3, h - 3);
    painter.fillRect(sheet, Qt::white);
    // The printable area sits at the page offset scaled by the zoom, 1 pixel in for the border.
    // Example: left offset 38 at zoom 200 gives 76 + 1 = 77.
    const QRectF target(rounded(m_zoom * m_store.offsetLeft() / 100.0) + 1,
                        rounded(m_zoom * m_store.offsetTop() / 100.0) + 1,
                        rounded(m_zoom * m_store.printableWidth() / 100.0),
                        rounded(m_zoom * m_store.printableHeight() / 100.0));
    const QPicture& page = m_store.page(m_store.currentPage());
    // The rendered image is cached and drawn again only when its size changes with the zoom or the
    // shown page's picture data differs.
    if (m_page.size() != target.size().toSize() || m_pageData != page.data()) {
        m_page = QImage(target.size().toSize(), QImage::Format_RGB32);
        m_page.fill(Qt::white);
        QPainter pagePainter(&m_page);
        pagePainter.setRenderHint(QPainter::Antialiasing);
        pagePainter.setRenderHint(QPainter::TextAntialiasing);
        m_store.drawPage(pagePainter, m_store.currentPage(), QRectF(QPointF(0, 0), target.size()));
        m_pageData = page.data();
    }
    painter.drawImage(target.topLeft(), m_page);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(sheet);
    // Two black 2-pixel strips along the right and bottom edges, starting 2 pixels in, form the
    // shadow.
    painter.fillRect(QRect(w - 2, 2, 2, h - 2), Qt::black);
    painter.fillRect(QRect(2, h - 2, w - 2, 2), Qt::black);
}

// The page view -----------------------------------------------------------------

TPGPreview::TPGPreview(TPGPrinter& store, QWidget* parent) : QScrollArea(parent), m_store(store) {
    setObjectName(QStringLiteral("TPGPreview"));
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignCenter);
    // The picture keeps its zoomed size and the area scrolls it, instead of stretching it to the
    // viewport.
    setWidgetResizable(false);
    setBackgroundRole(QPalette::Dark);
    m_picture = new TPGCustomPreview(store, this);
    setWidget(m_picture);
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
}

int TPGPreview::PageNumber() const {
    return m_store.currentPage();
}

void TPGPreview::setPageNumber(int page) {
    // The same page, or one outside 1 to pageCount, is ignored; a real change scrolls back to the
    // top left and repaints.
    if (page == m_store.currentPage() || page < 1 || page > m_store.pageCount())
        return;
    m_store.SetCurrentPage(page);
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    m_picture->update();
}

int TPGPreview::computedZoom() const {
    const QSize view = viewport()->size();
    // At least 1 keeps an empty store from dividing by zero.
    const double pageWidth = std::max(1, m_store.pageWidth());
    const double pageHeight = std::max(1, m_store.pageHeight());
    // 98 instead of 100 leaves a small margin. Example: viewport 500 wide, page 794 wide gives 500
    // / 794 × 98 = 61.7, so 62; fit-page also takes the height zoom when it is smaller.
    const int byWidth = rounded(view.width() / pageWidth * 98);
    if (m_mode == ZoomMode::PageWidth)
        return byWidth;
    return std::min(byWidth, rounded(view.height() / pageHeight * 98));
}

void TPGPreview::setZoomMode(ZoomMode mode) {
    m_mode = mode;
    layoutPage();
}

void TPGPreview::setZoom(int percent) {
    // A fixed zoom ends the automatic modes, so later resizes keep it.
    m_mode = ZoomMode::Fixed;
    m_picture->setZoom(percent);
    layoutPage();
}

void TPGPreview::layoutPage() {
    if (m_mode != ZoomMode::Fixed)
        m_picture->setZoom(computedZoom());
    else
        m_picture->setZoom(m_picture->zoom());
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

void TPGPreview::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // Only the automatic modes follow the window size.
    if (m_mode != ZoomMode::Fixed)
        layoutPage();
}

// The preview window ------------------------------------------------------------

TPGStandardPreview::TPGStandardPreview(TPGPrinter& store, QWidget* parent)
    : QDialog(parent), m_store(store) {
    setObjectName(QStringLiteral("TPGStandardPreview"));
    setWindowTitle(TPGPrinter::versionText());
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(500, 400);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* toolBar = named(new QWidget(this), "ToolBarPanel");
    toolBar->setFixedHeight(32);
    layout->addWidget(toolBar);
    m_preview = new TPGPreview(store, this);
    m_preview->installEventFilter(this);
    layout->addWidget(m_preview, 1);

    // Tool buttons are 28 pixels wide at fixed left edges; the buttons after the status label are
    // placed from its width.
    QToolButton* fit =
        addButton("BtnFitPage", 15, 28, QStringLiteral("▣"), tr("In Fenster anpassen"));
    QToolButton* full = addButton("Btn100", 43, 28, QStringLiteral("1:1"), tr("100%"));
    QToolButton* width = addButton("BtnPageWidth", 71, 28, QStringLiteral("↔"), tr("Seitenbreite"));
    m_first = addButton("BtnFirst", 109, 28, QStringLiteral("|◀"), tr("Erste Seite"));
    m_prior = addButton("BtnPrior", 137, 28, QStringLiteral("◀"), tr("Vorherige Seite"));
    m_status = named(new QLabel(toolBar), "StatusPanel");
    m_status->setFrameShape(QFrame::Panel);
    m_status->setFrameShadow(QFrame::Sunken);
    m_status->setAlignment(Qt::AlignCenter);
    // Wide enough for five-digit page numbers in the label's own font; the
    // buttons right of it move along.
    const int statusWidth =
        std::max(110, m_status->fontMetrics().horizontalAdvance(statusFor(88888, 88888)) +
                          2 * m_status->frameWidth() + 12);
    m_status->setGeometry(165, 2, statusWidth, 28);
    const int x = 165 + statusWidth;
    m_next = addButton("BtnNext", x, 28, QStringLiteral("▶"), tr("Nächste Seite"));
    m_last = addButton("BtnLast", x + 28, 28, QStringLiteral("▶|"), tr("Letzte Seite"));
    m_print = addButton("BtnPrint", x + 56, 36, tr("Druck"), tr("Bericht drucken"));
    QToolButton* save = addButton("BtnSave", x + 92, 36, tr("Sich."), tr("Bericht speichern"));
    QToolButton* load = addButton("BtnLoad", x + 128, 36, tr("Laden"), tr("Bericht laden"));
    auto* close = named(new QPushButton(tr("&Beenden"), toolBar), "BtnBeenden");
    close->setGeometry(x + 164, 2, 60, 28);
    close->setAutoDefault(false);
    auto* pdf = named(new QPushButton(tr("Als PDF speichern"), toolBar), "BtnPdf");
    pdf->setGeometry(x + 230, 2, std::max(130, pdf->sizeHint().width()), 28);
    pdf->setAutoDefault(false);
    // Restored from maximised, the window still shows the whole tool bar.
    resize(std::max(this->width(), pdf->geometry().right() + 10), height());
    pdf->setToolTip(tr("Bericht als PDF-Datei speichern"));

    connect(fit, &QToolButton::clicked, this,
            [this] { m_preview->setZoomMode(TPGPreview::ZoomMode::FitPage); });
    connect(full, &QToolButton::clicked, this, [this] { m_preview->setZoom(100); });
    connect(width, &QToolButton::clicked, this,
            [this] { m_preview->setZoomMode(TPGPreview::ZoomMode::PageWidth); });
    connect(m_first, &QToolButton::clicked, this, [this] { showPage(1); });
    connect(m_prior, &QToolButton::clicked, this, [this] { showPage(m_store.currentPage() - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { showPage(m_store.currentPage() + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { showPage(m_store.pageCount()); });
    connect(m_print, &QToolButton::clicked, this, &TPGStandardPreview::printReport);
    connect(save, &QToolButton::clicked, this, &TPGStandardPreview::saveReport);
    connect(load, &QToolButton::clicked, this, &TPGStandardPreview::loadReport);
    // Beenden closes the dialog as rejected, so exec returns then.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(pdf, &QPushButton::clicked, this, &TPGStandardPreview::exportPdf);
    renewStatus();
}

QToolButton* TPGStandardPreview::addButton(const char* name, int left, int width,
                                           const QString& caption, const QString& hint) {
    auto* button =
        named(new QToolButton(findChild<QWidget*>(QStringLiteral("ToolBarPanel"))), name);
    button->setGeometry(left, 2, width, 28);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

QString TPGStandardPreview::statusText() const {
    return m_status->text();
}

QString TPGStandardPreview::statusFor(int page, int count) {
    // Example: page 3 of 12 gives "Seite 3 von 12", each part passed through tr.
    return tr("Seite") + QLatin1Char(' ') + QString::number(page) + QLatin1Char(' ') + tr("von") +
           QLatin1Char(' ') + QString::number(count);
}

void TPGStandardPreview::renewStatus() {
    const int page = m_store.currentPage(), count = m_store.pageCount();
    m_status->setText(statusFor(page, count));
    // With a single page all four navigation buttons are disabled.
    m_first->setEnabled(page > 1);
    m_prior->setEnabled(page > 1);
    m_next->setEnabled(page < count);
    m_last->setEnabled(page < count);
    // Printing stays disabled while a print runs or the store cannot print.
    m_print->setEnabled(!m_printing && m_store.printingPossible());
}

void TPGStandardPreview::showPage(int page) {
    m_preview->setPageNumber(page);
    renewStatus();
}

void TPGStandardPreview::printReport() {
    // If events are processed while PrintPages runs, this flag refuses a second print started
    // then; the disabled button shows it.
    if (m_printing || !m_store.printingPossible())
        return;
    m_printing = true;
    renewStatus();
    m_store.PrintPages();
    m_printing = false;
    renewStatus();
}

void TPGStandardPreview::saveReport() {
    DialogService::FileRequest request;
    request.caption = tr("Bericht speichern");
    request.filter = reportFileFilter;
    request.defaultSuffix = QStringLiteral("PGR");
    request.parent = this;
    const auto file = DialogService::instance().saveFile(request);
    // A cancelled file dialog does nothing.
    if (!file)
        return;
    QString error;
    bool saved = false;
    {
        WaitCursor wait;
        saved = m_store.SavePages(*file, &error);
    }
    // A failure without error text is not reported.
    if (!saved && !error.isEmpty())
        DialogService::instance().error(error, this);
}

void TPGStandardPreview::loadReport() {
    DialogService::FileRequest request;
    request.caption = tr("Bericht laden");
    request.filter = reportFileFilter;
    request.defaultSuffix = QStringLiteral("PGR");
    request.parent = this;
    const auto file = DialogService::instance().openFile(request);
    if (!file)
        return;
    QString error;
    if (!m_store.LoadPages(*file, &error)) {
        if (!error.isEmpty())
            DialogService::instance().error(error, this);
        return;
    }
    // After a load the view goes to page 1, lays out for the new page size, repaints and renews
    // the status; a failed load leaves the view as it was.
    m_store.SetCurrentPage(1);
    m_preview->layoutPage();
    m_preview->picture()->update();
    renewStatus();
}

void TPGStandardPreview::exportPdf() {
    DialogService::FileRequest request;
    request.caption = tr("Als PDF speichern");
    request.filter = QStringLiteral("PDF-Dateien (*.pdf)");
    request.defaultSuffix = QStringLiteral("pdf");
    request.parent = this;
    const auto file = DialogService::instance().saveFile(request);
    if (!file)
        return;
    QString error;
    bool written = false;
    {
        WaitCursor wait;
        written = m_store.exportPdf(*file, &error);
    }
    if (!written && !error.isEmpty())
        DialogService::instance().error(error, this);
}

bool TPGStandardPreview::eventFilter(QObject* watched, QEvent* event) {
    // Page Up and Page Down on the scroll area would only scroll; they are sent to the page
    // navigation and stopped here.
    if (watched == m_preview && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TPGStandardPreview::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageDown:
        showPage(m_store.currentPage() + 1);
        return;
    case Qt::Key_PageUp:
        showPage(m_store.currentPage() - 1);
        return;
    case Qt::Key_Home:
        // Ctrl+Home and Ctrl+End go to the first and last page; without Ctrl the keys fall
        // through.
        if (event->modifiers() & Qt::ControlModifier) {
            showPage(1);
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            showPage(m_store.pageCount());
            return;
        }
        break;
    default:
        break;
    }
    // Every other key gets QDialog's own handling, where Escape closes the window.
    QDialog::keyPressEvent(event);
}

} // namespace qv
