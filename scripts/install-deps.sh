#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need.
# Idempotent and quiet when everything is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  libasio-dev libcups2-dev cups cups-client cups-bsd
  qt6-base-dev qt6-base-dev-tools libqt6sql6-mysql libmariadb-dev libqt6svg6 qt6-translations-l10n
  libxlsxwriter-dev
  libzint-dev libzxing-dev libpng-dev zlib1g-dev netcat-openbsd
  mariadb-server mariadb-client galera-4 rsync socat iproute2 lsof
  xvfb xauth xdg-utils unzip python3 fonts-dejavu-core fonts-wine
  fonts-dejavu-extra xfonts-base libfreetype-dev
  locales
  clang libclang-rt-14-dev clang-format
  g++-mingw-w64-x86-64 googletest wine wine64
)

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
