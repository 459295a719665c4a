#!/usr/bin/env bash
# The report command: every report of the demo fleet rendered without a
# window to PDF and read back as text, its failures, and report files.
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QV_SETTINGS_DIR="$work/settings"
export QT_QPA_PLATFORM=offscreen
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
text() { pdftotext -layout "$1" - 2>/dev/null; }
sql() { "$program" sql "$work/demo" "$1" 2>/dev/null | tail -n +2; }
# Width and height of the first page in points.
pagesize() { pdfinfo "$1" 2>/dev/null | sed -n 's/^Page size: *\([0-9.]*\) x \([0-9.]*\).*/\1 \2/p'; }
footer='QV-Pendrova Version 1.00 vom 23.08.1999'

"$program" demo "$work/demo" >/dev/null 2>&1 || fail "demo"
plate='HH-QV 102'

# Every name renders; orientation as the catalogue has it.
for name in fahrzeugliste personenliste personendetail steuerdetails steuerliste termine \
    ausgaben fahrtenbuch tankbericht reparaturbericht; do
    if ! "$program" report "$work/demo" "$name" "$work/$name.pdf" --kennzeichen "$plate" \
        >"$work/out" 2>"$work/err"; then
        fail "$name exited with $(cat "$work/err")"
        continue
    fi
    grep -q "Seite" "$work/out" || fail "$name: no page count reported"
    read -r width height < <(pagesize "$work/$name.pdf")
    case $name in
    fahrtenbuch | tankbericht) landscape=1 ;;
    fahrzeugliste) landscape=1 ;; # "DRPortrait" is off on a first start
    *) landscape=0 ;;
    esac
    wide=$(awk -v w="$width" -v h="$height" 'BEGIN { print (w > h) ? 1 : 0 }')
    [ "$wide" = "$landscape" ] || fail "$name page $width x $height"
    [ "$name" = fahrzeugliste ] || text "$work/$name.pdf" | grep -qF "$footer" ||
        fail "$name: footer line missing"
done

# Tankbericht: captions, the vehicle's refuellings in their order, the mean
# consumption as the tab's evaluation shows it, the page number.
tank=$(text "$work/tankbericht.pdf")
echo "$tank" | grep -Eq 'Fahrzeug +KM-Stand +Liter +Literpreis +Fahrer +Durchschnitt' ||
    fail "tank captions"
expected=$(sql "SELECT [Km-Stand] FROM Tanken WHERE Kennzeichen = \"$plate\"" | tr '\n' ' ')
printed=$(echo "$tank" | awk -v p="$plate" 'index($0, p) == 1 { print $3 }' | tr '\n' ' ')
[ -n "$expected" ] && [ "$printed" = "$expected" ] || fail "tank rows '$printed' not '$expected'"
echo "$tank" | grep -v "^$plate" | grep -q "HH-QV" && fail "tank shows another vehicle"
mean=$(sql "SELECT Durchschnitt FROM Tanken WHERE Kennzeichen = \"$plate\"" |
    awk '{ gsub(",", "."); s += $1; n++ } END { printf "%.2f l", (n ? s / n : 0) }' | tr . ,)
echo "$tank" | grep -qF "$mean" || fail "tank mean '$mean' not printed"
echo "$tank" | grep -Eq "$footer +1\$" || fail "tank page number"

# Reparaturbericht and Ausgaben: the totals of the evaluations, units included.
costs=$(sql "SELECT Kosten FROM Reparatur WHERE Kennzeichen = \"$plate\"" |
    awk '{ gsub("\\.", ""); gsub(",", "."); s += $1 } END { printf "%.2f DM", s }' | tr . ,)
days=$(sql "SELECT Reparaturtage FROM Reparatur WHERE Kennzeichen = \"$plate\"" |
    awk '{ s += $1 } END { printf "%d Tage", s }')
repair=$(text "$work/reparaturbericht.pdf")
echo "$repair" | grep -qF "$days" || fail "repair days '$days'"
echo "$repair" | grep -qF "${costs#-}" || fail "repair costs '$costs'"
text "$work/ausgaben.pdf" | grep -Eq '[0-9],[0-9]{2} DM' || fail "cash-book total"

# Termine: the vehicle's appointments only.
appointments=$(sql "SELECT Datum FROM Termine WHERE Fahrzeug = \"$plate\"" | wc -l)
shown=$(text "$work/termine.pdf" | grep -c "$plate")
[ "$shown" = "$appointments" ] || fail "termine shows $shown rows, table has $appointments"

# Person detail: exactly the classes the person holds.
person='Schneider, Klaus'
"$program" report "$work/demo" personendetail "$work/person.pdf" --person "$person" \
    >/dev/null 2>&1 || fail "personendetail --person"
detail=$(text "$work/person.pdf")
echo "$detail" | grep -q "Schneider" || fail "person detail shows another person"
held=$(sql "SELECT [Klasse 1], [Klasse 1a], [Klasse 1b], [Klasse 2], [Klasse 3], [Klasse 4], \
    [Klasse 5] FROM Personen WHERE Anzeige = \"$person\"")
for class in 1 1a 1b 2 3 4 5; do
    column=$(echo "1 1a 1b 2 3 4 5" | tr ' ' '\n' | grep -nx "$class" | cut -d: -f1)
    value=$(echo "$held" | cut -f"$column")
    if [ "$value" = Ja ]; then
        echo "$detail" | grep -Eq "Klasse $class( |\$)" || fail "class $class missing"
    else
        echo "$detail" | grep -Eq "Klasse $class( |\$)" && fail "class $class shown, not held"
    fi
done
echo "$detail" | grep -q "Schwertransporterlaubnis" || fail "KlSchwer label missing"
echo "$detail" | grep -q "Personenbeförderungschein" && fail "KlPers label shown, not held"

# Report files: any case of .pgr, readable by the pdf command.
"$program" report "$work/demo" termine "$work/termine.PGR" >/dev/null 2>&1 || fail "pgr"
"$program" pdf "$work/termine.PGR" "$work/from-pgr.pdf" >/dev/null 2>&1 || fail "pgr unreadable"
text "$work/from-pgr.pdf" | grep -qF "$footer" || fail "pgr lost its text"

# Failures: exit 1, a German message, nothing written.
check_refused() {
    local expected=$1
    shift
    "$program" report "$work/demo" "$@" "$work/nothing.pdf" >/dev/null 2>"$work/err"
    local status=$?
    [ "$status" = 1 ] || fail "$* exited $status"
    grep -q "$expected" "$work/err" || fail "$* message: $(cat "$work/err")"
    [ -e "$work/nothing.pdf" ] && fail "$* wrote a file"
    rm -f "$work/nothing.pdf"
}
check_refused "Unbekannter Bericht" wochenbericht
"$program" report "$work/demo" tankbericht "$work/nothing.pdf" --kennzeichen "XX-NIX 1" \
    >/dev/null 2>"$work/err"
[ $? = 1 ] && grep -q "nicht gefunden" "$work/err" && [ ! -e "$work/nothing.pdf" ] ||
    fail "unknown plate: $(cat "$work/err")"
"$program" report "$work/demo" personendetail "$work/nothing.pdf" --person "Niemand, Nils" \
    >/dev/null 2>"$work/err"
[ $? = 1 ] && grep -q "nicht gefunden" "$work/err" && [ ! -e "$work/nothing.pdf" ] ||
    fail "unknown person: $(cat "$work/err")"
"$program" report "$work/demo" termine "$work/nothing.txt" >/dev/null 2>"$work/err"
[ $? = 1 ] && [ ! -e "$work/nothing.txt" ] || fail "wrong target suffix accepted"

echo "$failures failed"
[ "$failures" = 0 ]
