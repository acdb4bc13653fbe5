#!/usr/bin/env bash
# Times the editor's and framelo's paths on large inputs against what the
# libraries underneath take alone, side by side in the same run, and prints a
# table of ratios with their goals.
#
#   bench/compare.sh [RUNS]      (default 5 runs; each figure is the median)
#   bench/compare.sh --tricks [RUNS]
#                                opens and publishes the large project with all
#                                the memory tricks of src/core/platform/largepages.h
#                                and with each one turned off (FRAMELO_NO_<NAME>=1),
#                                side by side, under LC_ALL=C.UTF-8 and en_US.UTF-8,
#                                and prints each figure with its ratio to all on
#
# Builds framelo, bench_inputs and bench_open in build/ and the two reference
# programs of bench/reference/ in build/bench-compare/reference; the inputs are
# made once into build/bench-compare/inputs (several minutes the first time).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tricks=0
if [ "${1:-}" = --tricks ]; then
  tricks=1
  shift
fi
runs=${1:-5}
build="$root/build"
work="$build/bench-compare"
inputs="$work/inputs"
mkdir -p "$work"

echo "compare.sh: building framelo, bench_inputs, bench_open and the reference programs..." >&2
[ -f "$build/CMakeCache.txt" ] || "$root/scripts/setup.sh" >&2
cmake --build "$build" --target framelo bench_inputs bench_packinputs bench_open bench_export >&2
cmake -S "$root/bench/reference" -B "$work/reference" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/reference" >&2
decode="$work/reference/reference_decode"
packRef="$work/reference/reference_pack"
xml="$work/reference/reference_xml"

if [ ! -f "$inputs/done" ]; then
  echo "compare.sh: making the inputs in $inputs..." >&2
  "$build/bench_inputs" "$inputs"
  touch "$inputs/done"
fi
if [ ! -f "$inputs/pack-done" ]; then
  echo "compare.sh: making the pack builder's inputs in $inputs..." >&2
  "$build/bench_packinputs" "$inputs"
  touch "$inputs/pack-done"
fi

# Wall time of a whole program, in milliseconds. What earlier programs left
# to write goes to the disk first: a program that syncs its output would
# otherwise wait for the files of the one before it.
wall() {
  local start end
  sync
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
# The value of NAME=value in a line of such pairs (ms= is not cpu_ms=).
field() { sed -n "s/^\(.* \)\?$1=\([0-9.]*\).*/\2/p"; }

declare -A samples
add() { samples[$1]="${samples[$1]:-} $2"; }
median() {
  tr ' ' '\n' <<<"${samples[$1]}" | sed '/^$/d' | sort -g |
    awk '{v[NR]=$1} END {if (NR % 2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'
}

big="$inputs/big"
small="$inputs/small"

# Every trick of src/core/platform/largepages.h against its absence.
if ((tricks)); then
  # en_US.UTF-8 sorts with the language's rules; where the system lacks it,
  # it is made here for the benchmark alone.
  locales=(C.UTF-8 en_US.UTF-8)
  if ! locale -a | grep -qix 'en_US.utf-\?8'; then
    export LOCPATH="$work/locales"
    [ -d "$LOCPATH/en_US.UTF-8" ] ||
      { mkdir -p "$LOCPATH" && localedef -i en_US -f UTF-8 "$LOCPATH/en_US.UTF-8"; }
  fi
  configs=(none PREFETCH LARGE_PAGES HEAP_STEPS TRIM_HEAP TREE_BLOCK)
  declare -A values
  put() { values[$1]="${values[$1]:-} $2"; }
  middle() {
    tr ' ' '\n' <<<"${values[$1]}" | sed '/^$/d' | sort -g |
      awk '{v[NR]=$1} END {if (NR % 2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'
  }
  for ((run = 1; run <= runs; run++)); do
    echo "compare.sh: run $run of $runs" >&2
    # Each run starts at another configuration, so that none always follows
    # the same one.
    order=("${configs[@]:run % ${#configs[@]}}" "${configs[@]:0:run % ${#configs[@]}}")
    for loc in "${locales[@]}"; do
      for config in "${order[@]}"; do
        switch=()
        [ "$config" = none ] || switch=("FRAMELO_NO_$config=1")
        out=$(env LC_ALL="$loc" "${switch[@]}" "$build/bench_open" project "$big/project.bfp")
        for f in ms cpu_ms faults peak_kib; do
          put "$loc/$config/open_$f" "$(field "$f" <<<"$out")"
        done
        out=$(env LC_ALL="$loc" "${switch[@]}" perf stat -x, -e task-clock,page-faults \
          "$build/framelo" publish "$big/project.bfp" "$work/published.bfa" 2>&1 >/dev/null)
        put "$loc/$config/publish_cpu_ms" "$(awk -F, '$3 == "task-clock" {print $1}' <<<"$out")"
        put "$loc/$config/publish_faults" "$(awk -F, '$3 == "page-faults" {print $1}' <<<"$out")"
      done
    done
  done
  measures=(open_ms open_cpu_ms open_faults open_peak_kib publish_cpu_ms publish_faults)
  echo
  echo "Medians of $runs interleaved runs; in brackets each figure over the one with all" \
    "tricks on (above 1: the trick saves that much)."
  for loc in "${locales[@]}"; do
    echo
    echo "LC_ALL=$loc"
    echo
    echo "| turned off | open, wall ms | open, processor ms | open, page faults |" \
      "open, peak KiB | publish, processor ms | publish, page faults |"
    echo "|---|---|---|---|---|---|---|"
    for config in "${configs[@]}"; do
      line="| $config |"
      for m in "${measures[@]}"; do
        v=$(middle "$loc/$config/$m")
        base=$(middle "$loc/none/$m")
        line+=$(awk -v v="$v" -v b="$base" 'BEGIN {printf " %.0f (%.2f) |", v, b ? v / b : 0}')
      done
      echo "$line"
    done
  done
  exit 0
fi
# The same project with a comment in it: laid out otherwise than the program
# writes projects, it is read through the XML parser.
edited="$work/edited"
mkdir -p "$edited"
ln -sf "$big/pack.png" "$edited/pack.png"
ln -sf "$big/pack.txt" "$edited/pack.txt"
sed '3i\  <!-- edited by hand -->' "$big/project.bfp" >"$edited/project.bfp"
for ((run = 1; run <= runs; run++)); do
  echo "compare.sh: run $run of $runs" >&2
  # Each measure and its reference one after the other, so that both see the
  # same machine.
  add decode "$("$decode" "$big/pack.png")"
  out=$("$build/bench_open" pack "$big/pack.txt")
  add packOpen "$(field ms <<<"$out")"
  add packPeak "$(field peak_kib <<<"$out")"
  add parse "$("$xml" parse "$big/project.bfp")"
  out=$("$build/bench_open" project "$big/project.bfp")
  add projectOpen "$(field ms <<<"$out")"
  add projectPeak "$(field peak_kib <<<"$out")"
  frames=$(field frames <<<"$out")
  add roundtrip "$(wall "$xml" roundtrip "$big/project.bfp" "$work/roundtrip.xml")"
  add durable "$(wall "$xml" durable "$big/project.bfp" "$work/durable.xml")"
  add publish "$(wall "$build/framelo" publish "$big/project.bfp" "$work/published.bfa")"
  add publishEdited "$(wall "$build/framelo" publish "$edited/project.bfp" "$work/edited.bfa")"
  add attributes "$("$build/bench_open" project "$small/attributes.bfp" | field ms)"
  add attributesNormal "$("$build/bench_open" project "$small/attributes-normal.bfp" | field ms)"
  add animations "$("$build/bench_open" project "$small/animations.bfp" | field ms)"
  add animationsNormal "$("$build/bench_open" project "$small/animations-normal.bfp" | field ms)"
  add pack "$(wall "$build/framelo" pack "$work/packed.txt" "$inputs/sprites")"
  packSummary=$("$build/framelo" pack "$work/packed.txt" "$inputs/sprites")
  packSize=$(sed -n 's/.* on \([0-9]*\) x \([0-9]*\) pixels.*/\1 \2/p' <<<"$packSummary")
  # shellcheck disable=SC2086 # two numbers, split on purpose
  add packReference "$(wall "$packRef" "$inputs/sprites" $packSize "$work/reference-pack.png")"
done
# The exports time themselves side by side in one process (best of three).
exportOut=$("$build/bench_export")
jsonLine=$(grep '^json export' <<<"$exportOut")
gifFew=$(grep 'few colours' <<<"$exportOut" | field ms)
gifMany=$(grep 'many colours' <<<"$exportOut" | field ms)
occupancy=$(sed -n 's/.*occupancy \([0-9.]*\).*/\1/p' <<<"$packSummary")
atlasOccupancy=$("$build/framelo" pack "$work/atlas600.txt" "$inputs/atlas600/pack.txt" |
  sed -n 's/.*occupancy \([0-9.]*\).*/\1/p')

for key in "${!samples[@]}"; do
  declare "m_$key=$(median "$key")"
done
mib() { awk -v k="$1" 'BEGIN {printf "%.0f MiB", k / 1024}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
ms() { awk -v v="$1" 'BEGIN {printf "%.2f s", v / 1000}'; }

projectRef=$(awk -v p="$m_packOpen" -v x="$m_parse" 'BEGIN {print p + 1.2 * x}')
perFrame=$(awk -v a="$m_projectPeak" -v b="$m_packPeak" -v f="$frames" \
  'BEGIN {printf "%.0f", (a - b) * 1024 / f}')

echo
echo "Inputs: an 8192 x 8192 PNG of $(du -m "$big/pack.png" | cut -f1) MB with 50,000 sprites; a" \
  "project of 5,000 animations x 100 frames ($(du -m "$big/project.bfp" | cut -f1) MB," \
  "$frames frames); medians of $runs interleaved runs."
echo
echo "| what | now | reference, same run | ratio now | goal |"
echo "|---|---|---|---|---|"
echo "| open the pack (decode + definition) | $(ms "$m_packOpen") |" \
  "bare QImageReader decode of the PNG: $(ms "$m_decode") | $(ratio "$m_packOpen" "$m_decode") |" \
  "≤ 1.0 (stretch 0.9) |"
echo "| open the project (pack + XML + frames) | $(ms "$m_projectOpen") |" \
  "pack open + 1.2 × pugixml parse of the file ($(ms "$m_parse")): $(ms "$projectRef") |" \
  "$(ratio "$m_projectOpen" "$projectRef") | ≤ 1.0 |"
echo "| \`framelo publish\` of that project | $(ms "$m_publish") |" \
  "pugixml parse + save of the same file: $(ms "$m_roundtrip") |" \
  "$(ratio "$m_publish" "$m_roundtrip") | ≤ 1.0 |"
echo "| the same, against a save as careful as framelo's | $(ms "$m_publish") |" \
  "pugixml parse + save into a new file, synced to the disk, renamed over the old:" \
  "$(ms "$m_durable") | $(ratio "$m_publish" "$m_durable") | |"
echo "| the same project edited by hand (a comment: through the XML parser) |" \
  "$(ms "$m_publishEdited") | pugixml parse + save: $(ms "$m_roundtrip") |" \
  "$(ratio "$m_publishEdited" "$m_roundtrip") | |"
echo "| peak memory opening the project | $(mib "$m_projectPeak") |" \
  "$(mib "$m_packPeak") of it is the pack | $perFrame B/frame | ≤ 160 B/frame |"
echo "| 200,000 attributes on one element ($(du -k "$small/attributes.bfp" | cut -f1) KB) |" \
  "$(ms "$m_attributes") | normal project of the same size: $(ms "$m_attributesNormal") |" \
  "$(ratio "$m_attributes" "$m_attributesNormal") | < 3 |"
echo "| \`framelo pack\` of 5,000 PNG files, 16-128 px | $(ms "$m_pack") |" \
  "Qt alone: decode them, encode one PNG of the same size: $(ms "$m_packReference") |" \
  "$(ratio "$m_pack" "$m_packReference") | ≤ 1.3 |"
echo "| export of the large project as a JSON atlas | $(ms "$(field ms <<<"$jsonLine")") |" \
  "publish ($(ms "$(field publish_ms <<<"$jsonLine")")) + packing the used frames" \
  "($(ms "$(field pack_ms <<<"$jsonLine")")) | $(field ratio <<<"$jsonLine") | ≤ 1.5 |"
echo "| GIF of 100 frames of 64 x 64 | few colours: ${gifFew} ms, many: ${gifMany} ms | | | < 200 ms |"
echo "| occupancy (sprite area / image area) | 5,000 files: $occupancy |" \
  "600-sprite atlas: $atlasOccupancy | | ≥ 0.85 |"
echo "| 300,000 animations, sorted ($(du -m "$small/animations.bfp" | cut -f1) MB) |" \
  "$(ms "$m_animations") | normal project of the same size: $(ms "$m_animationsNormal") |" \
  "$(ratio "$m_animations" "$m_animationsNormal") | < 3 |"
