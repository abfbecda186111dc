#pragma once
// A connection the server dropped (a restart, a network cut) is opened again on
// the next statement instead of failing every statement until the program
// restarts. What may be re-sent: a read always; a write only when it never
// reached the server.

#include <QList>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <functional>

namespace etiquetas {

// "etiquetas.conexao": the connection opened, lost, opened again, moved to
// another server. Never a password.
Q_DECLARE_LOGGING_CATEGORY(RegistroConexao)

// The error says the connection is gone, not that the statement was refused.
bool ConexaoPerdida(const QSqlError& erro);
// The error came before the statement was sent: re-sending it cannot run it twice.
bool NaoEnviado(const QSqlError& erro);
// The statement only reads.
bool SoLeitura(const QString& sql);

// A database server as a line of the configuration file names it: "host",
// "host:port" or "[IPv6 address]:port". Without a port (0) the connection's
// configured one is used.
struct EnderecoServidor {
  QString host;
  int porta = 0;
  bool operator==(const EnderecoServidor&) const = default;
};
EnderecoServidor LerEndereco(const QString& linha);

// The servers a connection may use, in order (one store's server, the nodes
// of a cluster), and the one it is on now. A connection with no list keeps
// to its own server.
void DefinirServidores(const QString& conexao, QList<EnderecoServidor> servidores, int portaPadrao, int atual);
// Another connection (a thread's own) follows the same list.
void CopiarServidores(const QString& de, const QString& para);
// A cluster node takes work only when it is synced with the others
// (wsrep_ready, wsrep_local_state); a server that is no cluster node always.
bool NoPronto(QSqlDatabase& banco);
// Opens the connection on a server ready to work; false, and closed, otherwise.
bool AbrirNoPronto(QSqlDatabase& banco);
// Points the connection at one of them (it must be closed).
void ApontarPara(QSqlDatabase& banco, const EnderecoServidor& servidor, int portaPadrao);

// Which server the connection is on, for the status line: "127.0.0.1 (porta
// 3307)", and "2 de 3" when it has several.
QString ServidorAtual(const QString& conexao);

// Opens the lost connection again and runs what follows every opening of it.
// With several servers it moves on to the next one that answers, each tried
// once; with one, that one once. Throws DbError with the message for a
// server still away.
void Reabrir(QSqlDatabase banco);

// A reopening of the connection failed and it stays closed until the next one.
bool Perdida(const QString& conexao);

// Runs after every reopening of the named connection; an empty action removes it.
void AoReabrir(const QString& conexao, std::function<void()> acao);

// The server (every server of the list) cannot be reached again: which, and what to do.
QString MensagemServidorAusente(const QSqlDatabase& banco);

// A statement the server refused, in Portuguese and naming the server: the
// errors a clerk can meet by name, any other with the server's own text.
QString MensagemDoServidor(const QSqlDatabase& banco, const QSqlError& erro);

// For a write that met a lost connection after it was sent: the connection is
// back, and whether the write happened is for the user to see.
QString MensagemGravacaoIncerta(const QSqlDatabase& banco);

}  // namespace etiquetas
