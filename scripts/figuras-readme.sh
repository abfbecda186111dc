#!/usr/bin/env bash
# Renders the README's pictures of each layout in each printer language from
# the program's own print job: the demo list printed by the job, its bytes
# rendered by the preview, the first printed label of each written to docs/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j2 --target impressao_tests
ETQ_FIGURAS="$PWD/docs" QT_QPA_PLATFORM=offscreen LC_ALL=pt_BR.UTF-8 \
  build/test/tests/nucleo/nucleo_impressao_tests --gtest_filter='LayoutsELinguagens/*'
ls docs/etiqueta-*.png
