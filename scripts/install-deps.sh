#!/usr/bin/env bash
# Installs the Debian 12 packages of the sets asked for, all of them when
# none is named:
#   demo    building and running the program and etq on the demo database
#   pacote  building the Debian package and checking it (lintian)
#   testes  the tests: the cluster, the sanitizers and fuzzing (clang), the
#           Windows build under Wine, the package in a clean root
# Idempotent and quiet when everything is already there.
set -euo pipefail

declare -A sets=(
  [demo]="cmake ninja-build g++ pkg-config ccache
    libasio-dev libcups2-dev
    qt6-base-dev qt6-base-dev-tools libqt6sql6-mysql libmariadb-dev libqt6svg6 qt6-translations-l10n
    libxlsxwriter-dev libzint-dev libzxing-dev libpng-dev zlib1g-dev libfreetype-dev
    mariadb-server mariadb-client xvfb xauth xdg-utils python3
    fonts-dejavu-core fonts-dejavu-extra locales"
  [pacote]="dpkg-dev file lintian desktop-file-utils appstream man-db"
  [testes]="libgtest-dev libgmock-dev libbenchmark-dev
    cups cups-client cups-bsd netcat-openbsd
    galera-4 rsync socat iproute2 lsof
    unzip fonts-wine xfonts-base
    clang libclang-rt-14-dev clang-format
    g++-mingw-w64-x86-64 googletest wine wine64
    mmdebstrap"
)

chosen=("$@")
((${#chosen[@]})) || chosen=(demo pacote testes)
packages=()
for set in "${chosen[@]}"; do
  [[ -v sets[$set] ]] || { echo "install-deps.sh: unknown set $set (demo, pacote, testes)" >&2; exit 2; }
  read -r -d '' -a lista <<<"${sets[$set]}" || true
  packages+=("${lista[@]}")
done

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Packaged services must not start on install: tests and the demo run private ones.
  policy=/usr/sbin/policy-rc.d
  created_policy=0
  if [[ ! -e $policy ]]; then
    printf '#!/bin/sh\nexit 101\n' >"$policy"; chmod +x "$policy"; created_policy=1
  fi
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  ((created_policy)) && rm -f "$policy"
fi

# Tests pin pt_BR so the decimal comma of the shop's locale holds.
if ! locale -a 2>/dev/null | grep -qi '^pt_BR.utf8$'; then
  sed -i 's/^# *pt_BR.UTF-8 UTF-8/pt_BR.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^pt_BR.UTF-8 UTF-8' /etc/locale.gen || echo 'pt_BR.UTF-8 UTF-8' >>/etc/locale.gen
  locale-gen >/dev/null
fi
