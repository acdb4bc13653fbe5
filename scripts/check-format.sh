#!/usr/bin/env bash
# Checks that the C++ files changed on this branch (against main) or in the
# work tree (against HEAD), new files included, are laid out as .clang-format
# says. Files nobody touched are not checked.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

if ! git rev-parse --git-dir >/dev/null 2>&1; then
  echo "check-format.sh: not a git checkout, nothing to compare with; skipped"
  exit 0
fi
base=HEAD
if git rev-parse -q --verify main >/dev/null; then
  base=$(git merge-base main HEAD)
fi
mapfile -t files < <(
  { git diff --name-only --diff-filter=d "$base" --; git ls-files --others --exclude-standard; } |
    grep -E '\.(cpp|h)$' | sort -u)
[ ${#files[@]} -eq 0 ] && exit 0
if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "check-format.sh: the files above are not laid out as .clang-format says;" >&2
  echo "  clang-format -i FILE... puts them right." >&2
  exit 1
fi
