#!/usr/bin/env bash
# Installs the package of build/pacote/ in a clean Debian 12 root and checks it
# there: etq --version, man -w etq, desktop-file-validate, the program up to
# its login window (offscreen) against a private MariaDB in the root, and that
# removing the package leaves none of its files (its conffiles only until purged).
# The root is made once by mmdebstrap with the package's dependencies and the
# checks' tools, and kept as a tarball under build/pacote/raizes: reruns
# install nothing from the network.
set -euo pipefail
cd "$(dirname "$0")/.."
fontes=$PWD

pacote=$(ls build/pacote/etiquetas_*.deb)
deps=$(dpkg-deb -f "$pacote" Depends | sed 's/([^)]*)//g; s/|[^,]*//g; s/ //g')
ferramentas=desktop-file-utils,man-db,mariadb-server,mariadb-client,python3,passwd
chave=$(printf '%s,%s' "$deps" "$ferramentas" | sha256sum | cut -c1-16)
raizes=build/pacote/raizes
tarball=$raizes/bookworm-$chave.tar
if [[ ! -s $tarball ]]; then
  echo "Criando a raiz limpa (uma vez; fica em $tarball)"
  rm -rf "$raizes"
  mkdir -p "$raizes"
  # The machine's own sources (a Debian 12 mirror or snapshot).
  fonte=/etc/apt/sources.list.d/debian.sources
  [[ -e $fonte ]] || fonte=/etc/apt/sources.list
  # Made aside (its name ends in .tar: mmdebstrap writes a tarball) and renamed when whole.
  mmdebstrap --quiet --variant=apt --include="$deps,$ferramentas" bookworm "$raizes/nova.tar" "$fonte"
  mv "$raizes/nova.tar" "$tarball"
fi

raiz=$(mktemp -d "$PWD/build/pacote/raiz.XXXXXX")
montadas=()
mariadb=0
limpar() {
  ((mariadb)) && dentro /tmp/fontes/scripts/mariadb.sh stop /tmp/mariadb || true
  for ((i = ${#montadas[@]} - 1; i >= 0; i--)); do umount -l "${montadas[i]}" 2>/dev/null || true; done
  rm -rf "$raiz"
}
trap limpar EXIT
tar -xf "$tarball" -C "$raiz"
mount -t proc proc "$raiz/proc"
montadas+=("$raiz/proc")
for m in dev dev/pts; do
  mount --bind "/$m" "$raiz/$m"
  montadas+=("$raiz/$m")
done
dentro() { chroot "$raiz" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

# The shop's user; mariadb-install-db looks up the machine's name.
printf '127.0.0.1 localhost\n127.0.1.1 %s\n' "$(hostname)" >"$raiz/etc/hosts"
dentro useradd --create-home loja

# Everything on the root's disk before the package, to compare after it goes.
arquivos() {
  (cd "$raiz" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./tmp -o -path ./var/lib/dpkg \
    -o -path ./var/cache -o -path ./var/log -o -path ./var/lib/apt -o -path ./run -o -path ./root -o -path ./home \) -prune \
    -o -print | sort)
}
arquivos >"$raiz/tmp/antes"

cp "$pacote" "$raiz/tmp/"
echo "-- apt install ./$(basename "$pacote")"
dentro apt-get install -y -qq "/tmp/$(basename "$pacote")" >/dev/null

echo "-- etq --version"
dentro etq --version
echo "-- man -w etq"
dentro man -w etq
echo "-- desktop-file-validate"
dentro desktop-file-validate /usr/share/applications/org.etiquetas.Etiquetas.desktop
dentro test -s /usr/share/icons/hicolor/scalable/apps/org.etiquetas.Etiquetas.svg

echo "-- o programa até a janela de login, sem tela, num MariaDB próprio"
mkdir -p "$raiz/tmp/fontes"
cp -r scripts dados "$raiz/tmp/fontes/"
porta=33061
dentro /tmp/fontes/scripts/mariadb.sh start /tmp/mariadb "$porta" >/dev/null
mariadb=1
dentro /tmp/fontes/scripts/mariadb.sh load /tmp/mariadb "$porta" dorevo --demo >/dev/null
config=$raiz/home/loja/.config/etiquetas
mkdir -p "$config"
echo 127.0.0.1 >"$config/sys.txt"
printf '[Conexao]\nPorta=%s\n' "$porta" >"$config/etiquetas.ini"
dentro chown -R loja:loja /home/loja
set +e
dentro runuser -u loja -- env HOME=/home/loja QT_QPA_PLATFORM=offscreen timeout 20 etiquetas >"$raiz/tmp/programa.log" 2>&1
status=$?
set -e
dentro /tmp/fontes/scripts/mariadb.sh stop /tmp/mariadb
mariadb=0
if ((status != 124)) || ! grep -q "janela de login aberta" "$raiz/tmp/programa.log"; then
  echo "o programa não chegou à janela de login (saída $status):"
  cat "$raiz/tmp/programa.log"
  exit 1
fi
grep -E "conectado a|janela de login" "$raiz/tmp/programa.log"

echo "-- dpkg -r etiquetas"
dentro dpkg-query -W -f='${Conffiles}\n' etiquetas | awk 'NF {print "." $1}' | sort >"$raiz/tmp/conffiles"
dentro dpkg -r etiquetas >/dev/null
arquivos >"$raiz/tmp/depois-r"
# What dpkg -r keeps by design is the package's conffiles (and their folder).
sobras=$(comm -13 "$raiz/tmp/antes" "$raiz/tmp/depois-r" | grep -vxF -f "$raiz/tmp/conffiles" |
  grep -vx './etc/etiquetas' || true)
if [[ -n $sobras ]]; then
  echo "dpkg -r deixou:"
  echo "$sobras"
  exit 1
fi
dentro dpkg -P etiquetas >/dev/null
sobras=$(comm -13 "$raiz/tmp/antes" <(arquivos) || true)
if [[ -n $sobras ]]; then
  echo "dpkg -P deixou:"
  echo "$sobras"
  exit 1
fi
echo "removido sem deixar arquivos"
