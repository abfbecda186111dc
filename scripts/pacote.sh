#!/usr/bin/env bash
# Builds the Debian package of the program and the etq tool into build/pacote/
# (etiquetas_VERSION_ARCH.deb) and checks it with lintian; install it with
#   apt install ./build/pacote/etiquetas_*.deb
# The build is made in build/pacote/obra, or in the build folder given (the
# test command packs its own build, installed under /usr).
set -euo pipefail
cd "$(dirname "$0")/.."
[[ ${ETQ_SEM_DEPENDENCIAS:-} ]] || ./scripts/install-deps.sh demo pacote

obra=${1:-build/pacote/obra}
if [[ -z ${1:-} ]]; then
  cmake -S . -B "$obra" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
    -DETQ_BUILD_TESTS=OFF -DETQ_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$obra" --target etiquetas etq-tool pacote-arquivos
mkdir -p build/pacote
rm -f build/pacote/etiquetas_*.deb
(cd "$obra" && cpack -B "$OLDPWD/build/pacote" >/dev/null)
pacote=$(ls build/pacote/etiquetas_*.deb)
echo "Pacote: $pacote"
# Errors fail the build; warnings are shown.
lintian --fail-on error "$pacote"
