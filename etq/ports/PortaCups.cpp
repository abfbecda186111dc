// Printer queues of CUPS: each send is one raw job of one document. Every
// request goes over a connection of our own, so a server that accepts and
// never answers fails the job within the time-out.
#include <cups/cups.h>
#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "etq/ports/PexPortas.h"

namespace etq::portas {
namespace {

// libcups is loaded the first time a printer queue is used, not at start:
// a session that never prints to a queue does not load it and the libraries
// it brings (TLS, Kerberos, Avahi).
#define ETQ_FUNCOES_CUPS(F) \
  F(httpConnect2)           \
  F(cupsServer)             \
  F(ippPort)                \
  F(cupsEncryption)         \
  F(httpReconnect2)         \
  F(httpError)              \
  F(httpClose)              \
  F(httpSetTimeout)         \
  F(httpShutdown)           \
  F(cupsLastError)          \
  F(cupsLastErrorString)    \
  F(httpAssembleURIf)       \
  F(cupsDoRequest)          \
  F(cupsCreateJob)          \
  F(cupsStartDocument)      \
  F(cupsWriteRequestData)   \
  F(cupsFinishDocument)     \
  F(cupsCancelJob2)         \
  F(ippNewRequest)          \
  F(ippAddString)           \
  F(cupsUser)               \
  F(ippAddStrings)          \
  F(ippDelete)              \
  F(ippFindAttribute)       \
  F(ippGetInteger)          \
  F(ippGetBoolean)          \
  F(ippGetString)           \
  F(cupsGetDests2)          \
  F(cupsFreeDests)

struct FuncoesCups {
#define ETQ_PONTEIRO(f) decltype(&::f) f = nullptr;
  ETQ_FUNCOES_CUPS(ETQ_PONTEIRO)
#undef ETQ_PONTEIRO
};

// Null when libcups is not installed (or lacks a function).
const FuncoesCups* CarregarCups() {
  static const FuncoesCups* const carregadas = []() -> const FuncoesCups* {
    void* biblioteca = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!biblioteca) return nullptr;
    static FuncoesCups funcoes;
    bool todas = true;
#define ETQ_CARREGAR(f) \
  todas = todas && (funcoes.f = reinterpret_cast<decltype(funcoes.f)>(dlsym(biblioteca, #f))) != nullptr;
    ETQ_FUNCOES_CUPS(ETQ_CARREGAR)
#undef ETQ_CARREGAR
    return todas ? &funcoes : nullptr;
  }();
  return carregadas;
}

const FuncoesCups& Cups() {
  if (const FuncoesCups* funcoes = CarregarCups()) return *funcoes;
  throw EPexETQ(TPexETQFalha::flPortaInexistente, "CUPS não está instalado (libcups.so.2)");
}

using Relogio = std::chrono::steady_clock;

// The document's name in the queue.
constexpr const char* kNomeDocumento = "Etiquetas";
// The document goes out in blocks; each one that goes is progress.
constexpr std::size_t kBloco = 64 * 1024;

// What a refusal of the server means for the port.
TPexETQFalha FalhaDoCups(ipp_status_t status) {
  switch (status) {
    case IPP_STATUS_ERROR_NOT_FOUND:
    case IPP_STATUS_ERROR_GONE: return TPexETQFalha::flPortaInexistente;
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_BUSY:
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED: return TPexETQFalha::flPortaOcupada;
    case IPP_STATUS_ERROR_TIMEOUT: return TPexETQFalha::flTempoEsgotado;
    default: return TPexETQFalha::flEnvioFalhou;
  }
}

// One time-out for everything a connection does until the next NovoPrazo:
// libcups waits on its own before some reads (a second for a "100 Continue"),
// and goes on to further requests after one timed out; both count against
// the time-out, and once it is over the connection is shut, so nothing more waits.
class ConexaoCups {
 public:
  explicit ConexaoCups(int timeOutMs) : timeOutMs_(timeOutMs) {
    NovoPrazo();
    // Connected apart from its creation, to tell a missing server (no
    // printers) from one that does not answer.
    http_ = Cups().httpConnect2(Cups().cupsServer(), Cups().ippPort(), nullptr, AF_UNSPEC, Cups().cupsEncryption(), 1,
                                0, nullptr);
    if (!http_) throw EPexETQ(TPexETQFalha::flPortaInexistente, MensagemServidor("não foi encontrado"));
    if (Cups().httpReconnect2(http_, timeOutMs, nullptr) != 0) {
      // libcups reports a refused or missing server as EHOSTDOWN; only a
      // connection that got no answer in time is the server's fault.
      if (Cups().httpError(http_) == ETIMEDOUT) {
        Cups().httpClose(http_);
        throw EPexETQ(TPexETQFalha::flTempoEsgotado, MensagemServidor("não respondeu em " + Duracao(timeOutMs)));
      }
      semServidor_ = true;
    }
    // Asked after every short wait without an answer: go on until the time-out.
    Cups().httpSetTimeout(
        http_, std::min(timeOutMs_, kPassoMs) / 1000.0,
        [](http_t* http, void* dados) {
          auto* conexao = static_cast<ConexaoCups*>(dados);
          if (!conexao->esgotada_ && Relogio::now() < conexao->prazo_) return 1;
          conexao->esgotada_ = true;
          Cups().httpShutdown(http);
          return 0;
        },
        this);
  }

  // A step that makes progress (a block of the document written) gets a whole time-out again.
  void NovoPrazo() { prazo_ = Relogio::now() + std::chrono::milliseconds(timeOutMs_); }
  ~ConexaoCups() { Cups().httpClose(http_); }
  ConexaoCups(const ConexaoCups&) = delete;
  ConexaoCups& operator=(const ConexaoCups&) = delete;

  http_t* Http() const { return http_; }
  bool SemServidor() const { return semServidor_; }

  // The error of the last request: about the server when it stopped
  // answering, else what CUPS said.
  [[noreturn]] void Falhar() const {
    if (esgotada_)
      throw EPexETQ(TPexETQFalha::flTempoEsgotado, MensagemServidor("não respondeu em " + Duracao(timeOutMs_)));
    throw EPexETQ(FalhaDoCups(Cups().cupsLastError()), Cups().cupsLastErrorString());
  }
  bool Esgotada() const { return esgotada_; }

 private:
  static std::string MensagemServidor(const std::string& falha) {
    return std::string("O servidor de impressão ") + Cups().cupsServer() + " " + falha;
  }

  static constexpr int kPassoMs = 100;

  http_t* http_ = nullptr;
  int timeOutMs_;
  Relogio::time_point prazo_;
  bool semServidor_ = false;
  bool esgotada_ = false;
};

std::string UriDaFila(const std::string& fila) {
  char uri[HTTP_MAX_URI];
  Cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", Cups().ippPort(),
                          "/printers/%s", fila.c_str());
  return uri;
}

// The answer to one request; null when there was none.
ipp_t* Perguntar(const ConexaoCups& conexao, ipp_t* pedido, const std::string& recurso) {
  ipp_t* resposta = Cups().cupsDoRequest(conexao.Http(), pedido, recurso.c_str());
  if (!resposta && conexao.Esgotada()) conexao.Falhar();
  return resposta;
}

class PortaCups final : public PexPortBackend {
 public:
  PortaCups(std::string fila, int timeOutMs) : fila_(std::move(fila)), timeOutMs_(timeOutMs) {}

  void Abrir() override {}

  void Enviar(const AnsiString& bytes) override {
    const std::string_view parte = bytes;
    EnviarPartes({&parte, 1});
  }

  void EnviarPartes(TPartesEnvio partes) override {
    ConexaoCups conexao(timeOutMs_);
    if (conexao.SemServidor())
      throw EPexETQ(TPexETQFalha::flPortaInexistente, "Impressora não encontrada [" + fila_ + "]");
    VerificarFila(conexao);
    http_t* http = conexao.Http();
    const int job = Cups().cupsCreateJob(http, fila_.c_str(), kNomeDocumento, 0, nullptr);
    if (job == 0) conexao.Falhar();
    bool ok =
        Cups().cupsStartDocument(http, fila_.c_str(), job, kNomeDocumento, CUPS_FORMAT_RAW, 1) == HTTP_STATUS_CONTINUE;
    // A server that takes the document slowly but steadily is not stalled.
    for (const std::string_view bytes : partes) {
      for (std::size_t feito = 0; ok && feito < bytes.size(); feito += kBloco) {
        conexao.NovoPrazo();
        const std::size_t n = std::min(kBloco, bytes.size() - feito);
        ok = Cups().cupsWriteRequestData(http, bytes.data() + feito, n) == HTTP_STATUS_CONTINUE;
      }
    }
    conexao.NovoPrazo();
    // The document is always finished, so a failed write leaves no request half-open.
    const bool terminado = !conexao.Esgotada() && Cups().cupsFinishDocument(http, fila_.c_str()) == IPP_STATUS_OK;
    if (!ok || !terminado) {
      const ipp_status_t status = Cups().cupsLastError();
      const std::string erro = Cups().cupsLastErrorString();
      // A server that stopped answering would not take the cancel either.
      if (conexao.Esgotada()) conexao.Falhar();
      Cups().cupsCancelJob2(http, fila_.c_str(), job, 0);
      throw EPexETQ(FalhaDoCups(status), erro);
    }
    // A held job would print whenever someone releases it, maybe after the
    // labels were printed again: it is cancelled and reported.
    if (EstadoDoTrabalho(conexao, job) == IPP_JSTATE_HELD) {
      Cups().cupsCancelJob2(http, fila_.c_str(), job, 0);
      throw EPexETQ(TPexETQFalha::flPortaOcupada,
                    "A fila " + fila_ + " retém os trabalhos: as etiquetas não foram impressas");
    }
  }

  void Fechar() override {}

 private:
  // A queue that is gone, stopped or refusing jobs takes nothing: the labels
  // would not print now, and perhaps twice later.
  void VerificarFila(const ConexaoCups& conexao) const {
    ipp_t* pedido = Cups().ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    Cups().ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, UriDaFila(fila_).c_str());
    Cups().ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, Cups().cupsUser());
    static const char* const kAtributos[] = {"printer-state", "printer-is-accepting-jobs", "printer-state-message"};
    Cups().ippAddStrings(pedido, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, kAtributos);
    ipp_t* resposta = Perguntar(conexao, pedido, "/");
    if (!resposta || Cups().cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
      Cups().ippDelete(resposta);
      if (Cups().cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
        throw EPexETQ(TPexETQFalha::flPortaInexistente, "Impressora não encontrada [" + fila_ + "]");
      conexao.Falhar();
    }
    ipp_attribute_t* estado = Cups().ippFindAttribute(resposta, "printer-state", IPP_TAG_ENUM);
    ipp_attribute_t* aceita = Cups().ippFindAttribute(resposta, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    ipp_attribute_t* mensagem = Cups().ippFindAttribute(resposta, "printer-state-message", IPP_TAG_TEXT);
    const bool parada = estado && Cups().ippGetInteger(estado, 0) == IPP_PSTATE_STOPPED;
    const bool recusa = aceita && !Cups().ippGetBoolean(aceita, 0);
    std::string motivo =
        mensagem && Cups().ippGetString(mensagem, 0, nullptr) ? Cups().ippGetString(mensagem, 0, nullptr) : "";
    Cups().ippDelete(resposta);
    if (!parada && !recusa) return;
    std::string erro = "A fila " + fila_ + (parada ? " está parada" : " não está aceitando trabalhos");
    if (!motivo.empty()) erro += " (" + motivo + ")";
    throw EPexETQ(TPexETQFalha::flPortaOcupada, erro + ": as etiquetas não foram impressas");
  }

  static int EstadoDoTrabalho(const ConexaoCups& conexao, int job) {
    ipp_t* pedido = Cups().ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    Cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", Cups().ippPort(),
                            "/jobs/%d", job);
    Cups().ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    Cups().ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, Cups().cupsUser());
    Cups().ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
    ipp_t* resposta = Perguntar(conexao, pedido, "/");
    ipp_attribute_t* estado = Cups().ippFindAttribute(resposta, "job-state", IPP_TAG_ENUM);
    const int valor = estado ? Cups().ippGetInteger(estado, 0) : 0;
    Cups().ippDelete(resposta);
    return valor;
  }

  std::string fila_;
  int timeOutMs_;
};

}  // namespace

Impressoras ListarImpressoras(int timeOutMs) {
  // Without libcups there are no queues to list.
  if (!CarregarCups()) return {};
  ConexaoCups conexao(timeOutMs);
  Impressoras impressoras;
  if (conexao.SemServidor()) return impressoras;
  cups_dest_t* dests = nullptr;
  const int n = Cups().cupsGetDests2(conexao.Http(), &dests);
  for (int i = 0; i < n; ++i) {
    if (dests[i].instance) continue;
    impressoras.nomes.emplace_back(dests[i].name);
    if (dests[i].is_default && impressoras.padrao.empty()) impressoras.padrao = dests[i].name;
  }
  Cups().cupsFreeDests(n, dests);
  if (conexao.Esgotada()) conexao.Falhar();
  return impressoras;
}

std::unique_ptr<PexPortBackend> CriarPortaImpressora(std::string fila, int timeOutMs) {
  return std::make_unique<PortaCups>(std::move(fila), timeOutMs);
}

}  // namespace etq::portas
