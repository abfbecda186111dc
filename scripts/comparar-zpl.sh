#!/usr/bin/env bash
# Measures how faithfully the preview draws ZPL II against an independent
# renderer from the npm registry (zpl-renderer-js), on the labels of
# scripts/comparacao-zpl/ (or the .zpl files named on the command line). Not
# part of the test command: it needs the npm registry and takes a while.
#
# For each label: the share of ink the two pictures have together (within
# two dots) and how many of the reference's barcodes ours reads alike; then
# the median overlap and the barcode total. Each label's folder keeps both
# pictures and diferenca.png: shared ink black, ours alone red, theirs blue.
# The renderer is installed in a scratch folder outside the tree
# ($ETQ_COMPARACAO, /tmp/etq-comparacao-zpl by default) and only run, to draw
# the reference pictures.
set -euo pipefail
# Labels named on the command line are taken from where the script was called.
arquivos=()
for arquivo in "$@"; do arquivos+=("$(realpath "$arquivo")"); done
cd "$(dirname "$0")/.."
raiz=$PWD
trabalho=${ETQ_COMPARACAO:-/tmp/etq-comparacao-zpl}
etq=${ETQ_TOOL:-$raiz/build/test/ferramentas/etq/etq}
largura=${ETQ_LARGURA_MM:-101.6}
altura=${ETQ_ALTURA_MM:-152.4}

mkdir -p "$trabalho"
if [[ ! -d $trabalho/node_modules/zpl-renderer-js ]]; then
  (cd "$trabalho" && npm install --no-audit --no-fund --silent zpl-renderer-js@3.4.0 >/dev/null)
fi
cat >"$trabalho/referencia.mjs" <<'JS'
import { ready } from "zpl-renderer-js";
import fs from "node:fs";
const [, , entrada, saida, largura, altura] = process.argv;
const { api } = await ready;
// The renderer takes text: a label that switched to UTF-8 (^CI28) is read as
// such, any other byte for byte.
const bytes = fs.readFileSync(entrada);
const zpl = bytes.toString(bytes.includes("^CI28") ? "utf8" : "latin1");
const png = await api.zplToBase64Async(zpl, Number(largura), Number(altura), 8);
fs.writeFileSync(saida, Buffer.from(png, "base64"));
JS
if [[ ! -x $trabalho/comparar-zpl || $raiz/scripts/comparar-zpl.cpp -nt $trabalho/comparar-zpl ]]; then
  g++ -std=c++20 -O2 -o "$trabalho/comparar-zpl" scripts/comparar-zpl.cpp -lZXing -lpng
fi
[[ -x $etq ]] || cmake --build build/test --target etq-tool

((${#arquivos[@]})) || arquivos=("$raiz"/scripts/comparacao-zpl/*.zpl)
sobreposicoes=()
iguais=0 total=0
printf '%-28s %8s %9s\n' etiqueta tinta barras
for arquivo in "${arquivos[@]}"; do
  nome=$(basename "$arquivo" .zpl)
  rm -rf "$trabalho/$nome"
  mkdir -p "$trabalho/$nome"
  "$etq" --preview "$trabalho/$nome/nossa" --arquivo "$arquivo" --linguagem zpl --etiqueta "${largura}x${altura}" \
    2>"$trabalho/$nome/achados.txt" || true
  if ! (cd "$trabalho" && node referencia.mjs "$arquivo" "$nome/referencia.png" "$largura" "$altura" \
    2>"$nome/referencia.txt"); then
    printf '%-28s %s\n' "$nome" "sem referência: o outro renderizador falhou ($trabalho/$nome/referencia.txt)"
    continue
  fi
  read -r sobreposicao barras < <("$trabalho/comparar-zpl" "$trabalho/$nome/nossa/label-0001.png" \
    "$trabalho/$nome/referencia.png" "$trabalho/$nome/diferenca.png" 2>"$trabalho/$nome/codigos.txt")
  printf '%-28s %8s %9s\n' "$nome" "$sobreposicao" "$barras"
  sobreposicoes+=("$sobreposicao")
  iguais=$((iguais + ${barras%/*}))
  total=$((total + ${barras#*/}))
done
mediana=$(printf '%s\n' "${sobreposicoes[@]}" | sort -n | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}')
echo "mediana da tinta em comum: $mediana; códigos lidos iguais: $iguais de $total"
echo "figuras em $trabalho"
