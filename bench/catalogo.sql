-- The benchmark shop: 100,000 products, 1,000 customers, 2,000 quotes over the
-- last year (one of today with 100 items), and three users whose label lists
-- the benchmarks use: 1 prints 2,000 products x 5 labels, 2 exports 10,000
-- rows, 3 imports the quote into an empty list. Loaded after dados/schema.sql.

SET SESSION max_recursive_iterations = 1000000;

INSERT INTO cadempresa (codempresa, razaosocial, fantasia, cnpj, ie)
VALUES (1, 'LOJA DE TESTE LTDA', 'LOJA DE TESTE', '12.345.678/0001-90', '123456789');

INSERT INTO cadparametos (id, fotos) VALUES (1, '');

INSERT INTO cadusuario (codusur, login, nome, senha, perfil, status) VALUES
  (1, 'IMPRESSAO', 'IMPRESSAO', 'bench', 1, 'S'),
  (2, 'PLANILHA', 'PLANILHA', 'bench', 1, 'S'),
  (3, 'ORCAMENTO', 'ORCAMENTO', 'bench', 1, 'S');
INSERT INTO cadperfil (codperfil, nomeperfil) VALUES (1, 'VENDAS');

-- Product i: a description of 30 to 50 characters from a shop's vocabulary,
-- the EAN-13 789 + i in nine digits + its check digit, used as the reference
-- too (the quote import looks references up as barcodes).
INSERT INTO cadprod (codprod, descricao, ean13, referencia, punit, unidade, estoque, dtcadastro)
WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000),
codigos AS (SELECT i, CONCAT('789', LPAD(i, 9, '0')) AS c FROM n)
SELECT i,
  CONCAT(ELT(1 + i % 20, 'ARROZ', 'FEIJAO', 'CANETA', 'CADERNO', 'SABONETE', 'PARAFUSO', 'LAMPADA', 'TOALHA',
             'DETERGENTE', 'BISCOITO', 'CAFE', 'ACUCAR', 'MACARRAO', 'CABO USB', 'PILHA', 'FITA ADESIVA',
             'COPO', 'PRATO', 'ESCOVA', 'TESOURA'), ' ',
         ELT(1 + (i DIV 20) % 12, 'TIPO 1', 'INTEGRAL', 'AZUL', 'PRETO', 'INOX', 'LED BRANCA', 'DE BANHO',
             'NEUTRO', 'RECHEADO', 'EXTRA FORTE', 'REFINADO', 'ESPAGUETE'), ' ',
         ELT(1 + (i DIV 240) % 10, '1KG', '5KG', '200ML', 'PACOTE COM 12', '3/8 X 2', '9W BIVOLT', '70X140CM',
             '500ML', '140G', '2 METROS'), ' ', i),
  CONCAT(c, (10 - (  (SUBSTR(c, 1, 1) + SUBSTR(c, 3, 1) + SUBSTR(c, 5, 1) + SUBSTR(c, 7, 1) + SUBSTR(c, 9, 1) + SUBSTR(c, 11, 1))
                   + 3 * (SUBSTR(c, 2, 1) + SUBSTR(c, 4, 1) + SUBSTR(c, 6, 1) + SUBSTR(c, 8, 1) + SUBSTR(c, 10, 1) + SUBSTR(c, 12, 1))
                 ) % 10) % 10),
  NULL,
  ROUND(1 + (i * 37 % 10000) / 100, 2), 'UN', i % 500, CURDATE() - INTERVAL (i % 3650) DAY
FROM codigos;
UPDATE cadprod SET referencia = ean13;

INSERT INTO PrecoQtde (codprod, qtde, preco)
WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)
SELECT i, q.qtde, ROUND((1 + (i * 37 % 10000) / 100) * q.fator, 2)
FROM n, (SELECT 6 AS qtde, 0.95 AS fator UNION ALL SELECT 12, 0.9 UNION ALL SELECT 24, 0.85) q;

INSERT INTO cadcliente (codcli, cliente, fantasia, cnpj, cidade, uf)
WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)
SELECT i, CONCAT('CLIENTE ', ELT(1 + i % 8, 'SILVA', 'SOUZA', 'OLIVEIRA', 'SANTOS', 'PEREIRA', 'LIMA', 'COSTA', 'ALVES'), ' ', i),
  CONCAT('LOJA ', i), LPAD(i, 14, '0'), 'SAO PAULO', 'SP'
FROM n;

-- Quote 1 is today's, with 100 items; quotes 2 to 2,000 spread over the year.
INSERT INTO pedido (numped, dtpedido, codcli, estatistica, tipoPedido, vlliquido, vltotal)
WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)
SELECT i, CURDATE() - INTERVAL (CASE WHEN i = 1 THEN 0 ELSE 1 + i % 365 END) DAY, 1 + i % 1000, 'S', 'O', 100 + i, 100 + i
FROM n;
INSERT INTO pedidoitens (numped, codprod, qt, punit)
WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100)
SELECT 1, 50000 + i * 7, 1 + i % 6, 10 FROM n;
INSERT INTO pedidoitens (numped, codprod, qt, punit)
WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)
SELECT 2 + i % 1999, 1 + (i * 13) % 100000, 1 + i % 10, 10 FROM n;

-- Label lists: user 1 has 2,000 products with 5 labels each, user 2 10,000 rows.
INSERT INTO etiquetas (codprod, referencia, prunit, quantidade, CodUsur)
SELECT codprod, referencia, punit, 5, 1 FROM cadprod WHERE codprod % 50 = 0;
INSERT INTO etiquetas (codprod, referencia, prunit, quantidade, CodUsur)
SELECT codprod, referencia, punit, 1, 2 FROM cadprod WHERE codprod % 10 = 3;
