#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks (Release), starts a private
# MariaDB server with a generated catalogue of 100,000 products and prints
# every measured figure beside its target. Extra arguments go to every
# benchmark binary (Google Benchmark options, e.g. --benchmark_filter=search).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

./scripts/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DETQ_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench --target bench_driver bench_visualizacao etq-tool bench_programa bench_inicio bench_ola bench_impressao bench_ean
bin=$root/build/bench/bench

work=$(mktemp -d "${TMPDIR:-/tmp}/etiquetas-bench.XXXXXX")
cleanup() {
  "$root/scripts/mariadb.sh" stop "$work/db" || true
  "$root/scripts/galera.sh" stop "$work/galera" || true
  rm -rf "$work"
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
echo "Starting a private MariaDB server on port $port and loading the catalogue..."
./scripts/mariadb.sh start "$work/db" "$port"
./scripts/mariadb.sh load "$work/db" "$port" dorevo
mariadb --no-defaults --protocol=TCP -h 127.0.0.1 -P "$port" -u root dorevo <bench/catalogo.sql

export ETIQUETAS_BENCH_TABELA=$work/tabela.tsv
export QT_QPA_PLATFORM=offscreen LC_ALL=pt_BR.UTF-8 XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
cd "$work"
# A benchmark binary that fails (or hangs on a window) still leaves the
# others' lines in the table.
status=0
timeout 900 "$bin/bench_driver" --benchmark_color=false "$@" || status=1
timeout 900 "$bin/bench_visualizacao" --benchmark_color=false "$@" || status=1
timeout 900 "$bin/bench_programa" "$port" dorevo --benchmark_color=false "$@" || status=1
timeout 900 "$bin/bench_inicio" "$port" dorevo --benchmark_color=false "$@" || status=1
timeout 900 "$bin/bench_impressao" "$port" dorevo || status=1

# Code assignment on the server, then on a private 3-node Galera cluster
# (ETIQUETAS_BENCH_GALERA=0 leaves the cluster out).
nodes=()
if [[ ${ETIQUETAS_BENCH_GALERA:-1} != 0 ]]; then
  echo "Starting a private 3-node Galera cluster (a minute or two)..."
  # Its nodes run as the mysql user, which must reach their folders.
  chmod 755 "$work"
  if "$root/scripts/galera.sh" start "$work/galera" && "$root/scripts/galera.sh" load "$work/galera" dorevo; then
    mapfile -t nodes < <("$root/scripts/galera.sh" ports "$work/galera")
  else
    status=1
  fi
fi
timeout 900 "$bin/bench_ean" "$port" dorevo ${nodes[0]:+"${nodes[0]}" "${nodes[1]}"} || status=1

echo
echo "Machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
{
  printf 'WHAT\tMEASURED\tTARGET\tMET\n'
  cat "$ETIQUETAS_BENCH_TABELA" 2>/dev/null || true
} | awk -F '\t' '
  { for (i = 1; i <= NF; i++) { cell[NR, i] = $i; if (length($i) > w[i]) w[i] = length($i) } }
  END { for (r = 1; r <= NR; r++) printf "%-*s  %-*s  %-*s  %s\n", w[1], cell[r, 1], w[2], cell[r, 2], w[3], cell[r, 3], cell[r, 4] }'
exit $status
