#!/usr/bin/env bash
# Installs what the demo needs, builds the program and the etq tool, and runs
# the program on a private demo database (a MariaDB server of its own,
# loopback only, stopped on exit). Started through sudo, everything after the
# install runs as the user who asked, with the database folder theirs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if [[ -z ${ETQ_DEMO_COMO_USUARIO:-} ]]; then
  echo "Checking the Debian packages the demo needs (Qt, MariaDB, CUPS, zint, ZXing, FreeType, fonts, libxlsxwriter)..."
  ./scripts/install-deps.sh demo
  if ((EUID == 0)) && [[ -n ${SUDO_USER:-} && $SUDO_USER != root ]]; then
    home=$(getent passwd "$SUDO_USER" | cut -d: -f6)
    echo "Running the rest as $SUDO_USER."
    # A build folder an earlier run made as root becomes theirs.
    [[ -d build/demo ]] && chown -R "$SUDO_USER": build/demo
    exec runuser -u "$SUDO_USER" -- env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME \
      HOME="$home" USER="$SUDO_USER" LOGNAME="$SUDO_USER" ETQ_DEMO_COMO_USUARIO=1 "$0" "$@"
  fi
fi

if [[ ! -x build/demo/app/etiquetas ]]; then
  echo "Building the program and the etq tool in build/demo. The first build takes about" \
    "15 minutes on two cores (ccache makes later ones quick); later runs rebuild only what changed."
else
  echo "Building what changed since the last run in build/demo..."
fi
cmake -S . -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DETQ_BUILD_TESTS=OFF -DETQ_BUILD_BENCH=OFF >/dev/null
cmake --build build/demo --target etiquetas etq-tool
program=$root/build/demo/app/etiquetas
echo "Built: $program and $root/build/demo/ferramentas/etq/etq"

# The demo server keeps its data between runs, and the port it was given.
dir=${XDG_DATA_HOME:-$HOME/.local/share}/etiquetas-demo
mkdir -p "$dir"
if [[ ! -s $dir/port ]]; then
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])' >"$dir/port"
fi
port=$(cat "$dir/port")
echo "Starting the demo database server (data in $dir, port $port)..."
./scripts/mariadb.sh start "$dir" "$port"
trap './scripts/mariadb.sh stop "$dir"' EXIT
if [[ ! -e $dir/loaded ]]; then
  echo "Loading the demo database (first start)..."
  ./scripts/mariadb.sh load "$dir" "$port" dorevo --demo
  touch "$dir/loaded"
fi

# The configuration file names the server; one that exists is never changed.
config=${XDG_CONFIG_HOME:-$HOME/.config}/etiquetas/sys.txt
if [[ -e $config ]]; then
  server=$(head -n 1 "$config" | tr -d '\r')
  echo "Kept the existing configuration file $config (server: $server)."
else
  mkdir -p "$(dirname "$config")"
  echo "127.0.0.1" >"$config"
  server=127.0.0.1
  echo "Wrote $config naming the demo server."
fi

# The program's INI (beside the executable) gets the demo server's port.
ini=$program.ini
if [[ $server == 127.0.0.1 ]]; then
  python3 - "$ini" "$port" <<'PY'
import configparser, sys
path, port = sys.argv[1], sys.argv[2]
ini = configparser.ConfigParser(interpolation=None)
ini.optionxform = str
ini.read(path, encoding="utf-8")
if not ini.has_section("Conexao"):
    ini.add_section("Conexao")
ini.set("Conexao", "Porta", port)
with open(path, "w", encoding="utf-8") as f:
    ini.write(f, space_around_delimiters=False)
PY
else
  echo "The program will connect to $server as that file says, not to the demo server" \
    "(127.0.0.1, port $port)."
fi

# The demo shop is Brazilian: without a locale of the user's own, numbers
# follow pt_BR (decimal comma) as they would on the shop's machines.
if [[ -z ${LC_ALL:-}${LC_NUMERIC:-}${LANG:-} ]]; then
  export LC_ALL=pt_BR.UTF-8
fi

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "No display found: running the program under Xvfb (a virtual screen)."
  xvfb-run -a "$program"
else
  "$program"
fi
