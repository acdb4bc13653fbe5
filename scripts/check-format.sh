#!/usr/bin/env bash
# Checks that the C++ files changed on this branch (against main) or in the
# work tree (against HEAD), new files included, are laid out as .clang-format
# says. Files nobody touched are not checked.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

# Git refuses a checkout owned by another user (root running ./test in a
# user's checkout). ./test builds and runs this very checkout's code anyway,
# so trusting it for a read-only diff adds no risk.
git=(git -c safe.directory="$root")
if [ ! -e .git ]; then
  echo "check-format.sh: not a git checkout (no .git), nothing to compare with; skipped"
  exit 0
fi
if ! command -v git >/dev/null; then
  echo "check-format.sh: git is not installed, so the changed files are not known;" >&2
  echo "  scripts/setup.sh installs it." >&2
  exit 1
fi
if ! error=$("${git[@]}" rev-parse --git-dir 2>&1 >/dev/null); then
  echo "check-format.sh: git cannot read this checkout, so the layout is not checked:" >&2
  printf '  %s\n' "$error" >&2
  exit 1
fi
base=HEAD
if "${git[@]}" rev-parse -q --verify main >/dev/null; then
  base=$("${git[@]}" merge-base main HEAD)
fi
mapfile -t files < <(
  { "${git[@]}" diff --name-only --diff-filter=d "$base" --
    "${git[@]}" ls-files --others --exclude-standard; } | grep -E '\.(cpp|h)$' | sort -u)
[ ${#files[@]} -eq 0 ] && exit 0
if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "check-format.sh: the files above are not laid out as .clang-format says;" >&2
  echo "  clang-format -i FILE... puts them right." >&2
  exit 1
fi
