#pragma once
// The one way an action of the program ends early or fails.
//
// After a refusing message an action calls Abortar(): the SilentAbort it
// throws also ends any loop that called the action (the quote import), and is
// swallowed at the event handler's boundary. Any other error reaching that
// boundary (a statement the server rejects, the label driver refusing a value)
// is shown in the application's error box with its message, and the program
// keeps running. Every event handler of every window runs its body through
// Guardar(), usually by connecting Guardado(...):
//
//   connect(ui->AdvGlowButton1, &QPushButton::clicked, this,
//           etiquetas::Guardado([this] { SalvarConfiguracoes(); }));

#include <functional>
#include <utility>

namespace etiquetas {

// Deliberately not a std::exception: no handler of errors may take it for one.
class SilentAbort {};

[[noreturn]] void Abortar();

// Runs the body of an event handler: SilentAbort is swallowed, any other
// exception is shown in the error box. Returns false when the body did not
// run to its end.
bool Guardar(const std::function<void()>& corpo);

// The error box of the application, with the error's message.
void MostrarErro(const char* mensagem);

// Wraps a handler without arguments for connect(); the signal's arguments
// are not passed on.
template <class F>
auto Guardado(F handler) {
  return [handler = std::move(handler)] { Guardar(handler); };
}

}  // namespace etiquetas
