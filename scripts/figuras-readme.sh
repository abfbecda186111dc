#!/usr/bin/env bash
# Makes the pictures of docs/ again, each by a test that checks what it shows:
# the main window logged in on the demo database (docs/janela-principal.png)
# and each layout in each printer language, the demo list printed by the
# program's own job and its bytes rendered by the preview (docs/etiqueta-*.png).
# The tests start the private MariaDB server themselves (scripts/mariadb.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j2 --target principal_demo_tests nucleo_impressao_tests
export ETQ_FIGURAS="$PWD/docs" QT_QPA_PLATFORM=offscreen LC_ALL=pt_BR.UTF-8
build/test/tests/janelas/principal_demo_tests --gtest_filter='DemoTest.ATypedCodeShowsItsProductBesideTheList'
build/test/tests/nucleo/nucleo_impressao_tests --gtest_filter='LayoutsELinguagens/*'
ls docs/*.png
