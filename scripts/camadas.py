#!/usr/bin/env python3
"""The layers of the tree and the includes between them.

  camadas.py --verificar   fails, naming the line, on an include that climbs a
                           layer or runs sideways (the build runs this)
  camadas.py --desenhar    writes the Mermaid picture of the layers and of the
                           includes actually found between them into the pages
                           that show it (between the FIGURA marks)
  camadas.py --conferir    fails if a page's picture is not the one the code draws
"""
import os
import re
import sys

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

JANELAS = ['janelas/procuras', 'janelas/pedidos', 'janelas/login', 'janelas/visualizacao', 'janelas/desenhista']
# Each layer and the layers it may include, itself aside. Tests and benchmarks
# see everything.
CAMADAS = {
    'etq': [],
    'visualizacao': [],
    'ferramentas/etq': ['etq', 'visualizacao'],
    'dados': [],
    'nucleo': ['dados', 'etq', 'visualizacao'],
    'janelas/comum': ['nucleo', 'dados', 'etq', 'visualizacao'],
    **{j: ['janelas/comum', 'nucleo', 'dados', 'etq', 'visualizacao'] for j in JANELAS},
    'janelas/principal': JANELAS + ['janelas/comum', 'nucleo', 'dados', 'etq', 'visualizacao'],
    'app': ['janelas/principal', 'janelas/login', 'janelas/comum', 'nucleo', 'dados'],
}
DESCRICAO = {
    'etq': 'driver',
    'visualizacao': 'renderer',
    'ferramentas/etq': 'etq tool',
    'dados': 'database',
    'nucleo': 'core, no widgets',
    'janelas/comum': 'shared by the windows',
    'janelas/principal': 'main window',
    'app': 'main',
}
# The pages that show the picture, between these marks.
PAGINAS = ['README.md', 'docs/arquitetura.md']
FIGURA = re.compile(r'(<!-- camadas -->\n).*?(<!-- /camadas -->)', re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def camada_de(caminho):
    """The layer a file of the tree belongs to: the longest layer folder it is under."""
    melhor = None
    for c in CAMADAS:
        if caminho == c or caminho.startswith(c + '/'):
            if melhor is None or len(c) > len(melhor):
                melhor = c
    return melhor


def arquivos():
    for c in CAMADAS:
        pasta = os.path.join(RAIZ, c)
        for base, subpastas, nomes in os.walk(pasta):
            rel_base = os.path.relpath(base, RAIZ)
            # A sub-layer's files are its own.
            subpastas[:] = [s for s in subpastas if camada_de(f'{rel_base}/{s}') == c]
            for n in sorted(nomes):
                if n.endswith(('.h', '.cpp')):
                    yield c, os.path.join(rel_base, n)


def includes():
    """(layer, file, line number, included layer) of every include of the tree."""
    for camada, arquivo in arquivos():
        with open(os.path.join(RAIZ, arquivo), encoding='utf-8') as f:
            for numero, linha in enumerate(f, 1):
                m = INCLUDE.match(linha)
                if not m:
                    continue
                alvo = m.group(1)
                if '/' not in alvo:
                    # Beside the file, or generated from a window's form.
                    alvo_camada = 'janelas' if alvo.startswith('ui_') else camada
                else:
                    alvo_camada = camada_de(alvo)
                yield camada, arquivo, numero, alvo, alvo_camada


def verificar():
    erros = []
    for camada, arquivo, numero, alvo, alvo_camada in includes():
        if alvo_camada == camada:
            continue
        if alvo_camada == 'janelas' and camada.startswith('janelas/'):
            continue
        if alvo_camada in CAMADAS[camada]:
            continue
        erros.append(f'{arquivo}:{numero}: {camada} may not include "{alvo}" '
                     f'({alvo_camada or "outside the layers"})')
    for e in erros:
        print(e, file=sys.stderr)
    return 1 if erros else 0


def figura():
    setas = set()
    for camada, _, _, _, alvo_camada in includes():
        if alvo_camada in CAMADAS and alvo_camada != camada:
            setas.add((camada, alvo_camada))
    # Only the arrows that do not follow from others, so the picture stays readable.
    def alcanca(de, para, sem):
        pilha, vistos = [de], set()
        while pilha:
            n = pilha.pop()
            for a, b in setas:
                if a == n and (a, b) != sem and b not in vistos:
                    if b == para:
                        return True
                    vistos.add(b)
                    pilha.append(b)
        return False
    diretas = sorted(s for s in setas if not alcanca(s[0], s[1], s))
    nome = lambda c: c.replace('/', '_')
    linhas = ['```mermaid', 'flowchart TD']
    for c in CAMADAS:
        rotulo = c + (f'<br/><small>{DESCRICAO[c]}</small>' if c in DESCRICAO else '')
        linhas.append(f'  {nome(c)}["{rotulo}"]')
    for a, b in diretas:
        linhas.append(f'  {nome(a)} --> {nome(b)}')
    linhas.append('```')
    return '\n'.join(linhas) + '\n'


def paginas(gravar):
    """Pages whose picture is not the one the code draws; rewritten if gravar."""
    atual = figura()
    velhas = []
    for pagina in PAGINAS:
        caminho = os.path.join(RAIZ, pagina)
        with open(caminho, encoding='utf-8') as f:
            texto = f.read()
        if not FIGURA.search(texto):
            sys.exit(f'{pagina}: no <!-- camadas --> mark')
        novo = FIGURA.sub(lambda m: m.group(1) + atual + m.group(2), texto)
        if novo != texto:
            velhas.append(pagina)
            if gravar:
                with open(caminho, 'w', encoding='utf-8') as f:
                    f.write(novo)
    return velhas


if __name__ == '__main__':
    if sys.argv[1:] == ['--verificar']:
        sys.exit(verificar())
    if sys.argv[1:] == ['--desenhar']:
        for pagina in paginas(gravar=True):
            print(f'{pagina}: picture redrawn')
        sys.exit(0)
    if sys.argv[1:] == ['--conferir']:
        velhas = paginas(gravar=False)
        for pagina in velhas:
            print(f'{pagina}: the picture of the layers is stale; run scripts/camadas.py --desenhar', file=sys.stderr)
        sys.exit(1 if velhas else 0)
    print(__doc__, file=sys.stderr)
    sys.exit(2)
