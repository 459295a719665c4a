#!/usr/bin/env bash
# Two printed reports to PDF, whole process, side by side with ReportLab:
# "Tankbericht" over one vehicle with REFUELLINGS refuellings and the table
# print of VEHICLES vehicles, each through `qv-pendrova report`.
#   bench/catalogue_vs_reportlab.sh [BUILD_DIR] [REFUELLINGS] [VEHICLES]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:-build}
refuellings=${2:-100000}
vehicles=${3:-10000}
program="$build/QV-Pendrova/qv-pendrova"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QV_SETTINGS_DIR="$work/settings" QT_QPA_PLATFORM=offscreen
"$program" init "$work/data" >/dev/null 2>&1
/usr/bin/python3 "$here/catalogue_data.py" "$work/data" "$vehicles" "$refuellings"

run() {
    local label=$1
    shift
    /usr/bin/time -f "times %e %U %S %M" "$@" >/dev/null 2>"$work/time" ||
        { cat "$work/time"; exit 1; }
    awk -v label="$label" '$1 == "times" {
        printf "  %s: wall %.2f s, cpu %.2f s, peak %.0f MB (process)\n", label, $2, $3 + $4, $5 / 1024
    }' "$work/time"
}
pages() { printf '  %-10s %s pages, %s bytes\n' "$1" "$(pdfinfo "$2" | awk '/^Pages/ {print $2}')" "$(stat -c %s "$2")"; }

echo "== Tankbericht, $refuellings refuellings of one vehicle"
run "qv-pendrova" "$program" report "$work/data" tankbericht "$work/tank.pdf" --kennzeichen "B-QV 1"
run "reportlab " /usr/bin/python3 "$here/reportlab_catalogue.py" tank "$work/data" "$work/tank-rl.pdf"
pages qv-pendrova "$work/tank.pdf"
pages reportlab "$work/tank-rl.pdf"
echo "== Fahrzeugliste, $vehicles vehicles"
run "qv-pendrova" "$program" report "$work/data" fahrzeugliste "$work/list.pdf"
run "reportlab " /usr/bin/python3 "$here/reportlab_catalogue.py" list "$work/data" "$work/list-rl.pdf"
pages qv-pendrova "$work/list.pdf"
pages reportlab "$work/list-rl.pdf"
