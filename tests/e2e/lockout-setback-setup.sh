#!/bin/sh
# Prepares the lock-out run whose date is set back:
#   lockout-setback-setup.sh MAKE_VAULT KESTRIN FIRST_SCRIPT
# The device (KESTRIN_HOME) gets the vault of MAKE_VAULT, then a first run of
# FIRST_SCRIPT, which ends during a lock-out.
set -eu
"$1"
"$2" --script "$3" > /dev/null
