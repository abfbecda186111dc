#pragma once
// Reading statements run on a connection of their own, in a thread of their
// own, so that the window asking for them keeps answering the user while the
// server works. Only the newest statement's rows are delivered: a newer
// request makes the older ones stale. Rows are converted in the thread as far
// as the reader asks for them, a chunk ahead.

#include "data/Query.h"

#include <QObject>
#include <QString>

#include <memory>
#include <thread>

namespace etiquetas {

class ConsultaSegundoPlano : public QObject {
  Q_OBJECT

 public:
  // The thread's connection takes the settings (server, port, database, user,
  // password) that the named connection has now.
  explicit ConsultaSegundoPlano(const QString& conexao, QObject* parent = nullptr);
  ~ConsultaSegundoPlano() override;

  // Runs the reading statement in the thread; earlier requests not yet
  // delivered are dropped.
  void Pedir(const QString& sql);
  // The newest request has not been delivered yet.
  bool Pendente() const { return entregue_ != pedido_; }

  struct Estado;

 signals:
  // In this object's thread, for the newest request only: the first rows can
  // be read at once from `linhas`. When the statement failed, `linhas` is
  // empty and `erro` says why.
  void Pronta(const QString& sql, std::shared_ptr<etiquetas::FonteLinhas> linhas, const QString& erro);

 private:
  void Receber(int pedido, const QString& sql, std::shared_ptr<FonteLinhas> linhas, const QString& erro);

  std::shared_ptr<Estado> estado_;
  int pedido_ = 0;
  int entregue_ = 0;
  std::thread thread_;
};

}  // namespace etiquetas
