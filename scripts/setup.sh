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
fresh=
if [ ! -f "$build/CMakeCache.txt" ]; then
  launcher=()
  # ccache keeps rebuilds after a branch switch or in a second checkout short.
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  echo "setup.sh: configuring the build in $build..."
  cmake -S "$root" -B "$build" -G Ninja "${options[@]}" "${launcher[@]}"
  fresh=yes
fi
if [ -n "$fresh" ]; then
  echo "setup.sh: building (a first build takes several minutes)..."
else
  # Ninja's dry run tells whether anything is out of date without building it;
  # an up-to-date build says nothing here. The build files are brought up to
  # date for real first: a dry run always lists the check of the source
  # folders and the regeneration it might cause, and never what comes after.
  cmake --build "$build" --target build.ninja >/dev/null
  steps=$(NINJA_STATUS='[%f/%t] ' cmake --build "$build" -- -n 2>/dev/null | grep '^\[' |
    grep -c -v -e 'Re-checking globbed directories' -e 'Re-running CMake' || true)
  if [ "$steps" -gt 0 ]; then
    echo "setup.sh: building what changed since the last build..."
  fi
fi
cmake --build "$build" --parallel "$(nproc)"
