#!/usr/bin/env bash
# Publish figures: the first publish and an unchanged publish of a site of PAGES pages and FILES
# static files of 3 KB in twenty folders (20 and 1,000 by default), by `vellaro-cli publish`
# with 1 and 4 connections, `lftp mirror -R` and `rclone copy` (4 transfers), to pyftpdlib
# (FTP) and OpenSSH's sshd (SFTP, when run as root) on 127.0.0.1; medians and slowest of RUNS
# rounds (3 by default), interleaved; the server's folder is emptied before each first publish.
# The FTP rounds of Vellaro (1 connection) and lftp are run again while two busy loops take the
# machine's processors. Then each tool publishes once through a proxy that delays every packet
# by DELAY_MS (25 by default) in each direction, over SFTP, as a server far away would.
#
# Fails when Vellaro's FTP publish misses its target against lftp on the same server: median
# at most 1.2 times lftp's, slowest at most 1.5 times lftp's slowest, idle and busy.
#
# Usage: bench/publish_compare.sh [BUILD_DIR]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
runs=${RUNS:-3}
files=${FILES:-1000}
pages=${PAGES:-20}
delay=${DELAY_MS:-25}
# Through the delaying proxy every file costs round trips of 50 ms: a smaller site keeps the
# run short.
proxy_files=${PROXY_FILES:-100}
cli=$build/src/vellaro-cli
[ -x "$cli" ] || { echo "publish_compare.sh: $cli not built" >&2; exit 1; }
python=/usr/bin/python3

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
freeport() { $python -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
waitport() { for _ in $(seq 100); do $python -c "import socket; socket.create_connection(('127.0.0.1', $1), 1)" 2>/dev/null && return 0; sleep 0.1; done; return 1; }

# The tools run with a home of their own: keys and known hosts never touch the user's.
export HOME=$work/home
mkdir -p "$HOME/.ssh" "$work/served"
chmod 700 "$HOME/.ssh"

ftp_port=$(freeport)
$python -m pyftpdlib -i 127.0.0.1 -p "$ftp_port" -u bench -P bench-pw -w -d "$work/served" \
  >"$work/ftp.log" 2>&1 &
pids+=($!)
waitport "$ftp_port"

sftp=no
if [ "$(id -u)" -eq 0 ] && [ -x /usr/sbin/sshd ]; then
  sftp=yes
  sftp_port=$(freeport)
  mkdir -p /run/sshd "$work/sshd"
  ssh-keygen -q -t ed25519 -N '' -f "$work/sshd/host_key"
  ssh-keygen -q -t ed25519 -N '' -f "$HOME/.ssh/id_ed25519"
  cp "$HOME/.ssh/id_ed25519.pub" "$work/sshd/authorized_keys"
  cat >"$work/sshd/config" <<CONFIG
Port $sftp_port
ListenAddress 127.0.0.1
HostKey $work/sshd/host_key
AuthorizedKeysFile $work/sshd/authorized_keys
PasswordAuthentication no
KbdInteractiveAuthentication no
PubkeyAuthentication yes
PermitRootLogin yes
StrictModes no
UsePAM no
PidFile none
Subsystem sftp internal-sftp
CONFIG
  /usr/sbin/sshd -D -e -f "$work/sshd/config" >"$work/sshd.log" 2>&1 &
  pids+=($!)
  waitport "$sftp_port"
  fingerprint=$(ssh-keygen -l -E sha256 -f "$work/sshd/host_key.pub" | cut -d' ' -f2)
  proxy_port=$(freeport)
  $python "$here/delay_proxy.py" "$proxy_port" "$sftp_port" "$delay" >"$work/proxy.log" 2>&1 &
  pids+=($!)
  waitport "$proxy_port"
fi

# Two copies of the site: one whose location is the FTP server, one the SFTP server.
PYTHONPATH=$here $python "$here/make_publish_site.py" "$work/ftp-site" "$files" \
  "ftp://127.0.0.1:$ftp_port/www" bench "$pages"
if [ $sftp = yes ]; then
  PYTHONPATH=$here $python "$here/make_publish_site.py" "$work/sftp-site" "$files" \
    "sftp://127.0.0.1:$sftp_port$work/served/www" root "$pages"
  PYTHONPATH=$here $python "$here/make_publish_site.py" "$work/far-site" "$proxy_files" \
    "sftp://127.0.0.1:$proxy_port$work/served/www" root "$pages"
  SOURCE_DATE_EPOCH=1700000000 "$cli" build "$work/far-site/site.vl" --site 2 \
    --output-dir "$work/far-built" >/dev/null
fi
# What the other tools copy: the same files, built once.
SOURCE_DATE_EPOCH=1700000000 "$cli" build "$work/ftp-site/site.vl" --site 2 \
  --output-dir "$work/built" >/dev/null
total=$(find "$work/built" -type f | wc -l)

have_lftp=no; command -v lftp >/dev/null && have_lftp=yes
have_rclone=no; command -v rclone >/dev/null && have_rclone=yes
[ $have_rclone = yes ] && ftp_pass=$(rclone obscure bench-pw)
ssh_options="-a -x -i $HOME/.ssh/id_ed25519 -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null"

# A companion from before parallel transfers publishes over its one connection only.
parallel=yes; "$cli" publish --help | grep -q -- --connections || parallel=no

seconds() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -1; }
vellaro() { # SITE CONNECTIONS [more options]
  local site=$1 n=$2; shift 2
  seconds env SOURCE_DATE_EPOCH=1700000000 XDG_DATA_HOME="$work/data-$site-$n" \
    VELLARO_FTP_PASSWORD=bench-pw "$cli" publish "$work/$site/site.vl" --site 2 \
    $([ "$site" != ftp-site ] && echo --trust "$fingerprint") "$@" \
    $([ $parallel = yes ] && echo --connections "$n")
}
lftp_ftp() { seconds lftp -u bench,bench-pw -e "mirror -R $* $work/built www; quit" "ftp://127.0.0.1:$ftp_port"; }
lftp_sftp() { # PORT SOURCE [mirror options]
  local port=$1 source=$2; shift 2
  seconds lftp -u root, -e "set sftp:connect-program 'ssh $ssh_options'; mirror -R $* $source $work/served/www; quit" "sftp://127.0.0.1:$port"
}
rclone_ftp() { seconds rclone copy --transfers 4 "$work/built" ":ftp,host=127.0.0.1,port=$ftp_port,user=bench,pass=$ftp_pass:www"; }
rclone_sftp() { seconds rclone copy --transfers 4 "$2" ":sftp,host=127.0.0.1,port=$1,user=root,key_file=$HOME/.ssh/id_ed25519,disable_hashcheck=true:$work/served/www"; }
fresh() { rm -rf "$work/served/www" "$work"/data-*; }
# A figure counts only when every file arrived.
complete() { # LABEL EXPECTED
  local got
  got=$(find "$work/served/www" -type f 2>/dev/null | wc -l || true)
  [ "$got" -eq "$2" ] || { echo "publish_compare.sh: $1 left $got of $2 files on the server" >&2; incomplete=1; }
}
incomplete=0

declare -A times
add() { times[$1]="${times[$1]:-} $2"; }
stat_line() { # LABEL KEY
  local values=${times[$2]:-}
  [ -z "$values" ] && return 0
  echo "$values" | tr ' ' '\n' | grep -v '^$' | sort -g | awk -v label="$1" '
    { v[NR] = $1 } END { printf "%-52s median %6.2f s  slowest %6.2f s  (%s rounds)\n", label, v[int((NR + 1) / 2)], v[NR], NR }'
}
median() { echo "${times[$1]}" | tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
slowest() { echo "${times[$1]}" | tr ' ' '\n' | grep -v '^$' | sort -g | tail -1; }

rounds() { # PREFIX: FTP and, where there is a server, SFTP first and unchanged publishes
  local p=$1
  for run in $(seq "$runs"); do
    fresh; add "$p ftp first v1" "$(vellaro ftp-site 1)"; add "$p ftp unchanged v1" "$(vellaro ftp-site 1)"; complete "$p ftp v1" "$total"
    if [ $parallel = yes ]; then
      fresh; add "$p ftp first v4" "$(vellaro ftp-site 4)"; add "$p ftp unchanged v4" "$(vellaro ftp-site 4)"; complete "$p ftp v4" "$total"
    fi
    if [ $have_lftp = yes ]; then
      fresh; add "$p ftp first lftp" "$(lftp_ftp)"; add "$p ftp unchanged lftp" "$(lftp_ftp --only-newer)"; complete "$p ftp lftp" "$total"
    fi
    [ "$p" = busy ] && continue
    if [ $have_rclone = yes ]; then
      # rclone takes pyftpdlib's answer to a listing of a missing folder for an error.
      fresh; mkdir -p "$work/served/www"; add "$p ftp first rclone" "$(rclone_ftp)"; add "$p ftp unchanged rclone" "$(rclone_ftp)"; complete "$p ftp rclone" "$total"
    fi
    [ $sftp = yes ] || continue
    fresh; add "$p sftp first v1" "$(vellaro sftp-site 1)"; add "$p sftp unchanged v1" "$(vellaro sftp-site 1)"; complete "$p sftp v1" "$total"
    if [ $parallel = yes ]; then
      fresh; add "$p sftp first v4" "$(vellaro sftp-site 4)"; add "$p sftp unchanged v4" "$(vellaro sftp-site 4)"; complete "$p sftp v4" "$total"
    fi
    if [ $have_lftp = yes ]; then
      fresh; add "$p sftp first lftp" "$(lftp_sftp "$sftp_port" "$work/built")"; add "$p sftp unchanged lftp" "$(lftp_sftp "$sftp_port" "$work/built" --only-newer)"; complete "$p sftp lftp" "$total"
    fi
    if [ $have_rclone = yes ]; then
      fresh; add "$p sftp first rclone" "$(rclone_sftp "$sftp_port" "$work/built")"; add "$p sftp unchanged rclone" "$(rclone_sftp "$sftp_port" "$work/built")"; complete "$p sftp rclone" "$total"
    fi
  done
}

echo "Publishing $total files ($pages pages, $files static files), $runs rounds each:"
rounds idle
# The same FTP rounds while two busy loops compete for the processors.
( while :; do :; done ) & pids+=($!)
( while :; do :; done ) & pids+=($!)
rounds busy
kill "${pids[-1]}" "${pids[-2]}" 2>/dev/null || true

for p in idle busy; do
  for t in ftp sftp; do
    for phase in first unchanged; do
      stat_line "$t, $phase publish, Vellaro 1 connection ($p)" "$p $t $phase v1"
      stat_line "$t, $phase publish, Vellaro 4 connections ($p)" "$p $t $phase v4"
      stat_line "$t, $phase publish, lftp mirror -R ($p)" "$p $t $phase lftp"
      stat_line "$t, $phase publish, rclone copy ($p)" "$p $t $phase rclone"
    done
  done
done

if [ $sftp = yes ]; then
  echo "Through a proxy delaying every packet by $delay ms each way (SFTP, first publish of" \
    "$((proxy_files + pages)) files, once):"
  far=$((proxy_files + pages))
  fresh; echo "  Vellaro, 1 connection:  $(vellaro far-site 1) s"; complete "far v1" $far
  [ $parallel = yes ] && { fresh; echo "  Vellaro, 4 connections: $(vellaro far-site 4) s"; complete "far v4" $far; }
  [ $have_lftp = yes ] && { fresh; echo "  lftp mirror -R:         $(lftp_sftp "$proxy_port" "$work/far-built") s"; complete "far lftp" $far; }
  [ $have_rclone = yes ] && { fresh; echo "  rclone copy (4):        $(rclone_sftp "$proxy_port" "$work/far-built") s"; complete "far rclone" $far; }
fi

status=$incomplete
if [ $have_lftp = yes ]; then
  for p in idle busy; do
    for v in v1 v4; do
      [ -n "${times[$p ftp first $v]:-}" ] || continue
      m=$(median "$p ftp first $v"); s=$(slowest "$p ftp first $v")
      lm=$(median "$p ftp first lftp"); ls=$(slowest "$p ftp first lftp")
      if awk -v m="$m" -v s="$s" -v lm="$lm" -v ls="$ls" 'BEGIN { exit !(m > 1.2 * lm || s > 1.5 * ls) }'; then
        echo "publish_compare.sh: FTP first publish ($p, $v): median $m s, slowest $s s against lftp's $lm s and $ls s: target missed" >&2
        status=1
      fi
    done
  done
fi
exit $status
