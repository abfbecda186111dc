// Serial port through Asio: the device's settings, no handshake.
#include <cerrno>

#include <asio/error.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/serial_port.hpp>

#include "etq/ports/EscritaComPrazo.h"
#include "etq/ports/PexPortas.h"

namespace etq::portas {
namespace {

// Asio reports the system's error numbers in a category of its own.
bool DispositivoInexistente(const std::error_code& ec) {
  if (ec.category() != asio::error::get_system_category()) return false;
#ifdef _WIN32
  return ec.value() == ERROR_FILE_NOT_FOUND || ec.value() == ERROR_PATH_NOT_FOUND;
#else
  return ec.value() == ENOENT || ec.value() == ENODEV || ec.value() == ENXIO;
#endif
}

// A device another program holds. (Windows denies access to a port in use.)
bool DispositivoOcupado(const std::error_code& ec) {
  if (ec.category() != asio::error::get_system_category()) return false;
#ifdef _WIN32
  return ec.value() == ERROR_ACCESS_DENIED || ec.value() == ERROR_SHARING_VIOLATION || ec.value() == ERROR_BUSY;
#else
  return ec.value() == EBUSY;
#endif
}

asio::serial_port_base::parity Paridade(char p) {
  using P = asio::serial_port_base::parity;
  switch (p) {
    case 'E':
    case 'e': return P(P::even);
    case 'O':
    case 'o': return P(P::odd);
    default: return P(P::none);
  }
}

asio::serial_port_base::stop_bits BitsDeParada(int n) {
  using S = asio::serial_port_base::stop_bits;
  return S(n == 2 ? S::two : S::one);
}

class PortaSerial final : public PexPortBackend {
 public:
  PortaSerial(std::string dispositivo, std::string porta, const TPexDevice& config)
      : dispositivo_(std::move(dispositivo)), porta_(std::move(porta)), config_(config), serial_(io_) {}

  // Asio opens the device without blocking, so a missing or busy device
  // fails at once instead of waiting for the time-out.
  void Abrir() override {
    std::error_code ec;
    serial_.open(dispositivo_, ec);
    if (DispositivoInexistente(ec))
      throw EPexETQ(TPexETQFalha::flPortaInexistente, "Porta " + porta_ + " não encontrada");
    TPexETQFalha falha = DispositivoOcupado(ec) ? TPexETQFalha::flPortaOcupada : TPexETQFalha::flEnvioFalhou;
    if (!ec) {
      Configurar(ec);
      // A setting the device cannot take (a baud rate it lacks) is a wrong value.
      falha = ec == asio::error::invalid_argument ? TPexETQFalha::flValorRecusado : TPexETQFalha::flEnvioFalhou;
    }
    if (ec) {
      std::error_code ignorado;
      serial_.close(ignorado);
      throw EPexETQ(falha, ec.message());
    }
  }

  // Bytes handed to the device count as taken: the system's own queue to
  // the wire is small.
  void Enviar(const AnsiString& bytes) override {
    const std::string_view parte = bytes;
    EnviarPartes({&parte, 1});
  }

  void EnviarPartes(TPartesEnvio partes) override {
    try {
      EscreverComPrazo(io_, serial_, partes, config_.TimeOutMs, porta_, [](std::size_t escritos) { return escritos; });
    } catch (const EPexETQ&) {
      Fechar();
      throw;
    }
  }

  void Interromper() override {
    asio::post(io_, [this] {
      std::error_code ignorado;
      serial_.cancel(ignorado);
    });
  }

  void Fechar() override {
    std::error_code ignorado;
    serial_.close(ignorado);
  }

 private:
  void Configurar(std::error_code& ec) {
    using B = asio::serial_port_base;
    serial_.set_option(B::baud_rate(static_cast<unsigned>(config_.Baud)), ec);
    if (!ec) serial_.set_option(B::character_size(static_cast<unsigned>(config_.DataBits)), ec);
    if (!ec) serial_.set_option(Paridade(config_.Parity), ec);
    if (!ec) serial_.set_option(BitsDeParada(config_.StopBits), ec);
    if (!ec) serial_.set_option(B::flow_control(B::flow_control::none), ec);
  }

  std::string dispositivo_;
  std::string porta_;
  const TPexDevice& config_;
  asio::io_context io_;
  asio::serial_port serial_;
};

}  // namespace

std::unique_ptr<PexPortBackend> CriarPortaSerial(std::string dispositivo, std::string porta, const TPexDevice& config) {
  return std::make_unique<PortaSerial>(std::move(dispositivo), std::move(porta), config);
}

}  // namespace etq::portas
