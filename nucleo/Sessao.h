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

// Marks the user's list as open on this connection with a named lock of the
// server, which goes with the connection. False when another connection (another
// window, another computer) holds it already; true also when the server cannot
// tell.
bool ReservarUsuario(const QString& conexao, const QString& codusur);
// The list of the user is no longer open on this connection.
void LiberarUsuario(const QString& conexao, const QString& codusur);
// A server restarted under an idle window forgot its reservation with the old
// connection: this opens the connection again at once (its reopening reserves
// the user again), so a second login of the user is warned without waiting for
// this window's next action. Nothing while the connection works or the server
// is still away.
void ManterReserva(const QString& conexao);

}  // namespace etiquetas
