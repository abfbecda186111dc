#pragma once
// A connection the server dropped (a restart, a network cut) is opened again on
// the next statement instead of failing every statement until the program
// restarts. What may be re-sent: a read always; a write only when it never
// reached the server.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <functional>

namespace etiquetas {

// The error says the connection is gone, not that the statement was refused.
bool ConexaoPerdida(const QSqlError& erro);
// The error came before the statement was sent: re-sending it cannot run it twice.
bool NaoEnviado(const QSqlError& erro);
// The statement only reads.
bool SoLeitura(const QString& sql);

// Opens the lost connection again, once, and runs what follows every opening
// of it. Throws DbError with the message for a server still away.
void Reabrir(QSqlDatabase banco);

// A reopening of the connection failed and it stays closed until the next one.
bool Perdida(const QString& conexao);

// Runs after every reopening of the named connection; an empty action removes it.
void AoReabrir(const QString& conexao, std::function<void()> acao);

// The server cannot be reached again: which server, and what to do.
QString MensagemServidorAusente(const QSqlDatabase& banco);

// For a write that met a lost connection after it was sent: the connection is
// back, and whether the write happened is for the user to see.
QString MensagemGravacaoIncerta(const QSqlDatabase& banco);

}  // namespace etiquetas
