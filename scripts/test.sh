#!/usr/bin/env bash
# Installs what is missing, checks the code's format, builds everything and
# runs every test; packs the build as a Debian package and tries it in a clean
# root; then the checks of the label driver and the renderer: their tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, a short run of every
# fuzz target, and the driver's Windows build with the tests under Wine.
# Every step runs; any failure fails.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

raiz=$PWD
falhas=()

# Runs one step in a shell of its own and says how long it took.
etapa() {
  local nome=$1 inicio=$SECONDS
  shift
  echo "== $nome"
  # Not in an if: there errexit would be off inside the step too.
  set +e
  (set -e; "$@")
  local status=$?
  set -e
  if ((status == 0)); then
    echo "== $nome: ok ($((SECONDS - inicio)) s)"
  else
    echo "== $nome: FALHOU ($((SECONDS - inicio)) s)"
    falhas+=("$nome")
  fi
}

tudo() {
  # Installed under /usr, so the same build makes the package.
  cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
  cmake --build build/test
  # The tests start the Galera cluster once (a CTest fixture) and stop it after
  # the last of them; this stops it too when the run is cut short.
  trap '"$raiz/scripts/galera.sh" stop "$(cat "$raiz/build/test/galera-pasta")"' EXIT
  cd build/test
  QT_QPA_PLATFORM=offscreen LC_ALL=pt_BR.UTF-8 ctest --output-on-failure --timeout 600 -j2
}

# The Debian package of the build above, checked by lintian, installed in a
# clean Debian root and checked there (scripts/pacote-raiz-limpa.sh).
pacote() {
  ETQ_SEM_DEPENDENCIAS=1 ./scripts/pacote.sh build/test
  ./scripts/pacote-raiz-limpa.sh
}

# The driver, the renderer, the tool and their tests (no Qt) with ASan and
# UBSan; a report aborts the program, so it fails its test.
sanitizadores() {
  cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DETQ_BUILD_APP=OFF -DETQ_BUILD_BENCH=OFF -DETQ_SANITIZERS=ON >/dev/null
  cmake --build build/asan
  cd build/asan
  ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 LC_ALL=pt_BR.UTF-8 \
    ctest --output-on-failure --timeout 600 -j2
}

# Each fuzz target for a fixed number of inputs, from its seeds; the inputs it
# finds stay in the build, a crash is kept in build/fuzz/falhas.
fuzz() {
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DETQ_BUILD_APP=OFF -DETQ_BUILD_TESTS=OFF -DETQ_BUILD_BENCH=OFF -DETQ_BUILD_FUZZ=ON >/dev/null
  cmake --build build/fuzz
  local alvo semente corpus registro execucoes tamanho falhou=0
  mkdir -p build/fuzz/falhas
  for alvo in script imagem escritores renderizador_ppla renderizador_epl2 renderizador_zpl impressora_virtual; do
    semente=tests/fuzz/sementes/$alvo
    corpus=build/fuzz/corpus/$alvo
    registro=build/fuzz/$alvo.log
    rm -rf "$corpus"
    mkdir -p "$corpus"
    # The renderer draws whole labels, up to the largest, and reads their
    # barcodes back: a twentieth as many inputs, each up to a job of a few
    # hundred labels.
    execucoes=${ETQ_FUZZ_RUNS:-100000}
    tamanho=4096
    if [[ $alvo == renderizador_* || $alvo == impressora_virtual ]]; then
      execucoes=$((execucoes / 20))
      tamanho=262144
    fi
    echo "-- fuzz_$alvo"
    if UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "build/fuzz/tests/fuzz/fuzz_$alvo" -runs="$execucoes" -seed=1 -max_len="$tamanho" \
      -rss_limit_mb=1024 -print_final_stats=1 -artifact_prefix="build/fuzz/falhas/$alvo-" "$corpus" "$semente" \
      >"$registro" 2>&1; then
      grep -E '^(Done|stat::(new_units|peak_rss))' "$registro"
    else
      # From the sanitizer's or libFuzzer's report on; the whole run is in the log.
      sed -n '/runtime error\|==[0-9]*==\|ERROR/,$p' "$registro" | grep -Ev '^(#[0-9]+\s+(NEW|REDUCE|pulse)|INFO:)' | head -n 60
      echo "fuzz_$alvo falhou; saída completa em $registro"
      falhou=1
    fi
  done
  return $falhou
}

# The driver, its tool and their tests built for Windows, the tests run under
# Wine in a prefix of the build's own.
windows() {
  cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE="$raiz/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DETQ_BUILD_APP=OFF -DETQ_BUILD_BENCH=OFF -DETQ_BUILD_VISUALIZACAO=OFF \
    -DETQ_GTEST_FONTES=/usr/src/googletest >/dev/null
  cmake --build build/windows
  # The settings the tests run with (cmake/wine-testes.sh).
  export WINEPREFIX=$raiz/build/windows/wine WINEDEBUG=-all 'WINEDLLOVERRIDES=mscoree,mshtml=;explorer.exe=d' \
    CUPS_SERVER=/nonexistent
  # One server for the whole run, so every test does not start one.
  mkdir -p "$WINEPREFIX"
  wineserver --kill 2>/dev/null || true
  wineserver --persistent
  trap 'wineserver --kill' EXIT
  wineboot --init >/dev/null 2>&1
  cd build/windows
  ctest --output-on-failure --timeout 600 -j2
}

etapa "Formato" ./scripts/formato.sh
etapa "Testes" tudo
etapa "Pacote Debian numa raiz limpa" pacote
etapa "Sanitizadores do driver e do renderizador" sanitizadores
etapa "Fuzz do driver e do renderizador" fuzz
etapa "Driver para Windows (Wine)" windows

if ((${#falhas[@]})); then
  echo "Falharam: ${falhas[*]}"
  exit 1
fi
