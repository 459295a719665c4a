#pragma once

#include "reports/TPGPrinter.h"

#include <QString>
#include <functional>

class QPainter;
class QRectF;

namespace qv {

// Draws into the printable area of a page, in page units (1/96 inch).
using PageDrawing = std::function<void(QPainter& painter, const QRectF& area)>;

// Records one page drawn by `draw` into the page store under `title` and
// `orientation` and shows it in the preview, from where it is printed, saved
// or exported as PDF. The page is dropped when the preview closes and the
// store's orientation is what it was before. False, with nothing shown, while
// the store is making the pages of another report.
bool previewDrawnPage(TPGPrinter& store, const QString& title, TPrinterOrientation orientation,
                      const PageDrawing& draw);

} // namespace qv
