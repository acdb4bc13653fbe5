#!/usr/bin/env bash
# Shared by ./run and ./test: installs the missing Debian packages, then
# configures and builds a Release build in build/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

missing=()
while read -r pkg; do
  pkg=${pkg%%#*}; pkg=${pkg//[[:space:]]/}
  [ -z "$pkg" ] && continue
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done < "$root/scripts/debian-packages.txt"

if [ ${#missing[@]} -gt 0 ]; then
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      {
        echo "setup.sh: these Debian packages are missing:"
        printf '  %s\n' "${missing[@]}"
        echo "You are not root and sudo is not installed, so they cannot be installed from here."
        echo "Run this as root, then start again:"
        echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}"
      } >&2
      exit 1
    fi
    as_root=(sudo)
  fi
  echo "setup.sh: installing ${#missing[@]} missing Debian packages: ${missing[*]}"
  echo "setup.sh: on a fresh machine this takes several minutes."
  echo "setup.sh: updating the package lists (apt-get update)..."
  "${as_root[@]}" apt-get update -q
  echo "setup.sh: downloading and installing the packages (apt-get install)..."
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}"
  echo "setup.sh: packages installed."
fi

build="$root/build"
if [ ! -f "$build/CMakeCache.txt" ]; then
  launcher=()
  # ccache keeps rebuilds after a branch switch or in a second checkout short.
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  echo "setup.sh: configuring the Release build in $build..."
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}"
fi
echo "setup.sh: building (a first build takes several minutes)..."
cmake --build "$build" --parallel "$(nproc)"
