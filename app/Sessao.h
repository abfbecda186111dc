#pragma once
// Program-wide state of one run: who is logged in, and whether the run ends.

#include <QString>

namespace etiquetas {

// Code of the logged-in user (`codusur` as text); empty until the first login.
extern QString CODUSUARIO;
// Login name of the logged-in user; empty until the first login.
extern QString LOGINUSUARIO;

// Asks the program to end: leaves every running event loop, and the start-up
// shows no further window.
void Terminar();
bool Terminando();
// Starts a new run in the same process (the tests create several).
void NovaExecucao();

}  // namespace etiquetas
