/*
 * Records one page drawn by a caller's function into the page store and shows it in the preview. A
 * small guard saves the store's orientation before it is changed and puts it back in its
 * destructor, so the old orientation returns on the normal path, on the false return after
 * BeginReport and when the drawing throws.
 */
#include "reports/widgets/PicturePrinting.h"

#include <QPainter>
#include <QRectF>

namespace qv {

namespace {

// Puts the store's orientation back however the preview ends.
class OrientationKept {
public:
    explicit OrientationKept(TPGPrinter& store)
        : m_store(store), m_orientation(store.orientation()) {}
    ~OrientationKept() {
        if (m_store.orientation() != m_orientation)
            m_store.setOrientation(m_orientation);
    }
    OrientationKept(const OrientationKept&) = delete;
    OrientationKept& operator=(const OrientationKept&) = delete;

private:
    TPGPrinter& m_store;
    TPrinterOrientation m_orientation;
};

} // namespace

bool previewDrawnPage(TPGPrinter& store, const QString& title, TPrinterOrientation orientation,
                      const PageDrawing& draw) {
    // Checked before the guard exists, so a busy store is left wholly untouched.
    if (store.state() == TPGPrinter::State::MakingPages)
        return false;
    OrientationKept kept(store);
    store.setOrientation(orientation);
    store.BeginReport(); // drops the pages a preview left, if any
    // When BeginReport does not reach page making, nothing is drawn; the guard still restores the
    // orientation.
    if (store.state() != TPGPrinter::State::MakingPages)
        return false;
    store.setTitle(title);
    QPainter* canvas = store.canvas();
    try {
        draw(*canvas, QRectF(0, 0, store.printableWidth(), store.printableHeight()));
    } catch (...) {
        // A throw from the drawing drops the half-made page and skips EndReport and the preview
        // before it passes on.
        store.ClearPages();
        throw;
    }
    store.EndReport();
    store.ShowPreview();
    store.ClearPages();
    return true;
}

} // namespace qv
