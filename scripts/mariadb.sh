#!/usr/bin/env bash
# A private MariaDB server in a folder of its own, for the demo and the tests.
#   mariadb.sh init DIR                        create the data folder DIR/data (nothing when it exists)
#   mariadb.sh start DIR PORT                  create the data folder if needed and start the server
#   mariadb.sh stop DIR                        stop the server started in DIR
#   mariadb.sh load DIR PORT DATABASE [--demo] (re)create DATABASE from the schema (and the demo data)
# root is reachable over TCP from 127.0.0.1 with an empty password; the server listens on loopback only.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")

usage() {
  echo "usage: $0 init DIR | start DIR PORT | stop DIR | load DIR PORT DATABASE [--demo]" >&2
  exit 2
}

client() { # DIR PORT [args...]
  local dir=$1 port=$2
  shift 2
  mariadb --no-defaults --protocol=TCP -h 127.0.0.1 -P "$port" -u root --default-character-set=utf8mb4 "$@"
}

alive() { # DIR PORT
  client "$1" "$2" -e 'select 1' >/dev/null 2>&1
}

init() {
  local dir=$1
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  [[ -d $dir/data/mysql ]] && return 0
  # Installed aside and renamed, so an interrupted install never passes for a finished one.
  rm -rf "$dir/data.new"
  mkdir -p "$dir/data.new" "$dir/tmp"
  # A temporary folder of its own: a server starting elsewhere deletes the
  # "#sql" files it finds in its temporary folder, a bootstrap's among them.
  mariadb-install-db --no-defaults --auth-root-authentication-method=normal \
    --datadir="$dir/data.new" --tmpdir="$dir/tmp" --user="$(id -un)" --skip-test-db \
    --lower-case-table-names=1 --innodb-log-file-size=16M >"$dir/install.log" 2>&1 ||
    { cat "$dir/install.log" >&2; exit 1; }
  rm -rf "$dir/data"
  mv "$dir/data.new" "$dir/data"
}

start() {
  local dir=$1 port=$2
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  if alive "$dir" "$port"; then
    return 0
  fi
  init "$dir"
  mkdir -p "$dir/tmp"
  # The shop's software relies on case-free table names and on loose GROUP BY.
  mariadbd --no-defaults --datadir="$dir/data" --socket="$dir/mariadb.sock" \
    --pid-file="$dir/mariadb.pid" --tmpdir="$dir/tmp" --port="$port" --bind-address=127.0.0.1 \
    --user="$(id -un)" --lower_case_table_names=1 --skip-name-resolve \
    --sql-mode=NO_ENGINE_SUBSTITUTION --character-set-server=utf8mb4 \
    --collation-server=utf8mb4_general_ci --log-error="$dir/mariadb.err" \
    --innodb-buffer-pool-size=64M --innodb-log-file-size=16M \
    --innodb-flush-log-at-trx-commit=2 --skip-log-bin \
    >/dev/null 2>&1 </dev/null &
  local pid=$! i
  for ((i = 0; i < 300; i++)); do
    if alive "$dir" "$port"; then
      # Root may connect over TCP from the loopback address without a password.
      client "$dir" "$port" -e "CREATE USER IF NOT EXISTS 'root'@'127.0.0.1';
        GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;" >/dev/null
      return 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "MariaDB did not start on port $port" >&2
      [[ -f $dir/mariadb.err ]] && tail -20 "$dir/mariadb.err" >&2
      exit 1
    fi
    sleep 0.1
  done
  echo "MariaDB did not answer on port $port" >&2
  [[ -f $dir/mariadb.err ]] && tail -20 "$dir/mariadb.err" >&2
  exit 1
}

stop() {
  local dir=$1
  [[ -f $dir/mariadb.pid ]] || return 0
  local pid
  pid=$(cat "$dir/mariadb.pid")
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    local i
    for ((i = 0; i < 300; i++)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
  fi
  rm -f "$dir/mariadb.pid"
}

load() {
  local dir=$1 port=$2 database=$3 demo=${4:-}
  [[ $database =~ ^[A-Za-z0-9_]+$ ]] || { echo "bad database name: $database" >&2; exit 2; }
  {
    echo "DROP DATABASE IF EXISTS \`$database\`;"
    echo "CREATE DATABASE \`$database\` CHARACTER SET utf8mb4;"
    echo "USE \`$database\`;"
    cat "$root/dados/schema.sql"
    if [[ $demo == --demo ]]; then
      cat "$root/dados/demo.sql"
      # The photos folder is where this checkout keeps them, with its trailing separator.
      local fotos="$root/dados/demo/fotos/"
      fotos=${fotos//\\/\\\\}
      fotos=${fotos//\'/\\\'}
      echo "UPDATE cadparametos SET fotos='$fotos';"
    fi
  } | client "$dir" "$port"
}

[[ $# -ge 1 ]] || usage
case $1 in
  init) [[ $# -eq 2 ]] || usage; init "$2" ;;
  start) [[ $# -eq 3 ]] || usage; start "$2" "$3" ;;
  stop) [[ $# -eq 2 ]] || usage; stop "$2" ;;
  load)
    [[ $# -eq 4 || ($# -eq 5 && $5 == --demo) ]] || usage
    load "$2" "$3" "$4" "${5:-}"
    ;;
  *) usage ;;
esac
