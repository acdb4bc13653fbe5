#!/usr/bin/env bash
# Shared by ./run and ./test: installs the missing Debian packages, then
# configures and builds a Release build in build/, or with --sanitize a build
# with AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

"$root/scripts/install-packages.sh" "$root/scripts/debian-packages.txt"

build="$root/build"
options=(-DCMAKE_BUILD_TYPE=Release)
if [ "${1:-}" = "--sanitize" ]; then
  build="$root/build-sanitize"
  options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DFRAMELO_SANITIZE=ON)
fi
# Only a first build is long enough to be announced; a later one shows its
# steps (ninja: "no work to do" when there are none).
if [ ! -f "$build/CMakeCache.txt" ]; then
  launcher=()
  # ccache keeps rebuilds after a branch switch or in a second checkout short.
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  echo "setup.sh: configuring the build in $build..."
  cmake -S "$root" -B "$build" -G Ninja "${options[@]}" "${launcher[@]}"
  echo "setup.sh: building (a first build takes several minutes)..."
fi
cmake --build "$build" --parallel "$(nproc)"
