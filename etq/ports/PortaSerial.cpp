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
      : fDispositivo(std::move(dispositivo)), fPorta(std::move(porta)), fConfig(config), fSerial(fIo) {}

  // Asio opens the device without blocking, so a missing or busy device
  // fails at once instead of waiting for the time-out.
  void Abrir() override {
    std::error_code ec;
    fSerial.open(fDispositivo, ec);
    if (DispositivoInexistente(ec))
      throw EPexETQ(TPexETQFalha::flPortaInexistente, "Porta " + fPorta + " não encontrada");
    TPexETQFalha falha = DispositivoOcupado(ec) ? TPexETQFalha::flPortaOcupada : TPexETQFalha::flEnvioFalhou;
    if (!ec) {
      Configurar(ec);
      // A setting the device cannot take (a baud rate it lacks) is a wrong value.
      falha = ec == asio::error::invalid_argument ? TPexETQFalha::flValorRecusado : TPexETQFalha::flEnvioFalhou;
    }
    if (ec) {
      std::error_code ignorado;
      fSerial.close(ignorado);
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
      EscreverComPrazo(fIo, fSerial, partes, fConfig.TimeOutMs, fPorta, [](std::size_t escritos) { return escritos; });
    } catch (const EPexETQ&) {
      Fechar();
      throw;
    }
  }

  void Interromper() override {
    asio::post(fIo, [this] {
      std::error_code ignorado;
      fSerial.cancel(ignorado);
    });
  }

  void Fechar() override {
    std::error_code ignorado;
    fSerial.close(ignorado);
  }

 private:
  void Configurar(std::error_code& ec) {
    using B = asio::serial_port_base;
    fSerial.set_option(B::baud_rate(static_cast<unsigned>(fConfig.Baud)), ec);
    if (!ec) fSerial.set_option(B::character_size(static_cast<unsigned>(fConfig.DataBits)), ec);
    if (!ec) fSerial.set_option(Paridade(fConfig.Parity), ec);
    if (!ec) fSerial.set_option(BitsDeParada(fConfig.StopBits), ec);
    if (!ec) fSerial.set_option(B::flow_control(B::flow_control::none), ec);
  }

  std::string fDispositivo;
  std::string fPorta;
  const TPexDevice& fConfig;
  asio::io_context fIo;
  asio::serial_port fSerial;
};

}  // namespace

std::unique_ptr<PexPortBackend> CriarPortaSerial(std::string dispositivo, std::string porta, const TPexDevice& config) {
  return std::make_unique<PortaSerial>(std::move(dispositivo), std::move(porta), config);
}

}  // namespace etq::portas
