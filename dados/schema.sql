-- The shop's tables as its business software creates them, before the label
-- program's own upgrades (no etiquetas.QtEmbalagem, etiquetas.numped or
-- cadcliente.MackUP yet; etiquetas.quantidade still INT).

CREATE TABLE cadprod (
  codprod INT NOT NULL,
  descricao VARCHAR(100),
  ean13 VARCHAR(20),
  referencia VARCHAR(20),
  punit DOUBLE DEFAULT 0,
  ouro CHAR(1) DEFAULT 'N',
  unidade VARCHAR(6) DEFAULT 'UN',
  estoque DOUBLE DEFAULT 0,
  dtcadastro DATE,
  PRIMARY KEY (codprod),
  KEY idx_cadprod_ean13 (ean13)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE etiquetas (
  id INT NOT NULL AUTO_INCREMENT,
  codprod INT,
  referencia VARCHAR(20),
  prunit DOUBLE,
  quantidade INT,
  CodUsur INT,
  codfabricante VARCHAR(20),
  dtinclusao TIMESTAMP NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id),
  KEY idx_etiquetas_usuario (CodUsur, codprod)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE cadcliente (
  codcli BIGINT NOT NULL,
  cliente VARCHAR(150),
  fantasia VARCHAR(100),
  cnpj VARCHAR(18),
  cpf VARCHAR(14),
  cidade VARCHAR(60),
  uf CHAR(2),
  endereco VARCHAR(100),
  telefone VARCHAR(20),
  PRIMARY KEY (codcli)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE cadempresa (
  codempresa INT NOT NULL,
  razaosocial VARCHAR(100),
  fantasia VARCHAR(100),
  cnpj VARCHAR(18),
  ie VARCHAR(20),
  PRIMARY KEY (codempresa)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- The name is spelled this way by the business software.
CREATE TABLE cadparametos (
  id INT NOT NULL,
  fotos VARCHAR(255),
  casasdecimais INT DEFAULT 2,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE PrecoQtde (
  id INT NOT NULL AUTO_INCREMENT,
  codprod INT,
  qtde DOUBLE,
  preco DOUBLE,
  PRIMARY KEY (id),
  KEY idx_precoqtde_codprod (codprod)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE pedido (
  numped BIGINT NOT NULL,
  dtpedido DATE,
  codcli BIGINT,
  estatistica CHAR(1) DEFAULT 'S',
  tipoPedido CHAR(1) DEFAULT 'O',
  vlliquido DECIMAL(15,2),
  vltotal DECIMAL(15,2),
  obs VARCHAR(200),
  PRIMARY KEY (numped),
  KEY idx_pedido_data (dtpedido)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE pedidoitens (
  id INT NOT NULL AUTO_INCREMENT,
  numped BIGINT,
  codprod INT,
  qt DOUBLE,
  punit DOUBLE,
  PRIMARY KEY (id),
  KEY idx_pedidoitens_numped (numped)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE cadperfil (
  codperfil INT NOT NULL,
  nomeperfil VARCHAR(40),
  PRIMARY KEY (codperfil)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- senha holds either AES_ENCRYPT(password, key) or the plain password.
CREATE TABLE cadusuario (
  codusur INT NOT NULL,
  login VARCHAR(15),
  nome VARCHAR(60),
  senha VARBINARY(64),
  perfil INT,
  status CHAR(1) DEFAULT 'S',
  PRIMARY KEY (codusur),
  KEY idx_cadusuario_login (login)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
