#!/usr/bin/env bash
# Times the editor's and framelo's paths on large inputs against what the
# libraries underneath take alone, side by side in the same run, and prints a
# table of ratios with their goals.
#
#   bench/compare.sh [RUNS]      (default 5 runs; each figure is the median)
#
# Builds framelo, bench_inputs and bench_open in build/ and the two reference
# programs of bench/reference/ in build/bench-compare/reference; the inputs are
# made once into build/bench-compare/inputs (several minutes the first time).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
build="$root/build"
work="$build/bench-compare"
inputs="$work/inputs"
mkdir -p "$work"

echo "compare.sh: building framelo, bench_inputs, bench_open and the reference programs..." >&2
[ -f "$build/CMakeCache.txt" ] || "$root/scripts/setup.sh" >&2
cmake --build "$build" --target framelo bench_inputs bench_open >&2
cmake -S "$root/bench/reference" -B "$work/reference" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/reference" >&2
decode="$work/reference/reference_decode"
xml="$work/reference/reference_xml"

if [ ! -f "$inputs/done" ]; then
  echo "compare.sh: making the inputs in $inputs..." >&2
  "$build/bench_inputs" "$inputs"
  touch "$inputs/done"
fi

# Wall time of a whole program, in milliseconds.
wall() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }

declare -A samples
add() { samples[$1]="${samples[$1]:-} $2"; }
median() {
  tr ' ' '\n' <<<"${samples[$1]}" | sed '/^$/d' | sort -g |
    awk '{v[NR]=$1} END {if (NR % 2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'
}

big="$inputs/big"
small="$inputs/small"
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
  add publish "$(wall "$build/framelo" publish "$big/project.bfp" "$work/published.bfa")"
  add attributes "$("$build/bench_open" project "$small/attributes.bfp" | field ms)"
  add attributesNormal "$("$build/bench_open" project "$small/attributes-normal.bfp" | field ms)"
  add animations "$("$build/bench_open" project "$small/animations.bfp" | field ms)"
  add animationsNormal "$("$build/bench_open" project "$small/animations-normal.bfp" | field ms)"
done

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
  "$(ratio "$m_publish" "$m_roundtrip") | ≤ 1.5 |"
echo "| peak memory opening the project | $(mib "$m_projectPeak") |" \
  "$(mib "$m_packPeak") of it is the pack | $perFrame B/frame | ≤ 160 B/frame |"
echo "| 200,000 attributes on one element ($(du -k "$small/attributes.bfp" | cut -f1) KB) |" \
  "$(ms "$m_attributes") | normal project of the same size: $(ms "$m_attributesNormal") |" \
  "$(ratio "$m_attributes" "$m_attributesNormal") | < 3 |"
echo "| 300,000 animations, sorted ($(du -m "$small/animations.bfp" | cut -f1) MB) |" \
  "$(ms "$m_animations") | normal project of the same size: $(ms "$m_animationsNormal") |" \
  "$(ratio "$m_animations" "$m_animationsNormal") | < 3 |"
