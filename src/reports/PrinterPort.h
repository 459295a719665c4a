#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

class QPainter;

namespace qv {

// What the page store needs of the system printer. The core knows no
// printer; the program installs a port on the platform's printing (CUPS),
// tests install one that writes a PDF.
class PrinterPort {
public:
    struct Geometry {
        QSize printablePixels; // the area a page is drawn into
        QSize resolution;      // pixels per inch, horizontal and vertical
        bool hasPhysicalPage = false;
        QSize physicalPixels;
        QPoint offsetPixels; // printing offset left and top
    };
    enum class QueryResult { Answered, NoPrinter, Failed };

    virtual ~PrinterPort() = default;

    virtual QueryResult queryGeometry(Geometry& geometry) = 0;
    virtual void setLandscape(bool landscape) = 0;
    // Device paper code (0 leaves the printer's own setting), and for the
    // custom code the size in tenths of a millimetre.
    virtual void setPaper(int code, int widthTenthMM, int lengthTenthMM) = 0;

    virtual bool jobRunning() const = 0;
    virtual bool beginJob(const QString& title) = 0;
    virtual QPainter* painter() = 0; // valid between beginJob and endJob
    virtual void newSheet() = 0;
    virtual void abortJob() = 0;
    virtual void endJob() = 0;
};

// The progress window as the page store and the report engine see it.
class ProgressPort {
public:
    virtual ~ProgressPort() = default;
    virtual void setMaximum(int maximum) = 0;
    virtual void setPosition(int position) = 0;
    virtual void setText(const QString& text) = 0;
    virtual void showProgress() = 0;
};

} // namespace qv
