#!/usr/bin/env bash
# The list report of N refuelling rows to PDF, side by side: the report
# engine (whole process, from a query object) against ReportLab's canvas
# and platypus table, for N = 10,000 and 100,000; then report files of
# 1,000 pages saved and loaded.
#   bench/report_vs_reportlab.sh [BUILD_DIR] [N ...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:-build}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 100000)
program="$build/bench/bench_report_pdf"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for n in "${sizes[@]}"; do
    echo "== N = $n refuelling rows"
    "$program" make "$work/data" "$n"
    /usr/bin/time -f "  wall %e s, peak %M KB (process)" "$program" list "$work/data" "$work/qv.pdf"
    /usr/bin/python3 "$here/reportlab_list.py" canvas "$work/data" "$work/canvas.pdf"
    /usr/bin/python3 "$here/reportlab_list.py" platypus "$work/data" "$work/platypus.pdf"
    for pdf in qv canvas platypus; do
        printf '  %-9s %s pages, %s bytes\n' "$pdf" "$(pdfinfo "$work/$pdf.pdf" | awk '/^Pages/ {print $2}')" \
            "$(stat -c %s "$work/$pdf.pdf")"
    done
done
echo "== report files"
"$program" files "$work"
