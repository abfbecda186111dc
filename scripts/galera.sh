#!/usr/bin/env bash
# A private 3-node MariaDB Galera cluster on the loopback address, for the
# tests and for trying several stations on several servers.
#   galera.sh start DIR          start the cluster (DIR/nos: one "client-port group-port" line per node)
#   galera.sh stop DIR           stop every node and remove the cluster's folders
#   galera.sh kill DIR N         kill node N (1 to 3) at once, as a failing server goes
#   galera.sh restart DIR N      start node N again; it rejoins the cluster
#   galera.sh ports DIR          the nodes' client ports, one a line
#   galera.sh load DIR DATABASE [--demo]  (re)create DATABASE from the schema, through node 1
# Each node has its own folder, client port and group ports, and runs as the
# mysql user when started as root (the rsync state transfer refuses root).
# root connects over TCP from 127.0.0.1 with an empty password.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
nodes=3

usage() {
  echo "usage: $0 start DIR | stop DIR | kill DIR N | restart DIR N | ports DIR | load DIR DATABASE [--demo]" >&2
  exit 2
}

client() { # PORT [args...]
  local port=$1
  shift
  mariadb --no-defaults --protocol=TCP -h 127.0.0.1 -P "$port" -u root --default-character-set=utf8mb4 "$@"
}

port_free() {
  [[ -z $(ss -Htan "( sport = :$1 )" 2>/dev/null) ]]
}

# Client port, group port and the two after it (state transfers) per node,
# all free now.
choose_ports() {
  local dir=$1 base i ok
  for _ in $(seq 50); do
    base=$((20000 + RANDOM % 20000))
    ok=1
    for ((i = 0; i < nodes * 4; i++)); do
      port_free $((base + i)) || { ok=0; break; }
    done
    if ((ok)); then
      : >"$dir/nos"
      for ((i = 0; i < nodes; i++)); do
        echo "$((base + i)) $((base + nodes + 3 * i))" >>"$dir/nos"
      done
      return 0
    fi
  done
  echo "no free ports for the cluster" >&2
  exit 1
}

client_port() { sed -n "${2}p" "$1/nos" | cut -d' ' -f1; }
group_port() { sed -n "${2}p" "$1/nos" | cut -d' ' -f2; }

write_config() {
  local dir=$1 n=$2 user=$3 g address="gcomm://" i
  g=$(group_port "$dir" "$n")
  for ((i = 1; i <= nodes; i++)); do
    address+="127.0.0.1:$(group_port "$dir" "$i")"
    ((i < nodes)) && address+=","
  done
  # Small buffers and logs: the three nodes share a small machine with others.
  cat >"$dir/no$n/my.cnf" <<CNF
[mariadbd]
user=$user
datadir=$dir/no$n/data
socket=$dir/no$n/mariadb.sock
pid-file=$dir/no$n/mariadb.pid
tmpdir=$dir/no$n/tmp
log-error=$dir/no$n/mariadb.err
port=$(client_port "$dir" "$n")
bind-address=127.0.0.1
skip-name-resolve
lower_case_table_names=1
sql-mode=NO_ENGINE_SUBSTITUTION
character-set-server=utf8mb4
collation-server=utf8mb4_general_ci
performance_schema=OFF
innodb-buffer-pool-size=32M
innodb-log-file-size=16M
innodb-log-buffer-size=4M
innodb-flush-log-at-trx-commit=2
binlog_format=ROW
default_storage_engine=InnoDB
innodb_autoinc_lock_mode=2
wsrep_on=ON
wsrep_provider=/usr/lib/galera/libgalera_smm.so
wsrep_cluster_name=etiquetas
wsrep_cluster_address=$address
wsrep_node_name=no$n
wsrep_node_address=127.0.0.1:$g
wsrep_provider_options="base_host=127.0.0.1;base_port=$g;gmcast.listen_addr=tcp://127.0.0.1:$g;ist.recv_addr=127.0.0.1:$((g + 1));gcache.size=32M"
wsrep_sst_method=rsync
wsrep_sst_receive_address=127.0.0.1:$((g + 2))
wsrep_slave_threads=1
CNF
}

synced() { # PORT
  [[ $(client "$1" -N -e "show status like 'wsrep_local_state_comment'" 2>/dev/null | cut -f2) == Synced ]]
}

size() { # PORT
  client "$1" -N -e "show status like 'wsrep_cluster_size'" 2>/dev/null | cut -f2
}

start_node() { # DIR N [--wsrep-new-cluster]
  local dir=$1 n=$2 extra=${3:-}
  rm -f "$dir/no$n/mariadb.pid"
  mariadbd --defaults-file="$dir/no$n/my.cnf" $extra >/dev/null 2>&1 </dev/null &
  echo $! >"$dir/no$n/processo"
}

wait_synced() { # DIR N SECONDS
  local dir=$1 n=$2 limit=$3 port i
  port=$(client_port "$dir" "$n")
  for ((i = 0; i < limit * 2; i++)); do
    synced "$port" && return 0
    if ! kill -0 "$(cat "$dir/no$n/processo")" 2>/dev/null; then
      echo "node $n of the cluster stopped while starting" >&2
      tail -30 "$dir/no$n/mariadb.err" >&2
      return 1
    fi
    sleep 0.5
  done
  echo "node $n of the cluster did not synchronise in $limit s" >&2
  tail -30 "$dir/no$n/mariadb.err" >&2
  return 1
}

start() {
  local dir=$1 user n
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  # A whole cluster already running is used as it is; anything less starts anew.
  if [[ -f $dir/nos ]] && synced "$(client_port "$dir" 1)" && [[ $(size "$(client_port "$dir" 1)") == "$nodes" ]]; then
    return 0
  fi
  stop "$dir"
  mkdir -p "$dir"
  user=$(id -un)
  [[ $user == root ]] && user=mysql
  choose_ports "$dir"
  for ((n = 1; n <= nodes; n++)); do
    mkdir -p "$dir/no$n/tmp"
    write_config "$dir" "$n" "$user"
  done
  [[ $user == mysql ]] && chown mysql:mysql "$dir"/no*/tmp
  mariadb-install-db --no-defaults --auth-root-authentication-method=normal --datadir="$dir/no1/data" \
    --tmpdir="$dir/no1/tmp" \
    --user="$user" --skip-test-db --lower-case-table-names=1 --innodb-log-file-size=16M \
    >"$dir/install.log" 2>&1 || { cat "$dir/install.log" >&2; exit 1; }
  # The joiners start from an empty folder and receive node 1's by transfer.
  for ((n = 2; n <= nodes; n++)); do mkdir -p "$dir/no$n/data"; done
  [[ $user == mysql ]] && chown -R mysql:mysql "$dir" && chmod 755 "$dir"
  start_node "$dir" 1 --wsrep-new-cluster
  wait_synced "$dir" 1 180
  client "$(client_port "$dir" 1)" -e "CREATE USER IF NOT EXISTS 'root'@'127.0.0.1';
    GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;" >/dev/null
  # One joiner at a time: two state transfers at once double the load.
  for ((n = 2; n <= nodes; n++)); do
    start_node "$dir" "$n"
    wait_synced "$dir" "$n" 300
  done
  [[ $(size "$(client_port "$dir" 1)") == "$nodes" ]] || { echo "the cluster has not $nodes nodes" >&2; exit 1; }
}

stop() {
  local dir=$1 n pid i
  for ((n = 1; n <= nodes; n++)); do
    [[ -f $dir/no$n/processo ]] || continue
    pid=$(cat "$dir/no$n/processo")
    kill "$pid" 2>/dev/null || true
  done
  for ((n = 1; n <= nodes; n++)); do
    [[ -f $dir/no$n/processo ]] || continue
    pid=$(cat "$dir/no$n/processo")
    for ((i = 0; i < 300; i++)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
  done
  rm -rf "$dir"
}

kill_node() {
  local dir=$1 n=$2 pid
  pid=$(cat "$dir/no$n/processo")
  kill -9 "$pid" 2>/dev/null || true
  while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
}

restart_node() {
  local dir=$1 n=$2
  start_node "$dir" "$n"
  wait_synced "$dir" "$n" 300
}

ports() {
  cut -d' ' -f1 "$1/nos"
}

load() {
  local dir=$1 database=$2 demo=${3:-}
  [[ $database =~ ^[A-Za-z0-9_]+$ ]] || { echo "bad database name: $database" >&2; exit 2; }
  # The private server's loader, pointed at node 1 (its DIR is not used for loading).
  "$here/mariadb.sh" load "$dir" "$(client_port "$dir" 1)" "$database" $demo
}

[[ $# -ge 2 ]] || usage
case $1 in
  start) [[ $# -eq 2 ]] || usage; start "$2" ;;
  stop) [[ $# -eq 2 ]] || usage; stop "$2" ;;
  kill) [[ $# -eq 3 && $3 =~ ^[1-3]$ ]] || usage; kill_node "$2" "$3" ;;
  restart) [[ $# -eq 3 && $3 =~ ^[1-3]$ ]] || usage; restart_node "$2" "$3" ;;
  ports) [[ $# -eq 2 ]] || usage; ports "$2" ;;
  load)
    [[ $# -eq 3 || ($# -eq 4 && $4 == --demo) ]] || usage
    load "$2" "$3" "${4:-}"
    ;;
  *) usage ;;
esac
