#!/usr/bin/env bash
# Regenerates the RTF fixtures from their sources with two other programs'
# RTF writers. Needs pandoc and libreoffice-writer; the build and the tests
# only read the committed .rtf files.
set -euo pipefail
cd "$(dirname "$0")"
pandoc -s -o fahrzeughilfe_pandoc.rtf fahrzeughilfe.md
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp fahrzeughilfe.html "$work/fahrzeughilfe_libreoffice.html"
libreoffice -env:UserInstallation="file://$work/profile" --headless \
    --infilter="HTML (StarWriter)" --convert-to rtf --outdir "$work" \
    "$work/fahrzeughilfe_libreoffice.html" >/dev/null 2>&1
cp "$work/fahrzeughilfe_libreoffice.rtf" .
