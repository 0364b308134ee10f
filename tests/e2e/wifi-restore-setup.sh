#!/bin/sh
# Prepares the first-launch restore over Wi-Fi:
#   wifi-restore-setup.sh MAKE_VAULT MAKE_BACKUP RECIPE
# Another device, set up by MAKE_VAULT from RECIPE in a folder of its own,
# writes a user backup with the key held in BACKUP_KEY to UPLOAD_FILE; the
# test's curl command uploads that file during the run. The device of the run
# (KESTRIN_HOME) stays empty but for its hardware description, which names
# the loopback interface as its Wi-Fi, so that its server listens on loopback
# only.
set -eu
make_vault="$1"
make_backup="$2"
recipe="$3"
upload="${UPLOAD_FILE:?}"
source_device="${upload}.device"
mkdir -p "$(dirname "$upload")"
rm -rf "$source_device" "$upload"
[ -z "${UPLOAD_AFTER:-}" ] || rm -f "$UPLOAD_AFTER"
mkdir -p "$source_device"
KESTRIN_HOME="$source_device/home" KESTRIN_CLOUD="$source_device/cloud" "$make_vault" --recipe "$recipe"
KESTRIN_HOME="$source_device/home" KESTRIN_CLOUD="$source_device/cloud" "$make_backup" BACKUP_KEY "$upload"
rm -rf "$source_device"
mkdir -p "${KESTRIN_HOME:?}"
chmod 700 "$KESTRIN_HOME"
cat > "$KESTRIN_HOME/device.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>wifiInterface</key>
	<string>lo</string>
</dict>
</plist>
PLIST
chmod 600 "$KESTRIN_HOME/device.plist"
