#!/usr/bin/python3
"""The two catalogue benchmarks drawn by ReportLab's canvas, for comparison
with `qv-pendrova report`: "tank" is the refuelling report of vehicle
"B-QV 1" (landscape, six columns, captions on every page, mean consumption
at the end, footer line with the page number), "list" the vehicle list
(seven columns, a line under every row, landscape). Both read the same
table files and format numbers the German way.

    reportlab_catalogue.py tank|list FOLDER OUT.pdf
"""
import os
import resource
import sqlite3
import sys
import time

from reportlab.lib.pagesizes import A4, landscape
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

FONT_DIRS = ["/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/truetype/liberation"]
PT = 0.75  # points per page unit of 1/96 inch
FOOTER = "QV-Pendrova Version 1.00 vom 23.08.1999"


def register_fonts():
    for directory in FONT_DIRS:
        regular = os.path.join(directory, "LiberationSans-Regular.ttf")
        if os.path.exists(regular):
            pdfmetrics.registerFont(TTFont("Sans", regular))
            pdfmetrics.registerFont(TTFont("Sans-Bold", os.path.join(directory, "LiberationSans-Bold.ttf")))
            pdfmetrics.registerFont(TTFont("Serif", os.path.join(directory, "LiberationSerif-Regular.ttf")))
            return
    raise SystemExit("Liberation fonts not found")


def german(value, decimals=2):
    if value is None:
        return ""
    text = f"{value:,.{decimals}f}"
    return text.replace(",", "X").replace(".", ",").replace("X", ".")


class Pages:
    """Rows of a fixed height between a page header and a page footer."""

    def __init__(self, out, header, row_height, footer_height):
        self.width, self.height = landscape(A4)
        self.c = canvas.Canvas(out, pagesize=(self.width, self.height))
        self.header, self.row_height, self.footer_height = header, row_height, footer_height
        self.page = 1
        self.y = self.header(self)

    def text(self, font, size, x, y_top, value):
        self.c.setFont(font, size)
        self.c.drawString(x * PT, self.height - (y_top + size) * PT, value)

    def footer(self):
        top = self.height / PT - self.footer_height
        self.text("Sans", 11, 8, top + 16, FOOTER)
        self.text("Sans", 11, 344, top + 16, str(self.page))

    def row(self, draw):
        if self.y + self.row_height > self.height / PT - self.footer_height:
            self.footer()
            self.c.showPage()
            self.page += 1
            self.y = self.header(self)
        draw(self, self.y)
        self.y += self.row_height

    def finish(self, summary=None):
        if summary:
            summary(self, self.y)
        self.footer()
        self.c.save()
        return self.page


TANK = [(8, 8, "Fahrzeug"), (88, 88, "KM-Stand"), (176, 176, "Liter"), (264, 264, "Literpreis"),
        (368, 376, "Fahrer"), (608, 606, "Durchschnitt")]


def tank(folder, out):
    def header(pages):
        for x, _, caption in TANK:
            pages.text("Sans-Bold", 12, x, 8, caption)
        return 33

    db = sqlite3.connect(os.path.join(folder, "Tanken.db"))
    pages = Pages(out, header, 24, 32)
    total, count = 0.0, 0
    for plate, km, litres, price, driver, average in db.execute(
            'SELECT Kennzeichen, "Km-Stand", Liter, Literpreis, Fahrer, Durchschnitt FROM Tanken '
            'WHERE Kennzeichen = ?', ("B-QV 1",)):
        values = [plate, str(km), german(litres), german(price), driver, german(average)]
        total += average or 0
        count += 1

        def draw(p, y, values=values):
            for (_, x, _), value in zip(TANK, values):
                p.text("Sans", 11, x, y + 7, value)
        pages.row(draw)
    mean = total / count if count else 0
    return pages.finish(lambda p, y: p.text("Sans", 11, 56, y + 16, german(mean) + " l"))


LIST = [("Kennzeichen", 8, 90), ("Marke", 104, 90), ("Modell", 200, 110), ("Fahrer", 316, 120),
        ("Status", 442, 90), ("Erstzulassung", 538, 70), ("Treibstoff", 614, 90)]


def vehicle_list(folder, out):
    def header(pages):
        if pages.page == 1:
            for caption, x, _ in LIST:
                pages.text("Serif", 12, x, 45, caption)
            return 81
        return 0

    db = sqlite3.connect(os.path.join(folder, "Master.db"))
    pages = Pages(out, header, 22, 41)
    fields = ", ".join(name for name, _, _ in LIST)
    for values in db.execute(f"SELECT {fields} FROM Master"):
        def draw(p, y, values=values):
            for (_, x, width), value in zip(LIST, values):
                p.c.saveState()
                path = p.c.beginPath()
                path.rect(x * PT, p.height - (y + 17) * PT, width * PT, 17 * PT)
                p.c.clipPath(path, stroke=0, fill=0)
                p.text("Serif", 10.7, x, y, value or "")
                p.c.restoreState()
            p.c.line(0, p.height - (y + 19) * PT, 500 * PT, p.height - (y + 19) * PT)
        pages.row(draw)
    return pages.finish()


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("tank", "list"):
        raise SystemExit(__doc__)
    register_fonts()
    start = time.perf_counter()
    pages = (tank if sys.argv[1] == "tank" else vehicle_list)(sys.argv[2], sys.argv[3])
    elapsed = (time.perf_counter() - start) * 1000
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
    print(f"reportlab {sys.argv[1]}: pages={pages} total_ms={elapsed:.0f} peak_mb={peak:.1f}")


if __name__ == "__main__":
    main()
