#!/usr/bin/env bash
# Sets the driver beside the JavaScript ZPL generator jszpl on jszpl's own
# label (three across; per label two texts and an EAN-13), 100,000 labels in
# a fresh job, on this machine in the same minute: jszpl first (installed
# from the npm registry into a temporary folder, outside the repository),
# then the driver's "jszpl layout, fresh job" row of bench_driver, which
# prints both figures and how many times faster the driver is (target 30).
# Needs node and npm; not part of the test command.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

command -v node >/dev/null && command -v npm >/dev/null || {
  echo "node and npm are needed (apt-get install nodejs npm)" >&2
  exit 2
}
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DETQ_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench --target bench_driver

pasta=$(mktemp -d "${TMPDIR:-/tmp}/jszpl.XXXXXX")
trap 'rm -rf "$pasta"' EXIT
npm install --silent --no-audit --no-fund --prefix "$pasta" jszpl >/dev/null

echo "Machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
saida=$(node bench/comparar_jszpl.mjs "$pasta" 100000)
echo "$saida"
taxa=$(sed -n 's/.*(\([0-9]*\) labels\/s.*/\1/p' <<<"$saida")
cd "$pasta"
ETIQUETAS_JSZPL_ETIQUETAS_POR_SEGUNDO=$taxa "$root/build/bench/bench/bench_driver" --benchmark_filter=^jszpl$ |
  grep '^jszpl layout'
