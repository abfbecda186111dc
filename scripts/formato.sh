#!/usr/bin/env bash
# Checks that the C++ sources follow .clang-format; with --corrigir, formats them.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t fontes < <(git ls-files '*.cpp' '*.h')
if [[ ${1:-} == --corrigir ]]; then
  clang-format -i "${fontes[@]}"
else
  clang-format --dry-run --Werror "${fontes[@]}"
fi
