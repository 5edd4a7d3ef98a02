#!/usr/bin/env bash
# Publish figures: `vellaro-cli publish` of a site of FILES small static files (1,000 by
# default, in ten folders) to pyftpdlib on 127.0.0.1, against `lftp mirror -R` of the same
# folder, interleaved, RUNS times each (3 by default); the server's folder is emptied before
# each run. Fails when a publish takes more than LIMIT seconds (20 by default; a second's wait
# per file would take over 1,000).
#
# Usage: bench/publish_compare.sh [BUILD_DIR]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
runs=${RUNS:-3}
files=${FILES:-1000}
limit=${LIMIT:-20}
cli=$build/src/vellaro-cli
[ -x "$cli" ] || { echo "publish_compare.sh: $cli not built" >&2; exit 1; }

work=$(mktemp -d)
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$work/served"
/usr/bin/python3 -m pyftpdlib -i 127.0.0.1 -p "$port" -u bench -P bench-pw -w -d "$work/served" \
  >"$work/server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
PYTHONPATH=$here python3 "$here/make_publish_site.py" "$work/site" "$files" \
  "ftp://127.0.0.1:$port/www" bench

seconds() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -1; }
status=0
for run in $(seq "$runs"); do
  rm -rf "$work/served/www" "$work/data"
  v=$(seconds env SOURCE_DATE_EPOCH=1700000000 XDG_DATA_HOME="$work/data" \
      VELLARO_FTP_PASSWORD=bench-pw "$cli" publish "$work/site/site.vl" --site 2)
  echo "vellaro-cli publish, $((files + 1)) files, run $run: $v s"
  awk -v t="$v" -v l="$limit" 'BEGIN { exit !(t > l) }' && status=1
  if command -v lftp >/dev/null; then
    rm -rf "$work/served/www"
    l=$(seconds lftp -u bench,bench-pw -e "mirror -R $work/site/static www; quit" \
        "ftp://127.0.0.1:$port")
    echo "lftp mirror -R, $files files, run $run: $l s"
  fi
done
[ $status -eq 0 ] || echo "publish_compare.sh: a publish took more than $limit s" >&2
exit $status
