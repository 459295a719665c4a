#!/usr/bin/env bash
# Times the program's backup and restore of the benchmark fleet side by side
# with `zip -5 -j` and `unzip -o` on the same table files, in one run:
#
#   bench/backup_vs_tools.sh [BUILD_DIR] [FLEET_DIR] [RUNS]
#
# "qv-pendrova backup DIR DEST" and "restore DIR SRC" are the program's own
# commands (they settle and hold the tables, verify the new archive, check
# every restored table and sync everything to disk before anything is
# replaced; the tools do none of that). The runs alternate between the
# program and the tool, so a busy machine weighs on both alike; the figures
# are the medians of wall-clock time and of CPU time (user + system).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/bench_fleet.sh"
build=${1:-build}
fleet=${2:-$build/bench-fleet}
runs=${3:-5}
program=$build/QV-Pendrova/qv-pendrova
[ -x "$program" ] || { echo "program not built: $program" >&2; exit 2; }
for tool in zip unzip; do
    command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 2; }
done
make_bench_fleet "$build" "$fleet"
fleet=$(cd "$fleet" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/ours" "$work/tool" "$work/ours-program" "$work/tool-program" "$work/runtime"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime # the program's instance lock: one of our own
find "$fleet" -maxdepth 1 -type f \( -iname '*.mb' -o -iname '*.db' -o -iname '*.px' \
    -o -iname '*.val' \) | sort >"$work/files.txt"
cp $(cat "$work/files.txt") "$work/ours-program/"
cp $(cat "$work/files.txt") "$work/tool-program/"
bytes=$(xargs -d '\n' stat -c %s <"$work/files.txt" | awk '{s += $1} END {print s}')
echo "fleet: $fleet ($(wc -l <"$work/files.txt") files, $((bytes / 1048576)) MiB), runs: $runs"

timed() { # label command... ; appends "label wall cpu" to $work/times
    local label=$1
    shift
    /usr/bin/time -f "$label %e %U %S" -a -o "$work/times" "$@" >/dev/null
}

: >"$work/times"
for ((i = 0; i < runs; i++)); do
    timed save "$program" backup "$fleet" "$work/ours"
    rm -f "$work/tool/daten.pd"
    timed zip zip -q -5 -j "$work/tool/daten.pd" -@ <"$work/files.txt"
    timed restore "$program" restore "$work/ours-program" "$work/ours"
    timed unzip unzip -q -o "$work/tool/daten.pd" -d "$work/tool-program"
done

echo "archive size: program $(stat -c %s "$work/ours/daten.pd") bytes," \
    "zip $(stat -c %s "$work/tool/daten.pd") bytes"
awk -v runs="$runs" '
    { wall[$1, ++n[$1]] = $2; cpu[$1, n[$1]] = $3 + $4 }
    function median(a, label,    i, j, t, v, k) {
        k = n[label]
        for (i = 1; i <= k; i++) v[i] = a[label, i]
        for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
        return k % 2 ? v[(k + 1) / 2] : (v[k / 2] + v[k / 2 + 1]) / 2
    }
    function row(ours, tool) {
        printf "%-8s %7.2f s wall %7.2f s cpu   %-6s %7.2f s wall %7.2f s cpu   ratio %.2f wall, %.2f cpu\n",
            ours, median(wall, ours), median(cpu, ours), tool, median(wall, tool), median(cpu, tool),
            median(wall, ours) / median(wall, tool), median(cpu, ours) / median(cpu, tool)
    }
    END { row("save", "zip"); row("restore", "unzip") }
' "$work/times"
