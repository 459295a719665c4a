#pragma once

#include <QDialog>
#include <QImage>
#include <QScrollArea>

class QLabel;
class QToolButton;
class QPushButton;

namespace qv {

class TPGPrinter;

// The page picture: the current page at the preview's zoom, with border
// and shadow.
class TPGCustomPreview : public QWidget {
    Q_OBJECT
public:
    TPGCustomPreview(TPGPrinter& store, QWidget* parent);
    void setZoom(int zoom);
    int zoom() const { return m_zoom; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TPGPrinter& m_store;
    int m_zoom = 100;
    // The page as last drawn: turning back and forth or repainting after a
    // scroll draws only an image.
    QImage m_page;
    const char* m_pageData = nullptr;
};

// The page view: scrolls the page picture and keeps the zoom mode.
class TPGPreview : public QScrollArea {
    Q_OBJECT
public:
    enum class ZoomMode { FitPage, PageWidth, Fixed };

    TPGPreview(TPGPrinter& store, QWidget* parent);

    int PageNumber() const;
    void setPageNumber(int page);
    ZoomMode zoomMode() const { return m_mode; }
    void setZoomMode(ZoomMode mode);
    void setZoom(int percent); // fixed percentage
    int zoom() const { return m_picture->zoom(); }
    void layoutPage(); // after a zoom or a new set of pages
    TPGCustomPreview* picture() const { return m_picture; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int computedZoom() const;

    TPGPrinter& m_store;
    TPGCustomPreview* m_picture;
    ZoomMode m_mode = ZoomMode::FitPage;
};

// The preview window: the pages of the store with zoom, navigation,
// printing, saving, loading and PDF export.
class TPGStandardPreview : public QDialog {
    Q_OBJECT
public:
    explicit TPGStandardPreview(TPGPrinter& store, QWidget* parent = nullptr);

    TPGPreview* preview() const { return m_preview; }
    QString statusText() const;

    void showPage(int page);
    void printReport();
    void saveReport();
    void loadReport();
    void exportPdf();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Page Up and Page Down turn pages also while the page view has the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* addButton(const char* name, int left, int width, const QString& caption,
                           const QString& hint);
    static QString statusFor(int page, int count);
    void renewStatus();

    TPGPrinter& m_store;
    TPGPreview* m_preview;
    QLabel* m_status;
    QToolButton *m_first, *m_prior, *m_next, *m_last, *m_print;
    bool m_printing = false;
};

} // namespace qv
