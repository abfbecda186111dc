#pragma once
// The message boxes of MessageService shown on the screen.

namespace etiquetas {

void InstalarCaixasNaTela();

}  // namespace etiquetas
