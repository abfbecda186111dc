/*
 * Runs reading statements on a worker thread that has its own connection, and hands their rows
 * back a chunk at a time. Pedir stores the newest request in the shared Estado and wakes the
 * thread. The thread runs it, converts a first chunk, and queues Receber on the object's thread,
 * which emits Pronta only if no newer request came in the meantime. The reader then pulls rows
 * through LinhasSegundoPlano::Proxima, which asks the thread for another chunk when its queue runs
 * dry. One mutex and one condition variable in Estado guard the request, the stop flag and every
 * row queue.
 */
#include "data/ConsultaSegundoPlano.h"

#include "data/Reconexao.h"

#include <QMetaObject>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace etiquetas {

namespace {

// Rows converted ahead of the reader: what a grid shows first and asks for next.
constexpr int kLote = 256;

struct Pedido {
  int numero;
  QString sql;
};

}  // namespace

class LinhasSegundoPlano;

// Shared through shared_ptr by the object, the thread and every row source handed out, so a reader
// still holding rows keeps the lock and condition variable alive.
struct ConsultaSegundoPlano::Estado {
  std::mutex trava;
  std::condition_variable mudou;
  bool parar = false;
  std::optional<Pedido> pedido;  // the newest request, until the thread takes it

  // Copied in the constructor on the caller's thread, so the worker opens its own connection
  // without touching the caller's QSqlDatabase.
  QString driver, servidor, banco, usuario, senha, opcoes;
  int porta = -1;
};

// The rows of one statement; the thread fills, the reader empties.
class LinhasSegundoPlano : public FonteLinhas {
 public:
  LinhasSegundoPlano(std::shared_ptr<ConsultaSegundoPlano::Estado> estado, QSqlRecord registro, int tamanho)
      : estado_(std::move(estado)), registro_(std::move(registro)), tamanho_(tamanho) {}

  QSqlRecord Registro() const override { return registro_; }
  int Tamanho() const override { return tamanho_; }

  // Asks for kLote rows only when the queue is empty, which keeps the thread at most one chunk
  // ahead of the reader. The thread waits on the same condition variable, so notify_all is what
  // wakes it.
  bool Proxima(std::vector<QVariant>& valores) override {
    std::unique_lock travado(estado_->trava);
    if (prontas.empty() && !fim) {
      pedidas = kLote;
      estado_->mudou.notify_all();
      estado_->mudou.wait(travado, [this] { return !prontas.empty() || fim; });
    }
    // An empty queue after the wait means fim: the rows ran out, or a newer request or the
    // destructor dropped them.
    if (prontas.empty()) return false;
    valores = std::move(prontas.front());
    prontas.pop_front();
    return true;
  }

  // Guarded by the state's lock.
  std::deque<std::vector<QVariant>> prontas;
  int pedidas = 0;   // rows the reader waits for
  bool fim = false;  // no more rows will come (the last one was read, or the rows were dropped)

 private:
  const std::shared_ptr<ConsultaSegundoPlano::Estado> estado_;
  const QSqlRecord registro_;
  const int tamanho_;
};

namespace {

using Estado = ConsultaSegundoPlano::Estado;

// Reads may always be sent again: a lost connection is opened again once.
std::unique_ptr<QSqlQuery> Executar(QSqlDatabase& banco, const QString& sql, QString& erro) {
  // A connection still closed from an earlier failure is opened first. Reabrir throws DbError when
  // it cannot open, and that becomes the returned error text.
  try {
    if (!banco.isOpen()) Reabrir(banco);
    // At most two passes. A first lost connection reopens and runs the statement again; a second
    // loss throws the server-away message. Any other error returns at once with its text.
    for (bool reaberta = false;; reaberta = true) {
      auto resultado = std::make_unique<QSqlQuery>(banco);
      resultado->setForwardOnly(true);
      if (resultado->exec(sql)) return resultado;
      if (!ConexaoPerdida(resultado->lastError())) {
        erro = DbErrorText(resultado->lastError());
        return nullptr;
      }
      if (reaberta) throw DbError(MensagemServidorAusente(banco));
      resultado.reset();
      Reabrir(banco);
    }
  } catch (const DbError& falha) {
    erro = QString::fromUtf8(falha.what());
    return nullptr;
  }
}

// Converts up to `quantas` rows and hands them to the reader.
void Converter(Estado& estado, QSqlQuery& resultado, LinhasSegundoPlano& linhas, int quantas) {
  // Rows are read and copied outside the lock, so the reader can keep taking queued rows
  // meanwhile; only the hand-over is locked. A chunk that fills exactly leaves fim false: with 256
  // rows, the next request finds no row and only then sets fim.
  const int colunas = linhas.Registro().count();
  std::vector<std::vector<QVariant>> novas;
  bool fim = false;
  while (static_cast<int>(novas.size()) < quantas) {
    if (!resultado.next()) {
      fim = true;
      break;
    }
    std::vector<QVariant> valores(static_cast<size_t>(colunas));
    for (int c = 0; c < colunas; ++c) valores[static_cast<size_t>(c)] = resultado.value(c);
    novas.push_back(std::move(valores));
  }
  const std::lock_guard travado(estado.trava);
  for (auto& valores : novas) linhas.prontas.push_back(std::move(valores));
  linhas.fim = linhas.fim || fim;
  estado.mudou.notify_all();
}

}  // namespace

ConsultaSegundoPlano::ConsultaSegundoPlano(const QString& conexao, QObject* parent)
    : QObject(parent), estado_(std::make_shared<Estado>()) {
  const QSqlDatabase origem = QSqlDatabase::database(conexao, false);
  estado_->driver = origem.driverName();
  estado_->servidor = origem.hostName();
  estado_->porta = origem.port();
  estado_->banco = origem.databaseName();
  estado_->usuario = origem.userName();
  estado_->senha = origem.password();
  estado_->opcoes = origem.connectOptions();

  // Qt connections belong to the thread that creates them, so this one is added, used, closed and
  // removed inside this thread. Its name comes from the state's address, so each instance gets a
  // distinct name.
  thread_ = std::thread([estado = estado_, conexao, this] {
    const QString nome = QStringLiteral("segundo-plano-%1").arg(reinterpret_cast<quintptr>(estado.get()));
    // A lost connection moves on through the same servers as the window's.
    CopiarServidores(conexao, nome);
    {
      // The inner scope ends this handle before removeDatabase, which expects no handle to the
      // connection to remain.
      QSqlDatabase banco = QSqlDatabase::addDatabase(estado->driver, nome);
      banco.setHostName(estado->servidor);
      banco.setPort(estado->porta);
      banco.setDatabaseName(estado->banco);
      banco.setUserName(estado->usuario);
      banco.setPassword(estado->senha);
      banco.setConnectOptions(estado->opcoes);

      std::unique_ptr<QSqlQuery> resultado;
      std::shared_ptr<LinhasSegundoPlano> atuais;
      std::unique_lock travado(estado->trava);
      for (;;) {
        // Wakes for a stop, for a new request, or when the reader has asked for more of the
        // current rows and more may still come.
        estado->mudou.wait(travado, [&] {
          return estado->parar || estado->pedido || (atuais && atuais->pedidas > 0 && !atuais->fim);
        });
        if (atuais && (estado->parar || estado->pedido)) {
          // Rows nobody will look at: the reader of stale rows sees their end.
          atuais->fim = true;
          estado->mudou.notify_all();
          atuais.reset();
        }
        if (estado->parar) break;
        if (estado->pedido) {
          // Only the newest request is ever taken: Pedir overwrites one not yet taken, so the
          // skipped numbers never run.
          const Pedido pedido = *std::exchange(estado->pedido, std::nullopt);
          // The lock stays released while the server works and the first chunk converts, so Pedir
          // and readers are not blocked.
          travado.unlock();
          resultado.reset();
          QString erro;
          resultado = Executar(banco, pedido.sql, erro);
          if (resultado) {
            // Set to -1 when the driver cannot tell the row count in advance.
            const bool sabeTamanho = banco.driver()->hasFeature(QSqlDriver::QuerySize);
            atuais =
                std::make_shared<LinhasSegundoPlano>(estado, resultado->record(), sabeTamanho ? resultado->size() : -1);
            Converter(*estado, *resultado, *atuais, kLote);
          }
          // Goes through the object's event loop, and Receber drops it if a newer request exists.
          // After an error atuais is empty, so no rows travel with the signal.
          QMetaObject::invokeMethod(
              this,
              [this, numero = pedido.numero, sql = pedido.sql, linhas = atuais, erro] {
                Receber(numero, sql, linhas, erro);
              },
              Qt::QueuedConnection);
          travado.lock();
        } else {
          // Taking the count and zeroing it keeps the wait predicate false until the reader asks
          // again.
          const int quantas = std::exchange(atuais->pedidas, 0);
          travado.unlock();
          Converter(*estado, *resultado, *atuais, quantas);
          travado.lock();
        }
      }
      travado.unlock();
      resultado.reset();
      banco.close();
    }
    QSqlDatabase::removeDatabase(nome);
    // Clears any reopen action and lost-connection mark kept under this name.
    AoReabrir(nome, {});
  });
}

// A reader blocked in Proxima returns false, because the thread marks the current rows fim on
// seeing parar.
ConsultaSegundoPlano::~ConsultaSegundoPlano() {
  {
    const std::lock_guard travado(estado_->trava);
    estado_->parar = true;
    estado_->mudou.notify_all();
  }
  thread_.join();
}

// Each request gets the next number, and one the thread has not yet taken is replaced, not queued.
void ConsultaSegundoPlano::Pedir(const QString& sql) {
  const std::lock_guard travado(estado_->trava);
  estado_->pedido = Pedido{++pedido_, sql};
  estado_->mudou.notify_all();
}

void ConsultaSegundoPlano::Receber(int pedido, const QString& sql, std::shared_ptr<FonteLinhas> linhas,
                                   const QString& erro) {
  if (pedido != pedido_) return;  // a newer request is on its way
  // Pendente turns false only once the newest request is delivered.
  entregue_ = pedido;
  emit Pronta(sql, std::move(linhas), erro);
}

}  // namespace etiquetas
