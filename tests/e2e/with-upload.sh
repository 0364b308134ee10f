#!/bin/sh
# Runs kestrin (the arguments) while a computer on the same network would
# send a backup to the Wi-Fi upload site: in the background, the curl
# command posts UPLOAD_FILE to http://127.0.0.1:UPLOAD_PORT/ under the name
# sent by a Windows browser, trying every half second until the site took it
# or UPLOAD_SECONDS (default 120) have passed. It talks to loopback only.
set -u
file="${UPLOAD_FILE:?}"
port="${UPLOAD_PORT:?}"
limit="${UPLOAD_SECONDS:-120}"
(
  tries=$((limit * 2))
  while [ "$tries" -gt 0 ]; do
    if curl --silent --noproxy '*' --max-time 5 \
         -F "file=@${file};filename=C:\\Users\\me\\b.vqbx" "http://127.0.0.1:${port}/" 2>/dev/null |
         grep -q "File has been uploaded"; then
      exit 0
    fi
    sleep 0.5
    tries=$((tries - 1))
  done
) </dev/null >/dev/null 2>&1 &
exec "$@"
