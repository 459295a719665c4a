#!/usr/bin/python3
"""The list report of bench_report_pdf drawn by ReportLab, for comparison:
the same refuelling rows (read from the same Tanken.db), six columns, the
caption row at the top of every page, the page number in the footer,
landscape A4.

    reportlab_list.py canvas|platypus FOLDER OUT.pdf
"""
import os
import resource
import sqlite3
import sys
import time

from reportlab.lib import colors
from reportlab.lib.pagesizes import A4, landscape
from reportlab.lib.units import mm
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas
from reportlab.platypus import LongTable, SimpleDocTemplate, TableStyle

FONT_DIRS = ["/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/truetype/liberation"]
COLUMNS = [  # caption, left, width (page units of 1/96 inch), right-aligned
    ("Kennzeichen", 10, 120, False), ("Km-Stand", 140, 90, True), ("Liter", 240, 80, True),
    ("Literpreis", 330, 90, True), ("Fahrer", 440, 250, False), ("Durchschnitt", 700, 100, True)]
PT = 0.75  # points per page unit
MARGIN = 10 * mm


def register_fonts():
    for directory in FONT_DIRS:
        regular = os.path.join(directory, "LiberationSans-Regular.ttf")
        if os.path.exists(regular):
            pdfmetrics.registerFont(TTFont("Sans", regular))
            pdfmetrics.registerFont(TTFont("Sans-Bold", os.path.join(directory, "LiberationSans-Bold.ttf")))
            return
    raise SystemExit("Liberation Sans not found")


def german(value, decimals):
    text = f"{value:,.{decimals}f}"
    return text.replace(",", "X").replace(".", ",").replace("X", ".")


def rows(folder):
    db = sqlite3.connect(os.path.join(folder, "Tanken.db"))
    for plate, km, litres, price, driver, average in db.execute(
            'SELECT Kennzeichen, "Km-Stand", Liter, Literpreis, Fahrer, Durchschnitt FROM Tanken'):
        yield (plate or "", str(km if km is not None else ""), german(litres, 1).rstrip("0").rstrip(","),
               german(price, 2), driver or "", german(average, 1).rstrip("0").rstrip(","))


def with_canvas(folder, out):
    width, height = landscape(A4)
    c = canvas.Canvas(out, pagesize=(width, height))
    row_height = 18 * PT
    top = height - MARGIN
    bottom = MARGIN + 24 * PT
    page = 1

    def header():
        c.setFont("Sans-Bold", 10)
        y = top - 13 * PT
        for caption, left, w, right in COLUMNS:
            x = MARGIN + left * PT
            if right:
                c.drawRightString(x + w * PT, y, caption)
            else:
                c.drawString(x, y, caption)
        c.line(MARGIN, top - 23 * PT, width - MARGIN, top - 23 * PT)
        c.setFont("Sans", 10)
        return top - 24 * PT

    def footer():
        c.setFont("Sans", 10)
        c.drawCentredString(width / 2, MARGIN + 10 * PT, f"Seite {page}")

    y = header()
    for row in rows(folder):
        if y - row_height < bottom:
            footer()
            c.showPage()
            page += 1
            y = header()
        c.setFont("Sans", 10)
        baseline = y - 13 * PT
        for value, (_, left, w, right) in zip(row, COLUMNS):
            x = MARGIN + left * PT
            if right:
                c.drawRightString(x + w * PT, baseline, value)
            else:
                c.drawString(x, baseline, value)
        y -= row_height
    footer()
    c.save()
    return page


def with_platypus(folder, out):
    pages = [0]

    def footer(canv, doc):
        pages[0] = doc.page
        canv.setFont("Sans", 10)
        canv.drawCentredString(landscape(A4)[0] / 2, MARGIN + 10 * PT, f"Seite {doc.page}")

    doc = SimpleDocTemplate(out, pagesize=landscape(A4), leftMargin=MARGIN, rightMargin=MARGIN,
                            topMargin=MARGIN, bottomMargin=MARGIN + 24 * PT)
    data = [[caption for caption, _, _, _ in COLUMNS]] + list(rows(folder))
    table = LongTable(data, colWidths=[w * PT for _, _, w, _ in COLUMNS], rowHeights=18 * PT,
                      repeatRows=1)
    style = [("FONT", (0, 0), (-1, 0), "Sans-Bold", 10), ("FONT", (0, 1), (-1, -1), "Sans", 10),
             ("LINEBELOW", (0, 0), (-1, 0), 0.75, colors.black)]
    for index, (_, _, _, right) in enumerate(COLUMNS):
        if right:
            style.append(("ALIGN", (index, 0), (index, -1), "RIGHT"))
    table.setStyle(TableStyle(style))
    doc.build([table], onFirstPage=footer, onLaterPages=footer)
    return pages[0]


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("canvas", "platypus"):
        raise SystemExit(__doc__)
    register_fonts()
    start = time.perf_counter()
    pages = (with_canvas if sys.argv[1] == "canvas" else with_platypus)(sys.argv[2], sys.argv[3])
    elapsed = (time.perf_counter() - start) * 1000
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
    print(f"reportlab {sys.argv[1]}: pages={pages} total_ms={elapsed:.0f} peak_mb={peak:.1f}")


if __name__ == "__main__":
    main()
