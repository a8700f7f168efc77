#!/usr/bin/env bash
# Brings the four embedded fonts and their licences into resources/ from pinned npm packages.
# The variable faces ship as WOFF2 only; JUCE's typeface loader wants TrueType, so they are
# unpacked into plain .ttf files (same outlines, no recompression). Needs npm and Debian's
# python3-fonttools with python3-brotli. Run from anywhere; the result is committed, so this
# is only needed to update a font.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
resources="$repo/resources"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

dmSansVariable="@fontsource-variable/dm-sans@5.3.0"
robotoVariable="@fontsource-variable/roboto@5.3.0"
dmSansStatic="@expo-google-fonts/dm-sans@0.4.2"

cd "$work"
for package in "$dmSansVariable" "$robotoVariable" "$dmSansStatic"; do
    tarball="$(npm pack --silent "$package")"
    mkdir -p "${tarball%.tgz}"
    tar xzf "$tarball" -C "${tarball%.tgz}"
done

dmv="$work/fontsource-variable-dm-sans-5.3.0/package"
rbv="$work/fontsource-variable-roboto-5.3.0/package"
dms="$work/expo-google-fonts-dm-sans-0.4.2/package"

/usr/bin/python3 - "$dmv" "$rbv" "$resources" <<'EOF'
import sys
from fontTools.ttLib import TTFont

dmv, rbv, resources = sys.argv[1:4]
for source, target, style in [
        (f"{dmv}/files/dm-sans-latin-standard-normal.woff2", "DMSans-VariableFont_opsz,wght.ttf", "Regular"),
        (f"{dmv}/files/dm-sans-latin-standard-italic.woff2", "DMSans-Italic-VariableFont_opsz,wght.ttf", "Italic"),
        (f"{rbv}/files/roboto-latin-standard-normal.woff2", "Roboto-VariableFont_wdth,wght.ttf", None)]:
    font = TTFont(source, recalcTimestamp=False)
    font.flavor = None

    # The DM Sans variable faces name their default instance "DM Sans 9pt"; renamed to plain
    # "DM Sans", a font asked for by family and style ("DM Sans", "Regular") finds them.
    if style:
        names = font["name"]
        for nameID, text in [(1, "DM Sans"), (2, style), (3, f"4.004;GOOG;DMSans-{style}"),
                             (4, f"DM Sans {style}"), (6, f"DMSans-{style}")]:
            names.setName(text, nameID, 3, 1, 0x409)

    font.save(f"{resources}/{target}", reorderTables=True)
EOF

cp "$dms/700Bold/DMSans_700Bold.ttf" "$resources/DMSans-Bold.ttf"
cp "$dmv/LICENSE" "$resources/OFL-DMSans.txt"
cp "$rbv/LICENSE" "$resources/OFL-Roboto.txt"
echo "fonts written to $resources"
