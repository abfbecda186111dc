#pragma once
// The program's one database connection, registered with Qt SQL under a name
// for as long as this object lives, and the start-up's connection attempts.

#include <QSqlDatabase>
#include <QString>

#include <functional>

#include "nucleo/Configuracao.h"

namespace etiquetas {

// A connection of that name registered before (a test's) is used and left
// registered.
class ConexaoRegistrada {
 public:
  explicit ConexaoRegistrada(const QString& nome);
  ~ConexaoRegistrada();
  ConexaoRegistrada(const ConexaoRegistrada&) = delete;
  ConexaoRegistrada& operator=(const ConexaoRegistrada&) = delete;

  QSqlDatabase Banco() const;
  // Runs after the connection is opened again once the server dropped it.
  void AposReabrir(std::function<void()> acao) const;

 private:
  QString nome_;
  bool registrada_ = false;
};

// Opens `banco` on the first of `servidores` (lines of the configuration
// file) that answers: on each, the first attempt as configured, the second
// with the database set again, the third with the fallback password; a
// server that does not answer at all is left for the next one when there is
// one. The connection keeps the list: a lost connection moves on to the next
// server. Runs `aposConectar` once the connection is open. False when every
// attempt failed.
bool Conectar(QSqlDatabase banco, const QStringList& servidores, const ConfiguracaoConexao& conexao,
              const std::function<void()>& aposConectar);

}  // namespace etiquetas
