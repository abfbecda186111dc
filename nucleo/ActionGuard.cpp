/*
 * Runs event-handler bodies so that a SilentAbort ends them quietly and a std::exception reaches
 * the error box.
 */
#include "nucleo/ActionGuard.h"

#include <exception>

#include <QString>

#include "nucleo/MessageService.h"

namespace etiquetas {

void Abortar() { throw SilentAbort{}; }

void MostrarErro(const char* mensagem) {
  MessageService::Mostrar(QString::fromUtf8(mensagem), QString(), MsgIcon::Erro);
}

bool Guardar(const std::function<void()>& corpo) {
  try {
    corpo();
    // Other exception types are not caught here and keep propagating.
    return true;
  } catch (const SilentAbort&) {
  } catch (const std::exception& erro) {
    MostrarErro(erro.what());
  }
  return false;
}

}  // namespace etiquetas
