#pragma once
// The program's files: the one-line configuration file naming the database
// server, and the program's INI with the connection settings (section
// "Conexao") and the printer settings (section "Alinhamento").

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

#include "nucleo/DesenhoEtiqueta.h"

namespace etiquetas {

struct CaminhosPrograma {
  QString configuracao;
  // The INI the settings are saved to.
  QString ini;
  // What an installed program reads while the user has no INI of their own.
  QString iniPadrao = {};

  // The INI to read: the user's once it exists, the defaults until then.
  QString IniLido() const;
  // Before the first save, the user's INI starts as a copy of the defaults,
  // so what only they set (the connection) still holds. False when it could
  // not be made.
  bool CriarIniDoUsuario() const;

  // c:\bkp\sys.txt and the executable's path with ".ini" on Windows. Elsewhere
  // the INI beside the executable when there is one (a build tree), else
  // $XDG_CONFIG_HOME/etiquetas/etiquetas.ini; $XDG_CONFIG_HOME/etiquetas/sys.txt,
  // or /etc/etiquetas/sys.txt while the user has none. The package installs
  // the defaults of both under /etc/etiquetas.
  static CaminhosPrograma Padrao();
};

// Every server the configuration file names: its first line exactly as read
// (only the line end removed), then each further line that is not blank
// (trimmed), in order; nothing when the file does not exist. Several servers
// are the nodes of a cluster or the stores' servers, tried in turn.
std::optional<QStringList> LerServidores(const QString& caminhoConfiguracao);

// Connection settings. Passwords are never logged or shown.
struct ConfiguracaoConexao {
  QString usuario = QStringLiteral("root");
  QString banco = QStringLiteral("dorevo");
  int porta = 3306;
  QString senha;
  QString senhaAlternativa = QStringLiteral("4062718");
  // Key of the passwords the database encrypted (AES_ENCRYPT); digits only,
  // since the login writes it bare. Anything else reads as the default.
  QString chaveAes = QStringLiteral("5306");

  static ConfiguracaoConexao Ler(const QString& ini);
};

// The printer settings of the "CONFIGURAÇÕES" tab; model and port are
// positions in their lists, -1 for a typed text. The port's text is kept
// beside its position ("NomePorta"): a typed port survives a restart, and a
// printer is found by name when the list of printers changes.
struct ConfiguracaoImpressora {
  int temperatura = 10;
  int modelo = 1;
  int porta = 0;
  // Nothing in files saved before the name was kept.
  std::optional<QString> nomePorta;
  QString avanco = QStringLiteral("600");
  // The label stock of each layout of "MODELO ETIQUETA", by its item index
  // (section "Etiqueta": LarguraN, AlturaN in millimetres, ColunasN).
  std::array<EstoqueEtiqueta, 3> estoques{EstoquePadrao(0), EstoquePadrao(1), EstoquePadrao(2)};

  // A missing file or key, or a key that is not a number, gives the default.
  static ConfiguracaoImpressora Ler(const QString& ini);
  // False when the file could not be written.
  bool Gravar(const QString& ini) const;
};

// How the program speaks and reads: the locale of its numbers, dates and
// standard buttons (section "Programa", key "Idioma"; the shop's pt_BR whatever
// the machine's locale), and the barcode scanner (section "Leitor"): a code
// typed faster than "IntervaloMs" between keys is a scan, and a scan confirmed
// with Enter adds the product at once while "InserirAoLer" is on.
struct ConfiguracaoPrograma {
  QString idioma = QStringLiteral("pt_BR");
  bool inserirAoLer = true;
  int intervaloLeitorMs = 50;

  // A missing file or key, or a value that does not read, gives the default.
  static ConfiguracaoPrograma Ler(const QString& ini);
};

}  // namespace etiquetas
