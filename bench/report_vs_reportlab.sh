#!/usr/bin/env bash
# The list report of N refuelling rows to PDF, side by side: the report
# engine (whole process, from a query object) against ReportLab's canvas
# and platypus table, for N = 10,000 and 100,000; then report files of
# 1,000 pages saved and loaded.
#   bench/report_vs_reportlab.sh [BUILD_DIR] [N ...]
# Each program runs as a whole process under /usr/bin/time -v: wall time,
# processor time (user + system, which other work on a shared machine does
# not inflate) and peak memory (maximum resident set).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:-build}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 100000)
program="$build/bench/bench_report_pdf"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# measure NAME PDF COMMAND...: one row of the table, figures also kept in
# $work/NAME.fig as "wall cpu peak_mb".
measure() {
    local name=$1 pdf=$2
    shift 2
    /usr/bin/time -v -o "$work/time.txt" "$@" >/dev/null 2>"$work/err.txt" || {
        cat "$work/err.txt" >&2
        return 1
    }
    awk -v name="$name" -v pages="$(pdfinfo "$pdf" | awk '/^Pages/ {print $2}')" \
        -v bytes="$(stat -c %s "$pdf")" -v fig="$work/$name.fig" '
        /Elapsed \(wall clock\)/ { n = split($NF, t, ":"); wall = 0; for (i = 1; i <= n; i++) wall = wall * 60 + t[i] }
        /User time/ { cpu += $NF }
        /System time/ { cpu += $NF }
        /Maximum resident set size/ { peak = $NF / 1024 }
        END {
            printf "  %-20s %8.2f %8.2f %9.1f %7d %10d\n", name, wall, cpu, peak, pages, bytes
            printf "%f %f %f\n", wall, cpu, peak > fig
        }' "$work/time.txt"
}

ratio() { # how many times the time of $2 is that of $1, wall and processor
    read -r w1 c1 _ <"$work/$1.fig"
    read -r w2 c2 _ <"$work/$2.fig"
    awk -v w1="$w1" -v c1="$c1" -v w2="$w2" -v c2="$c2" -v a="$1" -v b="$2" \
        'BEGIN { printf "  %s / %s: %.1fx wall, %.1fx processor\n", b, a, w2 / w1, c2 / c1 }'
}

for n in "${sizes[@]}"; do
    "$program" make "$work/data" "$n" 2>/dev/null
    echo "== N = $n refuelling rows, landscape A4, whole process"
    printf '  %-20s %8s %8s %9s %7s %10s\n' program "wall s" "cpu s" "peak MB" pages bytes
    measure qv-pendrova "$work/qv.pdf" "$program" list "$work/data" "$work/qv.pdf"
    measure reportlab-canvas "$work/canvas.pdf" \
        /usr/bin/python3 "$here/reportlab_list.py" canvas "$work/data" "$work/canvas.pdf"
    measure reportlab-platypus "$work/platypus.pdf" \
        /usr/bin/python3 "$here/reportlab_list.py" platypus "$work/data" "$work/platypus.pdf"
    ratio qv-pendrova reportlab-canvas
    ratio qv-pendrova reportlab-platypus
done
echo "== report files"
"$program" files "$work" 2>/dev/null
