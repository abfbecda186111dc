#!/usr/bin/env bash
# Builds the Debian package of the program and the etq tool into build/pacote/
# (etiquetas_VERSION_ARCH.deb) and checks it with lintian; install it with
#   apt install ./build/pacote/etiquetas_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
[[ ${ETQ_SEM_DEPENDENCIAS:-} ]] || ./scripts/install-deps.sh demo pacote

obra=build/pacote/obra
cmake -S . -B "$obra" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DETQ_BUILD_TESTS=OFF -DETQ_BUILD_BENCH=OFF >/dev/null
cmake --build "$obra"
rm -f build/pacote/etiquetas_*.deb
(cd "$obra" && cpack -B "$PWD/.." >/dev/null)
pacote=$(ls build/pacote/etiquetas_*.deb)
echo "Pacote: $pacote"
# Errors fail the build; warnings are shown.
lintian --fail-on error "$pacote"
