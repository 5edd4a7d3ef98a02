#!/usr/bin/env bash
# Side-by-side figures for issue-sized content: `vellaro-cli build` of one page of 10,000 and of
# 20,000 items against `hugo --quiet` on the same items, `vellaro-cli build --site` of a site of
# 10,000 item pages and 1,000 list pages against `hugo --quiet` on the same 10,000 posts with
# paginate = 10, `vellaro-cli convert` of a
# 200,000-record file against `cp`, and the window's open and grid figures (window_bench).
# Every program runs under /usr/bin/time -v several times, interleaved, and medians are compared.
#
# Usage: bench/compare.sh [BUILD_DIR]   (RUNS=n sets the number of runs, 5 by default)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
runs=${RUNS:-5}
cli=$build/src/vellaro-cli
[ -x "$cli" ] || { echo "compare.sh: $cli not built" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "compare.sh: /usr/bin/time is missing (Debian package time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=1700000000
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR"

have_hugo=1
if ! command -v hugo >/dev/null; then
  have_hugo=0
  echo "hugo is not installed: the Hugo comparison is skipped (scripts/install-deps --bench installs it)."
fi

# Runs a command once under /usr/bin/time -v; appends "seconds kib" to the file $1.
measure() {
  local out=$1; shift
  local log=$work/time.log
  if ! /usr/bin/time -v -o "$log" "$@" >/dev/null 2>"$work/stderr.log"; then
    echo "compare.sh: failed: $*" >&2; cat "$work/stderr.log" >&2; exit 1
  fi
  awk -F': ' '
    /Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i] }
    /Maximum resident set size/ { k = $2 }
    END { printf "%.3f %d\n", s, k }' "$log" >>"$out"
}

# Median of column $2 of file $1.
median() { cut -d' ' -f"$2" "$1" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
# verdict VALUE OP LIMIT: "met" or "MISSED".
verdict() { awk -v v="$1" -v l="$3" -v op="$2" 'BEGIN { ok = (op == "<=") ? v <= l : v >= l; print ok ? "met" : "MISSED" }'; }

echo "Machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg); $runs runs each, medians."
"$cli" --version >/dev/null
: >"$work/empty"
for _ in $(seq "$runs"); do measure "$work/empty" "$cli" --version; done
empty_kib=$(median "$work/empty" 2)
echo "Empty program (vellaro-cli --version): peak $(mib "$empty_kib")"

declare -A vtime vmem
for items in 10000 20000; do
  dir=$work/c$items
  extra=()
  [ "$items" = 10000 ] && extra=(--records 200000 --item-pages)
  python3 "$here/make_content.py" "$dir" "$items" "${extra[@]}"
  : >"$dir/v"; : >"$dir/h"
  for _ in $(seq "$runs"); do
    measure "$dir/v" "$cli" build "$dir/page.vl" --page 3 --output "$dir/page.html"
    if [ $have_hugo = 1 ]; then
      rm -rf "$dir/hugo-out"
      measure "$dir/h" hugo --quiet -s "$dir/hugo" -d "$dir/hugo-out"
    fi
  done
  vtime[$items]=$(median "$dir/v" 1); vmem[$items]=$(median "$dir/v" 2)
  echo
  echo "Build of one page of $items items ($(stat -c %s "$dir/page.html") bytes):"
  echo "  vellaro-cli build: ${vtime[$items]} s, peak $(mib "${vmem[$items]}")"
  if [ $have_hugo = 1 ]; then
    ht=$(median "$dir/h" 1); hm=$(median "$dir/h" 2)
    speed=$(ratio "$ht" "${vtime[$items]}")
    echo "  hugo --quiet:      $ht s, peak $(mib "$hm")"
    echo "  hugo / vellaro time: ${speed}x; vellaro / hugo memory: $(ratio "${vmem[$items]}" "$hm")"
    [ "$items" = 10000 ] && echo "  target: at least 5x faster than hugo: $(verdict "$speed" '>=' 5)"
  fi
  [ "$items" = 10000 ] &&
    echo "  target: peak at most 60 MiB: $(verdict "${vmem[$items]}" '<=' 61440)"
done
echo
t=$(ratio "${vtime[20000]}" "${vtime[10000]}")
m=$(ratio "${vmem[20000]}" "${vmem[10000]}")
mg=$(ratio "$((vmem[20000] - empty_kib))" "$((vmem[10000] - empty_kib))")
echo "20,000 / 10,000 items: time ${t}x (target at most 2.2x: $(verdict "$t" '<=' 2.2)), peak ${m}x, peak above the empty program ${mg}x (linear: about 2x)"

dir=$work/c10000
if [ $have_hugo = 1 ]; then
  : >"$dir/sv"; : >"$dir/sh"
  for _ in $(seq "$runs"); do
    # Both write into an empty folder, as a first build does.
    rm -rf "$dir/site-out" "$dir/hugo-pages-out"
    measure "$dir/sv" "$cli" build "$dir/pages/site.vl" --site 2 --output-dir "$dir/site-out"
    measure "$dir/sh" hugo --quiet -s "$dir/hugo-pages" -d "$dir/hugo-pages-out"
  done
  files=$(find "$dir/site-out" -type f | wc -l)
  hfiles=$(find "$dir/hugo-pages-out" -type f | wc -l)
  st=$(median "$dir/sv" 1); sm=$(median "$dir/sv" 2)
  ht=$(median "$dir/sh" 1); hm=$(median "$dir/sh" 2)
  tr=$(ratio "$st" "$ht"); mr=$(ratio "$sm" "$hm")
  echo
  echo "Build of a site of 10,000 item pages listed ten to a list page:"
  echo "  vellaro-cli build --site: $st s, peak $(mib "$sm"), $files files"
  echo "  hugo --quiet:             $ht s, peak $(mib "$hm"), $hfiles files"
  echo "  vellaro / hugo time: ${tr}x (target at most 0.2x: $(verdict "$tr" '<=' 0.2))"
  echo "  vellaro / hugo memory: ${mr}x (target at most a third: $(verdict "$mr" '<=' 0.3334))"
  rm -rf "$dir/site-out" "$dir/hugo-pages-out"
fi

size=$(stat -c %s "$dir/convert.vl")
: >"$dir/cv"; : >"$dir/cp"; : >"$dir/cps"
for _ in $(seq "$runs"); do
  rm -f "$dir/out.vl" "$dir/copy.vl" "$dir/synced.vl"
  measure "$dir/cv" "$cli" convert "$dir/convert.vl" "$dir/out.vl"
  measure "$dir/cp" cp "$dir/convert.vl" "$dir/copy.vl"
  # A save waits until its bytes are on the disk before the file takes its name; cp does not.
  measure "$dir/cps" sh -c 'cp "$1" "$2" && sync "$2"' sh "$dir/convert.vl" "$dir/synced.vl"
done
cmp -s "$dir/convert.vl" "$dir/out.vl" || echo "  note: the converted file differs from its source"
ct=$(median "$dir/cv" 1); cm=$(median "$dir/cv" 2)
pt=$(median "$dir/cp" 1); pm=$(median "$dir/cp" 2)
limit=$(awk -v s="$size" -v e="$empty_kib" 'BEGIN { printf "%d", 1.5 * s / 1024 + e }')
echo
echo "Convert of a 200,000-record v1.2 file ($(awk -v s="$size" 'BEGIN { printf "%.1f MB", s / 1e6 }')):"
echo "  vellaro-cli convert: $ct s, peak $(mib "$cm")"
echo "  cp:                  $pt s, peak $(mib "$pm")"
st=$(median "$dir/cps" 1)
echo "  cp, then sync:       $st s"
r=$(ratio "$ct" "$pt")
echo "  convert / cp time: ${r}x (target at most 4x: $(verdict "$r" '<=' 4))"
rs=$(ratio "$ct" "$st")
echo "  convert / (cp, then sync) time: ${rs}x, both on the disk (at most 4x: $(verdict "$rs" '<=' 4))"
echo "  peak $(mib "$cm") against 1.5x the file plus the empty program, $(mib "$limit"): $(verdict "$cm" '<=' "$limit")"

window=$build/bench/window_figures
echo
if [ -x "$window" ]; then
  : >"$work/open"; : >"$work/grid"
  for _ in $(seq "$runs"); do
    QT_QPA_PLATFORM=offscreen "$window" open "$work/c20000/page.vl" >>"$work/open" 2>/dev/null
    QT_QPA_PLATFORM=offscreen "$window" grid "$work/c10000/page.vl" >>"$work/grid" 2>/dev/null
  done
  ot=$(median "$work/open" 1); og=$(median "$work/open" 2)
  fsize=$(head -1 "$work/open" | cut -d' ' -f3)
  growth=$(awk -v g="$og" -v s="$fsize" 'BEGIN { printf "%.2f", g * 1024 / s }')
  gt=$(median "$work/grid" 1)
  echo "Window (offscreen):"
  echo "  open a 20,000-item compilation ($(awk -v s="$fsize" 'BEGIN { printf "%.1f MB", s / 1e6 }')) until shown: $ot ms (target under 500 ms: $(verdict "$ot" '<=' 500))"
  echo "  resident size grew by $(mib "$og"), ${growth}x the file (target at most 1.5x: $(verdict "$growth" '<=' 1.5))"
  echo "  fill the grid of the 10,000-item page: $gt ms (target under 150 ms: $(verdict "$gt" '<=' 150))"
else
  echo "window_figures is not built (no GUI build): the window figures are skipped."
fi
