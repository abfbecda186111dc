#pragma once
// Reading statements run on a connection of their own, in a thread of their
// own, so that the window asking for them keeps answering the user while the
// server works. Only the newest statement's rows are delivered: a newer
// request makes the older ones stale, and the server gives up a stale
// statement at once (a second connection orders it). The first rows are
// delivered as soon as the server sends them; the thread takes in the rest
// meanwhile, and they become values only as the reader reads them.

#include "dados/ComandoSql.h"
#include "dados/Query.h"

#include <QObject>
#include <QSqlDatabase>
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
  void Pedir(const ComandoSql& comando);
  // The newest request has not been delivered yet.
  bool Pendente() const { return entregue_ != pedido_; }

  struct Estado;

 signals:
  // In this object's thread, for the newest request only: the first rows can
  // be read at once from `linhas`. When the statement failed, `linhas` is
  // empty and `erro` says why; so too, once more, when the rows already
  // delivered stopped short of the end.
  void Pronta(const etiquetas::ComandoSql& comando, std::shared_ptr<etiquetas::FonteLinhas> linhas,
              const QString& erro);

 private:
  // In the thread: runs the request, delivers it and takes in its rows.
  void Responder(QSqlDatabase& banco, int numero, const ComandoSql& comando);
  void Receber(int pedido, const ComandoSql& comando, std::shared_ptr<FonteLinhas> linhas, const QString& erro);

  std::shared_ptr<Estado> estado_;
  int pedido_ = 0;
  int entregue_ = 0;
  std::thread thread_;
  std::thread interruptor_;  // sends the stale statements' interruptions
};

}  // namespace etiquetas
