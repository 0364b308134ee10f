#!/bin/sh
# Prepares a new device that another app hands a file to before its first
# launch is over:
#   handed-file-setup.sh MAKE_VAULT RECIPE NAME
# MAKE_VAULT fills a device of its own from RECIPE, whose "Files" provider
# then holds NAME; that file is put in the folder "Handed" of the run's device
# (KESTRIN_HOME), which otherwise stays empty, as a new device is.
set -eu
make_vault="$1"
recipe="$2"
name="$3"
device="${KESTRIN_HOME:?}"
source_device="${device}.source"
rm -rf "$source_device"
mkdir -p "$source_device"
KESTRIN_HOME="$source_device/home" KESTRIN_CLOUD="$source_device/cloud" "$make_vault" --recipe "$recipe"
mkdir -p "$device/Handed"
chmod 700 "$device"
cp "$source_device/home/Files/$name" "$device/Handed/$name"
rm -rf "$source_device"
