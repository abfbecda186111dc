#!/usr/bin/env bash
# Makes the pictures of docs/ again. Most are written by tests that check what
# they show: the main window logged in on the demo database
# (docs/janela-principal.png), a shop's design in the label designer
# (docs/desenhista.png), each layout in each printer language, the
# demo list printed by the program's own job and its bytes rendered by the
# preview (docs/etiqueta-<layout>-<language>.png), and a shop's own design
# printed by the job in each language on its 60 x 40 mm stock and moved to
# 100 x 25 mm three across (docs/modelo-loja*-<language>.png); the tests start
# the private MariaDB server themselves (scripts/mariadb.sh). The last is the
# etq tool's preview of scripts/demo-label-epl2.etq (docs/etiqueta-demo-epl2.png).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j2 --target principal_demo_tests desenhista_tests nucleo_impressao_tests etq-tool
export ETQ_FIGURAS="$PWD/docs" QT_QPA_PLATFORM=offscreen LC_ALL=pt_BR.UTF-8
build/test/tests/janelas/principal_demo_tests --gtest_filter='DemoTest.ATypedCodeShowsItsProductBesideTheList'
build/test/tests/janelas/desenhista_tests --gtest_filter='DesenhistaTest.AShopsDesign*'
build/test/tests/nucleo/nucleo_impressao_tests --gtest_filter='LayoutsELinguagens/*:ModelosLojaTest.AShopDesign*'
previa=$(mktemp -d)
trap 'rm -rf "$previa"' EXIT
build/test/ferramentas/etq/etq --preview "$previa" scripts/demo-label-epl2.etq
cp "$previa/label-0001.png" docs/etiqueta-demo-epl2.png
ls docs/*.png
