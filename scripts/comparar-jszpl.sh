#!/usr/bin/env bash
# Sets the driver beside the JavaScript ZPL generator jszpl on jszpl's own
# label (three across; per label two texts and an EAN-13), 100,000 labels,
# on this machine in the same minute: jszpl (installed from the npm registry
# into a temporary folder, outside the repository) and the driver's "jszpl
# layout, new process" job (bench_driver started for that job alone, nothing
# warmed), one after the other in three rounds. Prints every round, the
# median of each side and how many times faster the driver is (target 30).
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
jszpl=() driver=()
for rodada in 1 2 3; do
  saida=$(node bench/comparar_jszpl.mjs "$pasta" 100000)
  jszpl+=("$(sed -n 's/.*(\([0-9]*\) labels\/s.*/\1/p' <<<"$saida")")
  read -r taxa bytes cpu < <(cd "$pasta" && "$root/build/bench/bench/bench_driver" --processo-novo=jszpl 0)
  driver+=("$taxa")
  echo "round $rodada: jszpl ${jszpl[-1]} labels/s, driver in a new process $taxa labels/s" \
    "($cpu per CPU second; $bytes bytes)"
done
mediana() { printf '%s\n' "$@" | sort -n | sed -n 2p; }
j=$(mediana "${jszpl[@]}")
d=$(mediana "${driver[@]}")
awk -v j="$j" -v d="$d" 'BEGIN {
  vezes = d / j
  printf "jszpl layout, new process: %d labels/s; jszpl %d labels/s; %.1f x jszpl (target >= 30 x) met: %s\n",
         d, j, vezes, vezes >= 30 ? "yes" : "no"
}'
