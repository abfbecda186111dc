// The count of labels a failed TCP send reports against what the printer
// later reads: printers on loopback that never read, read part and stop,
// read slowly, reset, or accept only after a while.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "etq/PexETQ.h"

namespace etq {
namespace {

constexpr int kEtiquetas = 3000;

// How the printer takes the job while the driver sends it.
struct Comportamento {
  const char* nome;
  bool aceitarSoNoFim = false;  // accepts, and reads, only after the send is over
  int aceitarAposMs = 0;
  std::size_t lerAte = std::numeric_limits<std::size_t>::max();  // then stops until the send is over
  int pausaMs = 0;                                               // between reads of 4 KB
  bool derrubar = false;                                         // resets once it read `lerAte`
};

// A printer on loopback: takes the job as `comportamento` says and, once the
// send is over (Liberar), reads all that is left, what it keeps.
class Impressora {
 public:
  explicit Impressora(const Comportamento& comportamento) : c_(comportamento) {
    ouvinte_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int buffer = 32768;  // a printer's, not a server's
    ::setsockopt(ouvinte_, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(ouvinte_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(ouvinte_, 4) != 0 ||
        ::getsockname(ouvinte_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      throw std::runtime_error("Impressora: cannot listen on loopback");
    porta_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Atender(); });
  }
  ~Impressora() {
    Liberar();
    if (thread_.joinable()) thread_.join();
    ::close(ouvinte_);
  }

  unsigned short Porta() const { return porta_; }
  void Liberar() { liberada_ = true; }
  // Joins the printer: what it read, and the size of its receive buffer.
  const std::string& Lido() {
    Liberar();
    if (thread_.joinable()) thread_.join();
    return lido_;
  }
  int Buffer() const { return buffer_; }

 private:
  void EsperarLiberacao() {
    while (!liberada_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  // Reads until `limite`, the peer's end, or 5 s without a byte.
  void Ler(int conexao, std::size_t limite) {
    char bloco[4096];
    while (lido_.size() < limite) {
      pollfd p{conexao, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) return;
      const ssize_t n = ::read(conexao, bloco, std::min(sizeof bloco, limite - lido_.size()));
      if (n <= 0) return;
      lido_.append(bloco, std::size_t(n));
      if (c_.pausaMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(c_.pausaMs));
    }
  }

  void Atender() {
    if (c_.aceitarSoNoFim) EsperarLiberacao();
    std::this_thread::sleep_for(std::chrono::milliseconds(c_.aceitarAposMs));
    const int conexao = ::accept(ouvinte_, nullptr, nullptr);
    if (conexao < 0) return;
    socklen_t tamanho = sizeof buffer_;
    ::getsockopt(conexao, SOL_SOCKET, SO_RCVBUF, &buffer_, &tamanho);
    Ler(conexao, c_.lerAte);
    if (c_.derrubar) {
      const linger agora{1, 0};
      ::setsockopt(conexao, SOL_SOCKET, SO_LINGER, &agora, sizeof agora);
    } else {
      EsperarLiberacao();
      Ler(conexao, std::numeric_limits<std::size_t>::max());
    }
    ::close(conexao);
  }

  Comportamento c_;
  int ouvinte_ = -1;
  unsigned short porta_ = 0;
  int buffer_ = 0;
  std::atomic<bool> liberada_{false};
  std::string lido_;
  std::thread thread_;
};

void DesenharEtiquetas(TPexETQ& etq) {
  for (int i = 0; i < kEtiquetas; ++i) {
    etq.IniciarEtiqueta();
    etq.ImprimirTexto(TPexETQOrientacao::orNormal, 1, 1, 1, 20, 90, "ETIQUETA " + std::to_string(i), 0, false);
    etq.ImprimirBarras(TPexETQOrientacao::orNormal, TPexTipoCodBarra::barEAN13, 2, 2, 50, 90, "2000000000015", 65,
                       TPexETQBarraExibeCodigo::becSIM);
    etq.FinalizarEtiqueta(1, 0);
  }
}

// The job's bytes, and where each label ends in them.
struct Trabalho {
  AnsiString bytes;
  std::vector<std::size_t> fins;

  Trabalho() {
    TPexETQ etq;
    etq.Modelo(TPexETQModelo::etqPpla);
    etq.LimparMemoria(false);
    etq.Porta("USB");
    etq.Device().HookEnviaString = [this](const std::string&, const AnsiString& b) { bytes += b; };
    etq.Device().HookEnviaPartes = [this](const std::string&, TPartesEnvio partes) {
      for (const std::string_view parte : partes) bytes += parte;
    };
    DesenharEtiquetas(etq);
    etq.Imprimir(1, 0);
    // Each label but the first opens with STX L after the line end that closes the one before.
    for (std::size_t p = bytes.find("\x02L", 1); p != AnsiString::npos; p = bytes.find("\x02L", p + 1))
      fins.push_back(p - 1);
    fins.push_back(bytes.size());
  }

  int Inteiras(std::size_t n) const { return int(std::upper_bound(fins.begin(), fins.end(), n) - fins.begin()); }
};

TEST(ContagemTcp, OsRotulosContadosSaoOsQueAImpressoraLe) {
  const Trabalho trabalho;
  ASSERT_EQ(trabalho.fins.size(), std::size_t(kEtiquetas));
  const Comportamento casos[] = {
      {.nome = "aceita e nunca lê durante o envio", .aceitarSoNoFim = true},
      {.nome = "lê 100 KB e para", .lerAte = 100000},
      {.nome = "lê devagar", .pausaMs = 10},
      {.nome = "aceita só depois de 300 ms", .aceitarAposMs = 300},
      {.nome = "derruba a conexão depois de 50 KB", .lerAte = 50000, .derrubar = true},
  };
  for (const Comportamento& caso : casos) {
    SCOPED_TRACE(caso.nome);
    Impressora impressora(caso);
    int contadas = kEtiquetas;
    {
      TPexETQ etq;
      etq.Modelo(TPexETQModelo::etqPpla);
      etq.LimparMemoria(false);
      etq.Device().TimeOutMs = 1000;
      etq.Porta("TCP:127.0.0.1:" + std::to_string(impressora.Porta()));
      DesenharEtiquetas(etq);
      try {
        etq.Imprimir(1, 0);
      } catch (const EPexETQ& e) {
        ASSERT_TRUE(e.EtiquetasEntregues()) << e.what();
        contadas = *e.EtiquetasEntregues();
      }
      etq.Desativar();
    }
    const std::string& lido = impressora.Lido();
    std::printf("%s: %d etiquetas contadas, %d inteiras no que a impressora leu (%zu bytes)\n", caso.nome, contadas,
                trabalho.Inteiras(lido.size()), lido.size());
    ASSERT_LE(lido.size(), trabalho.bytes.size());
    EXPECT_EQ(lido, trabalho.bytes.substr(0, lido.size()));
    if (caso.derrubar) {
      // Never more than it read or held unread, which went with its own
      // reset; less when the reset came before its last acknowledgement.
      EXPECT_LE(contadas, trabalho.Inteiras(lido.size() + std::size_t(impressora.Buffer())));
    } else {
      EXPECT_EQ(contadas, trabalho.Inteiras(lido.size())) << lido.size() << " bytes lidos";
    }
    if (caso.lerAte == std::numeric_limits<std::size_t>::max() && !caso.aceitarSoNoFim) {
      EXPECT_EQ(contadas, kEtiquetas);
    } else {
      EXPECT_LT(contadas, kEtiquetas);
    }
  }
}

}  // namespace
}  // namespace etq
