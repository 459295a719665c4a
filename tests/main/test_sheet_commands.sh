#!/usr/bin/env bash
# The spreadsheet commands as scripts use them: export to CSV and XLSX (read
# back by Python's csv module and openpyxl), import-tanken with its checks.
set -uo pipefail
program=$1
python=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$program" demo "$work/f" >/dev/null || fail "demo exited $?"
query='SELECT Kennzeichen, Datum, Liter, Betrag FROM Tanken WHERE Kennzeichen = "HH-QV 101" ORDER BY Datum'

# CSV: byte-order mark, semicolons, decimal comma, German dates.
"$program" export "$work/f" "$query" "$work/t.csv" >/dev/null || fail "export csv exited $?"
"$python" - "$work/t.csv" <<'PY' || fail "csv read-back"
import csv, re, sys
raw = open(sys.argv[1], 'rb').read()
assert raw.startswith(b'\xef\xbb\xbf'), 'BOM'
rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8-sig'), delimiter=';'))
assert rows[0] == ['Kennzeichen', 'Datum', 'Liter', 'Betrag'], rows[0]
assert len(rows) == 13, len(rows)
for r in rows[1:]:
    assert r[0] == 'HH-QV 101'
    assert re.fullmatch(r'\d\d\.\d\d\.\d{4}', r[1]), r[1]
    assert re.fullmatch(r'\d+(,\d+)?', r[2]), r[2]
    assert re.fullmatch(r'\d+,\d\d', r[3]), r[3]
PY

# XLSX: the same rows, typed.
"$program" export "$work/f" "$query" "$work/t.xlsx" >/dev/null || fail "export xlsx exited $?"
"$python" - "$work/t.xlsx" "$work/t.csv" <<'PY' || fail "xlsx read-back"
import csv, datetime, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
rows = list(ws.iter_rows(values_only=True))
text = list(csv.reader(open(sys.argv[2], newline='', encoding='utf-8-sig'), delimiter=';'))
assert len(rows) == len(text)
assert ws.freeze_panes == 'A2'
for r, t in zip(rows[1:], text[1:]):
    assert isinstance(r[1], datetime.datetime) and r[1].strftime('%d.%m.%Y') == t[1]
    assert abs(r[2] - float(t[2].replace(',', '.'))) < 1e-9
    assert '%.2f' % r[3] == t[3].replace(',', '.')
PY

# Wrong target and wrong query: exit 1, message, no file.
"$program" export "$work/f" "$query" "$work/t.txt" 2>"$work/err" && fail "export to .txt ran"
[ -s "$work/err" ] && [ ! -e "$work/t.txt" ] || fail "export to .txt output"
"$program" export "$work/f" 'SELEKT 1' "$work/x.csv" 2>/dev/null && fail "bad query exported"
[ ! -e "$work/x.csv" ] || fail "bad query left a file"

count() { "$program" sql "$work/f" "SELECT COUNT(*) AS n FROM Tanken" | tail -1; }
before=$(count)
printf 'Datum,Kennzeichen,Km-Stand,Liter,Betrag\n2099-01-01,HH-QV 101,999000,40.5,70.20\n2099-01-02,XX-1,5,10,20\n' >"$work/s.csv"
"$program" import-tanken "$work/f" "$work/s.csv" >/dev/null 2>"$work/err"
[ $? = 1 ] || fail "import with a bad row did not exit 1"
grep -q "Zeile 3" "$work/err" || fail "import message: $(cat "$work/err")"
[ "$(count)" = "$before" ] || fail "import with a bad row wrote rows"
"$program" import-tanken "$work/f" "$work/s.csv" --skip-bad >/dev/null 2>&1 || fail "--skip-bad exited $?"
[ "$(count)" = $((before + 1)) ] || fail "--skip-bad wrote $(count) rows, not $((before + 1))"
row=$("$program" sql "$work/f" 'SELECT Datum, Literpreis FROM Tanken WHERE [Km-Stand] = 999000' | tail -1)
[ "$row" = "$(printf '01.01.2099\t1,73')" ] || fail "imported row: $row"

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "spreadsheet commands: all checks passed"
