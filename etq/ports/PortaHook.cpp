// Hooked device ("USB", "DLL", ...): the bytes go only to the hooks the
// program installed; with none installed nothing is sent and nothing fails.
#include "etq/ports/PexPortas.h"

namespace etq::portas {
namespace {

class PortaHook final : public PexPortBackend {
 public:
  explicit PortaHook(const TPexDevice& device) : device_(device) {}

  void Abrir() override {
    if (device_.HookAtivar) device_.HookAtivar(device_.Porta());
  }
  void Enviar(const AnsiString& bytes) override {
    if (device_.HookEnviaString) device_.HookEnviaString(device_.Porta(), bytes);
  }
  void EnviarPartes(TPartesEnvio partes) override {
    if (device_.HookEnviaPartes)
      device_.HookEnviaPartes(device_.Porta(), partes);
    else
      PexPortBackend::EnviarPartes(partes);
  }
  void Fechar() override {
    if (device_.HookDesativar) device_.HookDesativar(device_.Porta());
  }

 private:
  const TPexDevice& device_;
};

}  // namespace

std::unique_ptr<PexPortBackend> CriarPortaHook(const TPexDevice& device) { return std::make_unique<PortaHook>(device); }

}  // namespace etq::portas
