#!/bin/sh
# Prepares a run on a vault one of whose files the disk damaged:
#   damaged-file-setup.sh MAKE_VAULT RECIPE FILE
# The device (KESTRIN_HOME) gets the vault of MAKE_VAULT filled from RECIPE,
# then FILE (a path in the device folder) is cut in half.
set -eu
"$1" --recipe "$2"
file="$KESTRIN_HOME/$3"
size=$(wc -c < "$file")
truncate -s $((size / 2)) "$file"
