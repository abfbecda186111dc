// Hooked device ("USB", "DLL", ...): the bytes go only to the hooks the
// program installed; with none installed nothing is sent and nothing fails.
#include "etq/ports/PexPortas.h"

namespace etq::portas {
namespace {

class PortaHook final : public PexPortBackend {
 public:
  explicit PortaHook(const TPexDevice& device) : fDevice(device) {}

  void Abrir() override {
    if (fDevice.HookAtivar) fDevice.HookAtivar(fDevice.Porta());
  }
  void Enviar(const AnsiString& bytes) override {
    if (fDevice.HookEnviaString) fDevice.HookEnviaString(fDevice.Porta(), bytes);
  }
  void EnviarPartes(TPartesEnvio partes) override {
    if (fDevice.HookEnviaPartes)
      fDevice.HookEnviaPartes(fDevice.Porta(), partes);
    else
      PexPortBackend::EnviarPartes(partes);
  }
  void Fechar() override {
    if (fDevice.HookDesativar) fDevice.HookDesativar(fDevice.Porta());
  }

 private:
  const TPexDevice& fDevice;
};

}  // namespace

std::unique_ptr<PexPortBackend> CriarPortaHook(const TPexDevice& device) { return std::make_unique<PortaHook>(device); }

}  // namespace etq::portas
