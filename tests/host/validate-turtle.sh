#!/bin/sh
# Validates every Turtle file of an LV2 bundle against the LV2 schemas, with lv2_validate from
# Debian's lv2-dev (which runs sord_validate from sordi).
#
# lv2_validate passes its arguments on unquoted and sord_validate merely skips a file it cannot
# read, so a bundle path with a space ("Pitch Rover.lv2") would validate nothing and pass. The
# files are therefore named relative to the bundle, and a skipped one fails the check.
set -u

bundle=$1
cd "$bundle" || exit 1

set -- *.ttl
if [ ! -e "$1" ]; then
    echo "no Turtle files in $bundle"
    exit 1
fi

output=$(lv2_validate "$@" 2>&1)
status=$?
printf '%s\n' "$output"

for file in "$@"; do
    if printf '%s\n' "$output" | grep -qx "Skipping file $file"; then
        echo "$file was not validated"
        exit 1
    fi
done

exit $status
