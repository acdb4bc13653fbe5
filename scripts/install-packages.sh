#!/usr/bin/env bash
# Installs the Debian packages of the given lists (one package a line, "#"
# starts a comment) that are not installed yet.
set -euo pipefail

missing=()
for list in "$@"; do
  while read -r pkg; do
    pkg=${pkg%%#*}; pkg=${pkg//[[:space:]]/}
    [ -z "$pkg" ] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done < "$list"
done

[ ${#missing[@]} -eq 0 ] && exit 0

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
