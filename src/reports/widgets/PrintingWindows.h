#pragma once

namespace qv {

class TPGPrinter;

// Plugs the windows and the system printer into the page store: the
// printer port (QPrinter/CUPS), the progress window, the preview window
// and the printer dialog. The program does it once at start.
void installPrintingWindows(TPGPrinter& store);

} // namespace qv
