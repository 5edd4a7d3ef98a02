#!/usr/bin/env bash
# Side-by-side figures for issue-sized content: `vellaro-cli build` of one page of 10,000 and of
# 20,000 items against `hugo --quiet` on the same items, `vellaro-cli build --site` of a site of
# 10,000 item pages and 1,000 list pages against `hugo --quiet` on the same 10,000 posts with
# paginate = 10, `vellaro-cli convert` of a 220,000-record file against `cp`, the window's open
# and grid figures (window_figures), and the large files against a `cp` of the same input: build
# of 10,000 and 100,000 items, the window's open of 100,000 items (the whole process), each with
# its page faults.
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

# Runs a command once under /usr/bin/time -v; appends "seconds kib page-faults" to the file $1.
# The time is taken around it to the microsecond (time's own has hundredths only).
measure() {
  local out=$1; shift
  local log=$work/time.log start end
  start=$(date +%s%N)
  if ! /usr/bin/time -v -o "$log" "$@" >/dev/null 2>"$work/stderr.log"; then
    echo "compare.sh: failed: $*" >&2; cat "$work/stderr.log" >&2; exit 1
  fi
  end=$(date +%s%N)
  awk -F': ' -v ns=$((end - start)) '
    /Maximum resident set size/ { k = $2 }
    /(Major|Minor) .*page faults/ { f += $2 }
    END { printf "%.4f %d %d\n", ns / 1e9, k, f }' "$log" >>"$out"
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
  [ "$items" = 10000 ] && extra=(--records 220000 --item-pages)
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
echo "Convert of a 220,000-record v1.2 file ($(awk -v s="$size" 'BEGIN { printf "%.1f MB", s / 1e6 }')):"
echo "  vellaro-cli convert: $ct s, peak $(mib "$cm"), $(median "$dir/cv" 3) page faults"
echo "  cp:                  $pt s, peak $(mib "$pm")"
st=$(median "$dir/cps" 1)
echo "  cp, then sync:       $st s"
r=$(ratio "$ct" "$pt")
echo "  convert / cp time: ${r}x (target at most 4x: $(verdict "$r" '<=' 4))"
rs=$(ratio "$ct" "$st")
echo "  convert / (cp, then sync) time: ${rs}x, both on the disk (at most 2x: $(verdict "$rs" '<=' 2))"
echo "  peak $(mib "$cm") against 1.5x the file plus the empty program, $(mib "$limit"): $(verdict "$cm" '<=' "$limit")"
# The peak of the main branch before reading went through shared text blocks, on the test machine.
echo "  peak at most $(mib 59200): $(verdict "$cm" '<=' 59200)"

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

# The large files against copying them, interleaved run by run. The peaks of the main branch
# before reading went through shared text blocks (measured on the 2-core test machine) are the
# ceiling for memory.
big=$work/c100000
python3 "$here/make_content.py" "$big" 100000 --no-hugo
small=$work/c10000
: >"$big/b10"; : >"$big/c10"; : >"$big/b100"; : >"$big/c100"; : >"$big/open"
for _ in $(seq "$runs"); do
  measure "$big/b10" "$cli" build "$small/page.vl" --page 3 --output "$small/page.html"
  measure "$big/c10" cp "$small/page.vl" "$work/copy.vl"
  measure "$big/b100" "$cli" build "$big/page.vl" --page 3 --output "$big/page.html"
  measure "$big/c100" cp "$big/page.vl" "$work/copy.vl"
  [ -x "$window" ] && measure "$big/open" env QT_QPA_PLATFORM=offscreen "$window" open "$big/page.vl"
  rm -f "$work/copy.vl"
done
echo
echo "Large files against a cp of the same input (whole processes):"
# against NAME RESULTS COPIES LIMIT PEAK-CEILING-KIB
against() {
  local t m f ct r
  t=$(median "$2" 1); m=$(median "$2" 2); f=$(median "$2" 3); ct=$(median "$3" 1)
  r=$(ratio "$t" "$ct")
  echo "  $1: $t s, peak $(mib "$m"), $f page faults; cp $ct s"
  echo "    ${r}x cp (target at most ${4}x: $(verdict "$r" '<=' "$4")); peak at most $(mib "$5"): $(verdict "$m" '<=' "$5")"
}
against "build of 10,000 items ($(awk -v s="$(stat -c %s "$small/page.vl")" 'BEGIN { printf "%.1f MB", s / 1e6 }'))" \
  "$big/b10" "$big/c10" 2.5 38400
against "build of 100,000 items ($(awk -v s="$(stat -c %s "$big/page.vl")" 'BEGIN { printf "%.1f MB", s / 1e6 }'))" \
  "$big/b100" "$big/c100" 2.5 221800
[ -x "$window" ] && against "window_figures open of 100,000 items" "$big/open" "$big/c100" 4 256800
