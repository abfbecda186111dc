#include "dados/ConsultaSegundoPlano.h"

#include "dados/LeituraContinua.h"
#include "dados/Reconexao.h"

#include <QMetaObject>
#include <QSqlQuery>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace etiquetas {

namespace {

// Rows taken from the server at a time: more than a grid shows at once, so
// the first of them show as soon as the server starts sending.
constexpr int kLote = 256;

struct Pedido {
  int numero;
  ComandoSql comando;
};

}  // namespace

struct ConsultaSegundoPlano::Estado {
  std::mutex trava;
  std::condition_variable mudou;
  bool parar = false;
  std::optional<Pedido> pedido;  // the newest request, until the thread takes it

  // The request the thread is busy with (0: none), and the id and server of
  // the connection its statement went out on (id 0: not out yet).
  int emCurso = 0;
  unsigned long idConexao = 0;
  QString servidorEmCurso;
  int portaEmCurso = -1;
  // A request whose statement the server is to give up (0: none), and a
  // "KILL QUERY" on its way: meanwhile no statement starts, so it cannot
  // stop the next one.
  int interromper = 0;
  bool interrompendo = false;

  QString driver, servidor, banco, usuario, senha, opcoes;
  int porta = -1;

  // A newer request (or the end) makes the one in hand stale. Under the lock.
  bool Obsoleto() const { return parar || pedido.has_value(); }

  QSqlDatabase NovaConexao(const QString& nome) const {
    QSqlDatabase conexao = QSqlDatabase::addDatabase(driver, nome);
    conexao.setHostName(servidor);
    conexao.setPort(porta);
    conexao.setDatabaseName(banco);
    conexao.setUserName(usuario);
    conexao.setPassword(senha);
    conexao.setConnectOptions(opcoes);
    return conexao;
  }
};

// The rows of one statement: the thread adds them as they come, the reader
// converts them as it reads.
class LinhasSegundoPlano : public FonteLinhas {
 public:
  LinhasSegundoPlano(std::shared_ptr<ConsultaSegundoPlano::Estado> estado, ColunasResultado colunas)
      : estado_(std::move(estado)), colunas_(std::move(colunas)) {}

  QSqlRecord Registro() const override { return colunas_.Registro(); }

  int Tamanho() const override {
    const std::lock_guard travado(estado_->trava);
    return fim ? total : -1;
  }

  int Contar() override {
    std::unique_lock travado(estado_->trava);
    estado_->mudou.wait(travado, [this] { return fim; });
    return total;
  }

  bool Proxima(std::vector<QVariant>& valores) override {
    if (posicao_ >= atual_.dados.size()) {
      std::unique_lock travado(estado_->trava);
      estado_->mudou.wait(travado, [this] { return !lotes.empty() || fim; });
      if (lotes.empty()) return false;
      atual_ = std::move(lotes.front());
      lotes.pop_front();
      posicao_ = 0;
    }
    colunas_.Converter(atual_, posicao_, valores);
    return true;
  }

  // Guarded by the state's lock.
  std::deque<LinhasBrutas> lotes;
  int total = 0;     // rows come so far
  bool fim = false;  // no more rows will come (the last one came, or the rest were dropped)

 private:
  const std::shared_ptr<ConsultaSegundoPlano::Estado> estado_;
  const ColunasResultado colunas_;
  LinhasBrutas atual_;  // the reader's, being read
  std::size_t posicao_ = 0;
};

namespace {

using Estado = ConsultaSegundoPlano::Estado;

// Runs the statement; reads may always be sent again, so a lost connection is
// opened again once. Nothing (and no error) when the request turned stale
// before its statement went out.
std::unique_ptr<LeituraContinua> Executar(Estado& estado, QSqlDatabase& banco, const ComandoSql& comando,
                                          QString& erro) {
  // From here on an interruption reaches the statement: its connection is known.
  const auto enviar = [&] {
    const std::lock_guard travado(estado.trava);
    if (estado.Obsoleto()) return false;
    estado.idConexao = LeituraContinua::IdConexao(banco);
    estado.servidorEmCurso = banco.hostName();
    estado.portaEmCurso = banco.port();
    return true;
  };
  try {
    if (!banco.isOpen()) Reabrir(banco);
    for (bool reaberta = false;; reaberta = true) {
      if (!enviar()) return nullptr;
      auto leitura = std::make_unique<LeituraContinua>(banco, comando.Texto(), comando.valores);
      if (!leitura->Falhou()) return leitura;
      if (!ConexaoPerdida(leitura->Erro())) {
        erro = DbErrorText(leitura->Erro());
        return nullptr;
      }
      if (reaberta) throw DbError(MensagemServidorAusente(banco));
      leitura.reset();
      Reabrir(banco);
    }
  } catch (const DbError& falha) {
    erro = QString::fromUtf8(falha.what());
    return nullptr;
  }
}

// Takes rows from the server into `linhas`; false when the request turned
// stale, the rows ended or failed.
bool Trazer(Estado& estado, LeituraContinua& leitura, LinhasSegundoPlano& linhas) {
  LinhasBrutas lote;
  const bool mais = leitura.Ler(lote, kLote);
  const std::lock_guard travado(estado.trava);
  if (lote.quantas > 0) {
    linhas.total += lote.quantas;
    linhas.lotes.push_back(std::move(lote));
    estado.mudou.notify_all();
  }
  return mais && !estado.Obsoleto();
}

// Gives the server's connection `id` the order to drop its statement.
void Interromper(QSqlDatabase& banco, const QString& servidor, int porta, unsigned long id) {
  if (id == 0) return;
  if (banco.isOpen() && (banco.hostName() != servidor || banco.port() != porta)) banco.close();
  banco.setHostName(servidor);
  banco.setPort(porta);
  for (int tentativa = 0; tentativa < 2; ++tentativa) {
    if (!banco.isOpen() && !banco.open()) return;  // then the statement runs to its end
    QSqlQuery ordem(banco);
    if (ordem.exec(QStringLiteral("KILL QUERY %1").arg(id)) || !ConexaoPerdida(ordem.lastError())) return;
    ordem.finish();
    banco.close();
  }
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
  const QString nome = QStringLiteral("segundo-plano-%1").arg(reinterpret_cast<quintptr>(estado_.get()));

  thread_ = std::thread([estado = estado_, conexao, nome, this] {
    // A lost connection moves on through the same servers as the window's.
    CopiarServidores(conexao, nome);
    {
      QSqlDatabase banco = estado->NovaConexao(nome);
      std::unique_lock travado(estado->trava);
      for (;;) {
        estado->mudou.wait(travado, [&] { return estado->parar || (estado->pedido && !estado->interrompendo); });
        if (estado->parar) break;
        const Pedido pedido = *std::exchange(estado->pedido, std::nullopt);
        estado->emCurso = pedido.numero;
        travado.unlock();
        Responder(banco, pedido.numero, pedido.comando);
        travado.lock();
        estado->emCurso = 0;
        estado->idConexao = 0;
      }
      travado.unlock();
      banco.close();
    }
    QSqlDatabase::removeDatabase(nome);
    AoReabrir(nome, {});
  });

  interruptor_ = std::thread([estado = estado_, nome] {
    const QString nomeInterrupcao = nome + QStringLiteral("-interrupcao");
    {
      QSqlDatabase banco = estado->NovaConexao(nomeInterrupcao);
      std::unique_lock travado(estado->trava);
      for (;;) {
        estado->mudou.wait(travado, [&] { return estado->parar || estado->interromper != 0; });
        const int numero = std::exchange(estado->interromper, 0);
        if (numero == 0) break;  // stopping, with nothing left to interrupt
        // Its statement is over, or has not gone out (and now will not).
        if (numero != estado->emCurso || estado->idConexao == 0) continue;
        estado->interrompendo = true;
        const QString servidor = estado->servidorEmCurso;
        const int porta = estado->portaEmCurso;
        const unsigned long id = estado->idConexao;
        travado.unlock();
        Interromper(banco, servidor, porta, id);
        travado.lock();
        estado->interrompendo = false;
        estado->mudou.notify_all();
      }
      travado.unlock();
      banco.close();
    }
    QSqlDatabase::removeDatabase(nomeInterrupcao);
  });
}

ConsultaSegundoPlano::~ConsultaSegundoPlano() {
  {
    const std::lock_guard travado(estado_->trava);
    estado_->parar = true;
    if (estado_->emCurso != 0) estado_->interromper = estado_->emCurso;
    estado_->mudou.notify_all();
  }
  thread_.join();
  interruptor_.join();
}

void ConsultaSegundoPlano::Pedir(const ComandoSql& comando) {
  const std::lock_guard travado(estado_->trava);
  estado_->pedido = Pedido{++pedido_, comando};
  // The older statement still busy on the server gives way at once; one not
  // sent yet stays unsent.
  if (estado_->emCurso != 0) estado_->interromper = estado_->emCurso;
  estado_->mudou.notify_all();
}

void ConsultaSegundoPlano::Responder(QSqlDatabase& banco, int numero, const ComandoSql& comando) {
  Estado& estado = *estado_;
  const auto entregar = [&](std::shared_ptr<FonteLinhas> linhas, const QString& erro) {
    QMetaObject::invokeMethod(
        this, [this, numero, comando, linhas = std::move(linhas), erro] { Receber(numero, comando, linhas, erro); },
        Qt::QueuedConnection);
  };
  const auto obsoleto = [&] {
    const std::lock_guard travado(estado.trava);
    return estado.Obsoleto();
  };

  QString erro;
  std::unique_ptr<LeituraContinua> leitura = Executar(estado, banco, comando, erro);
  if (!leitura) {
    if (!obsoleto()) entregar(nullptr, erro);
    return;
  }
  const auto linhas = std::make_shared<LinhasSegundoPlano>(estado_, leitura->Colunas());
  // The first rows go out at once; the rest follow while the reader reads.
  bool mais = Trazer(estado, *leitura, *linhas);
  if (leitura->Falhou()) {
    if (!obsoleto()) entregar(nullptr, DbErrorText(leitura->Erro()));
  } else if (!obsoleto()) {
    entregar(linhas, QString());
    while (mais) mais = Trazer(estado, *leitura, *linhas);
    // Rows lost half-way: the list shown would be short.
    if (leitura->Falhou() && !obsoleto()) entregar(nullptr, DbErrorText(leitura->Erro()));
  }
  {
    // A stale reader sees the end of its rows.
    const std::lock_guard travado(estado.trava);
    linhas->fim = true;
    estado.mudou.notify_all();
  }
  // Drops what the server still sends (little once the statement was interrupted).
  leitura.reset();
}

void ConsultaSegundoPlano::Receber(int pedido, const ComandoSql& comando, std::shared_ptr<FonteLinhas> linhas,
                                   const QString& erro) {
  if (pedido != pedido_) return;  // a newer request is on its way
  entregue_ = pedido;
  emit Pronta(comando, std::move(linhas), erro);
}

}  // namespace etiquetas
