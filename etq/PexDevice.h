#pragma once
// The port component: classifies a port name and delivers the driver's bytes
// to a printer queue, a parallel or serial port, a TCP socket, a file or a hook.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "PexETQTypes.h"

namespace etq {

enum class TPexDeviceType : std::uint8_t { dtNenhum, dtParallel, dtSerial, dtFile, dtRawPrinter, dtTCP, dtHook };

// The bytes of one send in pieces, in order: a big job is handed over as the
// pages the driver wrote it in.
using TPartesEnvio = std::span<const std::string_view>;

// One back end per kind of port (file, parallel, serial, TCP, printer queue, hook).
class PexPortBackend {
 public:
  virtual ~PexPortBackend() = default;
  virtual void Abrir() = 0;
  virtual void Enviar(const AnsiString& bytes) = 0;
  // One send of the pieces one after another; a port that can only take one
  // string gets them joined.
  virtual void EnviarPartes(TPartesEnvio partes);
  virtual void Fechar() = 0;
  // From another thread: a send under way fails at once, and whatever of it
  // is still queued is dropped when the port closes.
  virtual void Interromper() {}
};

class TPexDevice {
 public:
  TPexDevice();
  ~TPexDevice();
  TPexDevice(const TPexDevice&) = delete;
  TPexDevice& operator=(const TPexDevice&) = delete;

  // The port name as kept after classification ("LPT"/"COM" names upper-cased).
  const std::string& Porta() const { return porta_; }
  // Classifies the name. A different name while open fails with
  // "Não é possível mudar a Porta com o Dispositivo Ativo".
  void Porta(const std::string& nome);
  TPexDeviceType DeviceType() const { return deviceType_; }
  bool Ativo() const { return backend_ != nullptr; }

  // Opens the port; an empty or unknown name fails with "Porta não definida".
  void Ativar();
  void Desativar();
  // Delivers the bytes; an empty port name or a closed device is an error.
  void EnviaString(const AnsiString& bytes);
  // The same for bytes in pieces, sent as one: one job, one write sequence.
  void EnviaPartes(TPartesEnvio partes);
  // Any thread: stops the send under way (Cancelar of a print job); the
  // send fails with "Envio para a porta ... cancelado.".
  void Interromper();
  // One-line summary of the serial settings, for the driver's log.
  std::string DeviceToString() const;

  // Hooks of a hooked device ("USB", "DLL", ...); none are installed by default.
  std::function<void(const std::string& porta)> HookAtivar;
  std::function<void(const std::string& porta, const AnsiString& bytes)> HookEnviaString;
  // A job in pieces goes here when installed, so a big job is never joined
  // into one more copy of itself; otherwise HookEnviaString gets it joined.
  std::function<void(const std::string& porta, TPartesEnvio partes)> HookEnviaPartes;
  std::function<void(const std::string& porta)> HookDesativar;

  // Serial settings (defaults 9600 8N1, no handshake) and the time-out, in ms:
  // for opening serial and TCP connections, for a send to them that makes no
  // progress, and for the printer server to answer.
  int Baud = 9600;
  int DataBits = 8;
  char Parity = 'N';
  int StopBits = 1;
  int TimeOutMs = 3000;

 private:
  std::string porta_;
  TPexDeviceType deviceType_ = TPexDeviceType::dtNenhum;
  // The printer server's failure while the name was classified, reported on opening.
  std::optional<EPexETQ> erroServidor_;
  std::unique_ptr<PexPortBackend> backend_;
  // Guards backend_ against Interromper from another thread.
  std::mutex travaBackend_;
};

// Names of the installed printers (CUPS destinations; Windows printers there),
// in the order the system lists them; none when the printer server does not
// answer within the default time-out.
std::vector<std::string> ImpressorasInstaladas();

}  // namespace etq
