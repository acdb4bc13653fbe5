#!/usr/bin/env bash
# scripts/fuzz.sh TARGET [SECONDS]
#
# Builds the libFuzzer target tests/fuzz/fuzz_TARGET.cpp with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz/ and runs it
# for SECONDS (default 60) on seeds made from tests/data and examples, with
# the target's dictionary. TARGET "all" runs every target in turn.
# Exits non-zero on a finding; the input that caused it is kept in
# build-fuzz/findings/. What the run learns stays in build-fuzz/corpus/TARGET
# for the next run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-fuzz"
targets=(definition project roundtrip templates settings publish atlasjson atlasstarling atlasplist
         atlaslibgdx png)

usage() {
  echo "usage: scripts/fuzz.sh TARGET [SECONDS]" >&2
  echo "  TARGET: ${targets[*]} or all" >&2
  exit 2
}
[ $# -ge 1 ] && [ $# -le 2 ] || usage
target=${1#fuzz_}
seconds=${2:-60}
[[ $seconds =~ ^[0-9]+$ ]] || usage
if [ "$target" = all ]; then
  for t in "${targets[@]}"; do "$0" "$t" "$seconds"; done
  exit 0
fi
[[ " ${targets[*]} " == *" $target "* ]] || usage

"$root/scripts/install-packages.sh" "$root/scripts/debian-packages.txt" \
  "$root/scripts/fuzz-packages.txt"

mkdir -p "$build"
# One build at a time, also when two targets are started side by side.
(
  flock 9
  if [ ! -f "$build/CMakeCache.txt" ]; then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFRAMELO_FUZZ=ON "${launcher[@]}"
  fi
  cmake --build "$build" --parallel "$(nproc)" --target fuzz_all
) 9>"$build/.build-lock"

# Seeds, made afresh from the project's own fixtures. Project inputs are the
# project file, a NUL, "pack.txt", a NUL and the pack's definition file; the
# pack is always called pack.png / pack.txt.
seeds="$build/seeds/$target"
rm -rf "$seeds"
mkdir -p "$seeds"
seed=0
add_seed() { seed=$((seed + 1)); cat "$@" >"$seeds/seed-$seed"; }
project_seed() { # PROJECT DEFINITION
  seed=$((seed + 1))
  { sed 's/hero\.png/pack.png/; s/hero\.txt/pack.txt/' "$1"; printf '\0pack.txt\0'; cat "$2"; } \
    >"$seeds/seed-$seed"
}
case $target in
  definition)
    for f in "$root"/tests/data/packs/*.txt "$root"/tests/data/project/pack.txt \
             "$root"/tests/data/publish/*/pack.txt "$root"/examples/hero.txt; do
      add_seed "$f"
    done ;;
  project | roundtrip | publish)
    for f in "$root"/tests/data/project/*.bfp; do project_seed "$f" "$root/tests/data/project/pack.txt"; done
    for d in "$root"/tests/data/publish/*/; do project_seed "$d/project.bfp" "$d/pack.txt"; done
    project_seed "$root/examples/hero.bfp" "$root/examples/hero.txt" ;;
  templates)
    for f in "$root"/tests/data/templates/*.txt; do add_seed "$f"; done ;;
  settings)
    for f in "$root"/tests/data/settings/*.ini; do add_seed "$f"; done ;;
  atlasjson)
    for f in "$root"/tests/data/atlas/json-*/*.json "$root"/tests/data/atlas/aseprite/*.json; do
      add_seed "$f"
    done ;;
  atlasstarling)
    for f in "$root"/tests/data/atlas/starling/*.xml; do add_seed "$f"; done ;;
  atlasplist)
    for f in "$root"/tests/data/atlas/plist-*/*.plist; do add_seed "$f"; done ;;
  atlaslibgdx)
    for f in "$root"/tests/data/atlas/libgdx*/*.atlas; do add_seed "$f"; done ;;
  png)
    for f in "$root"/tests/data/publish/*/pack.png "$root"/tests/data/atlas/*/*.png \
             "$root"/examples/hero.png; do
      add_seed "$f"
    done ;;
esac

# The three project targets read the same format and share its dictionary.
dict=$target
case $target in roundtrip | publish) dict=project ;; esac

corpus="$build/corpus/$target"
findings="$build/findings"
log="$build/fuzz-$target.log"
mkdir -p "$corpus" "$findings"
echo "fuzz.sh: fuzz_$target for $seconds s on $(ls "$seeds" | wc -l) seeds (log: $log)"
status=0
"$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
  -dict="$root/tests/fuzz/$dict.dict" -artifact_prefix="$findings/$target-" \
  -print_final_stats=1 "$corpus" "$seeds" >"$log" 2>&1 || status=$?

# The last coverage line and the final statistics: what a report needs.
done_line=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
echo "fuzz.sh: fuzz_$target: ${runs:-?} executions; last status: ${done_line:-none}"
if [ $status -ne 0 ]; then
  echo "fuzz.sh: fuzz_$target FOUND A PROBLEM (exit $status); the end of its log:" >&2
  tail -n 40 "$log" >&2
  ls "$findings"/"$target"-* 2>/dev/null | sed 's/^/  input: /' >&2 || true
  exit 1
fi
