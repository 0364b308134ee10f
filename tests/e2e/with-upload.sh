#!/bin/sh
# Runs kestrin (the arguments) while a computer on the same network would
# send a backup to the Wi-Fi upload site: in the background, the curl
# command posts UPLOAD_FILE to http://127.0.0.1:UPLOAD_PORT/ under the name
# sent by a Windows browser, trying every half second until the site answered
# one upload or UPLOAD_SECONDS (default 120) have passed. With UPLOAD_AFTER, it starts
# only once that file exists (a picture the script writes when it has seen
# the site's address), so that the printed screens do not depend on how soon
# the upload lands. It talks to loopback only.
set -u
file="${UPLOAD_FILE:?}"
port="${UPLOAD_PORT:?}"
limit="${UPLOAD_SECONDS:-120}"
after="${UPLOAD_AFTER:-}"
# A picture left by an earlier run must not start the upload early.
[ -n "$after" ] && rm -f "$after"
(
  tries=$((limit * 2))
  while [ -n "$after" ] && [ ! -e "$after" ] && [ "$tries" -gt 0 ]; do
    sleep 0.5
    tries=$((tries - 1))
  done
  while [ "$tries" -gt 0 ]; do
    # One upload that the site answered counts, whatever its page says:
    # sending again would hand the app a second file.
    status=$(curl --silent --noproxy '*' --max-time 120 --output /dev/null --write-out '%{http_code}' \
         -F "file=@${file};filename=C:\\Users\\me\\b.vqbx" "http://127.0.0.1:${port}/" 2>/dev/null)
    if [ "$status" = "200" ]; then
      exit 0
    fi
    sleep 0.5
    tries=$((tries - 1))
  done
) </dev/null >/dev/null 2>&1 &
uploader=$!
# The uploader ends with the app: left behind, it would send its file to the
# site of a later run.
"$@"
status=$?
kill "$uploader" 2>/dev/null
wait "$uploader" 2>/dev/null
exit "$status"
