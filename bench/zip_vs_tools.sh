#!/usr/bin/env bash
# Times the archiver's save (Add) and restore (Extract) of the table files in
# a folder side by side with `zip -5 -j` and `unzip -o` on the same files.
#
#   bench/zip_vs_tools.sh <folder> [runs]
#
# The archiver driver is taken from $BENCH_ZIPARCHIVER, else from
# build/bench/bench_ziparchiver. Uses hyperfine when present, else a timing
# loop. Note: the archiver reads every new archive back and syncs files to
# disk before it replaces anything; the tools do neither.
set -euo pipefail

folder=${1:?usage: zip_vs_tools.sh <folder> [runs]}
runs=${2:-5}
repo=$(cd "$(dirname "$0")/.." && pwd)
driver=${BENCH_ZIPARCHIVER:-$repo/build/bench/bench_ziparchiver}
[ -d "$folder" ] || { echo "no such folder: $folder" >&2; exit 2; }
[ -x "$driver" ] || { echo "archiver driver not built: $driver (set BENCH_ZIPARCHIVER)" >&2; exit 2; }
for tool in zip unzip; do
    command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 2; }
done
folder=$(cd "$folder" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/ours-out" "$work/tool-out"
ours_archive=$work/ours.pd
tool_archive=$work/tool.pd

# The files a backup takes: the four table patterns, any letter case, no subfolders.
find "$folder" -maxdepth 1 -type f \( -iname '*.mb' -o -iname '*.db' -o -iname '*.px' \
    -o -iname '*.val' \) | sort >"$work/files.txt"
count=$(wc -l <"$work/files.txt")
bytes=$(xargs -d '\n' -r stat -c %s <"$work/files.txt" | awk '{s += $1} END {print s + 0}')
[ "$count" -gt 0 ] || { echo "no table files in $folder" >&2; exit 2; }
echo "folder: $folder ($count files, $bytes bytes), runs: $runs"

ours_add="'$driver' add '$folder' '$ours_archive' >/dev/null"
tool_add="rm -f '$tool_archive' && zip -q -5 -j '$tool_archive' -@ <'$work/files.txt'"
ours_extract="'$driver' extract '$ours_archive' '$work/ours-out' >/dev/null"
tool_extract="unzip -q -o '$tool_archive' -d '$work/tool-out'"

# One run of each first: both archives must exist before timing the restores.
bash -c "$ours_add"
bash -c "$tool_add"
echo "archive size: archiver $(stat -c %s "$ours_archive") bytes, zip $(stat -c %s "$tool_archive") bytes"

time_loop() { # name command
    local name=$1 command=$2 start end
    for ((i = 0; i < runs; i++)); do
        start=$(date +%s.%N)
        bash -c "$command"
        end=$(date +%s.%N)
        echo "$start $end"
    done | awk -v name="$name" '{ t = $2 - $1; s += t; if (NR == 1 || t < m) m = t }
        END { printf "  %-20s mean %8.3f s   min %8.3f s\n", name, s / NR, m }'
}

compare() { # title name1 command1 name2 command2
    echo "== $1"
    if command -v hyperfine >/dev/null; then
        hyperfine --warmup 1 --runs "$runs" -n "$2" "$3" -n "$4" "$5"
    else
        time_loop "$2" "$3"
        time_loop "$4" "$5"
    fi
}

compare "save (Add)" "archiver add" "$ours_add" "zip -5 -j" "$tool_add"
compare "restore (Extract)" "archiver extract" "$ours_extract" "unzip -o" "$tool_extract"
