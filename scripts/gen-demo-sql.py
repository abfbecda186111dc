#!/usr/bin/env python3
"""Writes dados/demo.sql, the demo shop's data (run from anywhere; deterministic).

Products that carry a barcode use it as their reference too, as the shop does, so
quote items (looked up by reference as a barcode) find them. Quotes are dated
relative to the day the data is loaded.
"""
import os
import random

rng = random.Random(5306)
here = os.path.dirname(os.path.abspath(__file__))
out_path = os.path.join(here, "..", "data", "demo.sql")

ITEMS = [
    "PARAFUSO SEXTAVADO", "PORCA SEXTAVADA", "ARRUELA LISA", "PREGO COM CABEÇA", "BUCHA DE NYLON",
    "TORNEIRA DE PRESSÃO", "REGISTRO DE GAVETA", "JOELHO 90°", "LUVA DE CORRER", "TÊ SOLDÁVEL",
    "FITA VEDA ROSCA", "CAIXA D'ÁGUA", "TINTA ACRÍLICA", "PINCEL ATLAS", "ROLO DE LÃ",
    "LIXA D'ÁGUA", "CADEADO LATÃO", "DOBRADIÇA", "FECHADURA", "MANGUEIRA JARDIM",
    "LÂMPADA LED", "TOMADA 2P+T", "INTERRUPTOR SIMPLES", "FIO FLEXÍVEL", "DISJUNTOR",
]
SIZES = ["1/4", "3/8", "1/2", "3/4", "1\"", "20MM", "25MM", "500ML", "3,6L", "10A", "2,5MM", "PEQUENO", "MÉDIO", "GRANDE"]
CUSTOMERS = [
    ("JOSÉ DA SILVA", "CONSTRUÇÕES SILVA", "SÃO PAULO", "SP"), ("MARIA APARECIDA SOUZA", "", "CAMPINAS", "SP"),
    ("FERRAGENS CONCEIÇÃO LTDA", "FERRAGENS CONCEIÇÃO", "BELO HORIZONTE", "MG"), ("JOÃO PEDRO D'ÁVILA", "", "CURITIBA", "PR"),
    ("ANTÔNIO GONÇALVES", "GONÇALVES REFORMAS", "GOIÂNIA", "GO"), ("CONSTRUTORA ÁGUIA S/A", "ÁGUIA", "RECIFE", "PE"),
    ("LUÍZA HELENA MÜLLER", "", "BLUMENAU", "SC"), ("ELÉTRICA PONTO CERTO", "PONTO CERTO", "SALVADOR", "BA"),
    ("CARLOS EDUARDO NUNES", "", "NITERÓI", "RJ"), ("HIDRÁULICA FLUXO", "FLUXO", "FORTALEZA", "CE"),
    ("PAULO ROBERTO LIMA", "LIMA PINTURAS", "MANAUS", "AM"), ("CONDOMÍNIO JARDIM DAS FLORES", "", "SANTOS", "SP"),
]
MARKUPS = [0, 10, 15.5, 30, 0, 25, 5, 0, 12, 40, -5, 20]


def ean13(body12):
    s = sum(int(d) * (3 if i % 2 else 1) for i, d in enumerate(body12))
    return body12 + str((10 - s % 10) % 10)


def q(text):
    return "'" + text.replace("\\", "\\\\").replace("'", "''") + "'"


lines = [
    "-- Demo data of a small building-supplies shop (written by scripts/gen-demo-sql.py).",
    "SET NAMES utf8mb4;",
    "",
    "INSERT INTO cadempresa (codempresa, razaosocial, fantasia, cnpj, ie) VALUES",
    "  (1, 'QUINDARA MATERIAIS DE CONSTRUÇÃO LTDA', 'QUINDARA MATERIAIS', '12.345.678/0001-90', '123456789');",
    "",
    "-- The loader points fotos at dados/demo/fotos/ of the checkout.",
    "INSERT INTO cadparametos (id, fotos) VALUES (1, '');",
    "",
    "INSERT INTO cadperfil (codperfil, nomeperfil) VALUES (1, 'ADMINISTRADOR'), (2, 'BALCÃO');",
    "-- ADMIN logs in with the encrypted password senha; CAIXA with the plain 1234;",
    "-- BLOQUEADO is barred; SEMPERFIL has a profile that does not exist.",
    "INSERT INTO cadusuario (codusur, login, nome, senha, perfil, status) VALUES",
    "  (1, 'ADMIN', 'ADMINISTRADOR', AES_ENCRYPT('senha', 5306), 1, 'S'),",
    "  (2, 'CAIXA', 'CAIXA DA LOJA', '1234', 2, 'S'),",
    "  (3, 'BLOQUEADO', 'EX-FUNCIONÁRIO', '1234', 2, 'N'),",
    "  (4, 'SEMPERFIL', 'SEM PERFIL', '1234', 9, 'S');",
    "",
]

products = []
for codprod in range(1, 201):
    item = ITEMS[(codprod - 1) % len(ITEMS)]
    size = SIZES[(codprod * 5) % len(SIZES)]
    descricao = f"{item} {size}"
    if codprod % 15 == 0:
        ean, ref = None, f"REF{codprod:04d}"          # no barcode at all
    elif codprod % 20 == 7:
        ean, ref = "", f"REF{codprod:04d}"            # barcode stored as empty text
    else:
        ean = ean13(f"789{1000 + codprod:04d}{rng.randrange(10000, 99999)}")
        ref = ean
    punit = round(rng.uniform(0.2, 450), 2)
    products.append((codprod, descricao, ean, ref, punit))

lines.append("INSERT INTO cadprod (codprod, descricao, ean13, referencia, punit, ouro, unidade, estoque, dtcadastro) VALUES")
rows = []
for codprod, descricao, ean, ref, punit in products:
    rows.append(f"  ({codprod}, {q(descricao)}, {'NULL' if ean is None else q(ean)}, {q(ref)}, {punit:.2f}, 'N', 'UN', "
                f"{rng.randrange(0, 500)}, '2024-01-{1 + codprod % 28:02d}')")
lines.append(",\n".join(rows) + ";")
lines.append("")

lines.append("INSERT INTO PrecoQtde (codprod, qtde, preco) VALUES")
rows = []
for codprod, _, _, _, punit in products[:24]:
    rows.append(f"  ({codprod}, 0, {punit:.2f})")  # a zero threshold, which the price labels skip
    for qtde, factor in ((1, 1.0), (12, 0.95), (50, 0.9), (100, 0.85)):
        rows.append(f"  ({codprod}, {qtde}, {punit * factor:.2f})")
lines.append(",\n".join(rows) + ";")
lines.append("")

lines.append("INSERT INTO cadcliente (codcli, cliente, fantasia, cnpj, cpf, cidade, uf, endereco, telefone) VALUES")
rows = []
for i, (cliente, fantasia, cidade, uf) in enumerate(CUSTOMERS, start=1):
    company = bool(fantasia)
    cnpj = f"{10 + i:02d}.{rng.randrange(100, 999)}.{rng.randrange(100, 999)}/0001-{rng.randrange(10, 99)}" if company else ""
    cpf = "" if company else f"{rng.randrange(100, 999)}.{rng.randrange(100, 999)}.{rng.randrange(100, 999)}-{rng.randrange(10, 99)}"
    rows.append(f"  ({i}, {q(cliente)}, {q(fantasia)}, {q(cnpj)}, {q(cpf)}, {q(cidade)}, {q(uf)}, "
                f"{q('RUA ' + str(i) + ', ' + str(rng.randrange(1, 999)))}, {q('(11) 9' + str(rng.randrange(1000, 9999)) + '-' + str(rng.randrange(1000, 9999)))})")
lines.append(",\n".join(rows) + ";")
lines.append("")
lines.append("-- Mark-ups live in the column the label program adds; add it as the program does.")
lines.append("ALTER TABLE cadcliente ADD MackUP float default 0;")
for i, markup in enumerate(MARKUPS, start=1):
    if markup:
        lines.append(f"UPDATE cadcliente SET MackUP = {markup} WHERE codcli = {i};")
lines.append("")

# Quotes of the last ten days; some are not listed by the quote window on purpose.
lines.append("INSERT INTO pedido (numped, dtpedido, codcli, estatistica, tipoPedido, vlliquido, vltotal, obs) VALUES")
rows, items = [], []
barcoded = [p for p in products if p[2]]
for n in range(12):
    numped = 1001 + n
    days = n % 10
    codcli = 1 + n % len(CUSTOMERS)
    estatistica = "N" if n == 9 else "S"
    tipo = "S" if n == 10 else "O"
    chosen = rng.sample(barcoded, 3 + n % 4)
    if n == 3:
        chosen.append(next(p for p in products if p[2] is None))  # an item whose reference is no barcode
    total = 0.0
    for codprod, _, _, _, punit in chosen:
        qt = rng.choice([1, 2, 3, 5, 10, 2.5])
        total += qt * punit
        items.append(f"  ({numped}, {codprod}, {qt}, {punit:.2f})")
    vlliquido = "NULL" if n == 5 else f"{total:.2f}"
    rows.append(f"  ({numped}, CURDATE() - INTERVAL {days} DAY, {codcli}, '{estatistica}', '{tipo}', {vlliquido}, {total:.2f}, NULL)")
lines.append(",\n".join(rows) + ";")
lines.append("")
lines.append("INSERT INTO pedidoitens (numped, codprod, qt, punit) VALUES")
lines.append(",\n".join(items) + ";")
lines.append("")

# A few labels already waiting in the lists of ADMIN and CAIXA (the table as it was before the upgrades).
lines.append("INSERT INTO etiquetas (codprod, referencia, prunit, quantidade, CodUsur, codfabricante) VALUES")
rows = []
for user, picks in ((1, (1, 2, 3, 16, 30)), (2, (4, 5))):
    for codprod in picks:
        _, _, _, ref, punit = products[codprod - 1]
        rows.append(f"  ({codprod}, {q(ref)}, {punit:.2f}, {1 + codprod % 4}, {user}, NULL)")
lines.append(",\n".join(rows) + ";")

with open(out_path, "w", encoding="utf-8") as f:
    f.write("\n".join(lines) + "\n")

# The products whose photos are in dados/demo/fotos/.
print("\n".join(p[3] for p in products[:5]))
