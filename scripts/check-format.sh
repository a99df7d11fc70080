#!/usr/bin/env bash
# Tells which C++ files differ from the tree's layout (.clang-format).
#
#   scripts/check-format.sh          lists them (exit 1 when there are any)
#   scripts/check-format.sh --fix    rewrites them in place
#
# Only files git tracks are read; the test command calls it and only warns.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 2
fix=0
case "${1:-}" in
  "") ;;
  --fix) fix=1 ;;
  *) echo "usage: scripts/check-format.sh [--fix]" >&2; exit 2 ;;
esac
if ! command -v clang-format >/dev/null 2>&1; then
  echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 2
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [[ $fix == 1 ]]; then
  printf '%s\0' "${files[@]}" | xargs -0 -r -n 50 clang-format -i
  exit 0
fi
unformatted=()
for file in "${files[@]}"; do
  if ! clang-format --dry-run -Werror "$file" >/dev/null 2>&1; then
    unformatted+=("$file")
  fi
done
if [[ ${#unformatted[@]} -eq 0 ]]; then
  exit 0
fi
echo "These files are not laid out as .clang-format says (scripts/check-format.sh --fix rewrites them):"
printf '  %s\n' "${unformatted[@]}"
exit 1
