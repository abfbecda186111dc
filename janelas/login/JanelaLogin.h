#pragma once
// The login window: decides who works with the program. Shown modally at
// start-up and after each logoff; a successful check makes the user the owner
// of the label list, a cancel ends the program.

#include <QDialog>

#include <functional>
#include <memory>

#include "nucleo/VerificacaoLogin.h"

namespace etiquetas {
class Query;
}

namespace Ui {
class TLogin;
}

class TLogin : public QDialog {
  Q_OBJECT

 public:
  // Gets a user in.
  using Entrar = std::function<void(const etiquetas::UsuarioEncontrado&)>;

  // Checks users with `queryLogin` on the connection named `conexao`, with
  // the key of the INI file `ini`. The user found goes to `entrar` before the
  // window closes, so a failure there keeps the login open. A barred user
  // closes `principal`; a cancel closes the connection.
  TLogin(QWidget* principal, etiquetas::Query& queryLogin, QString conexao, QString ini, Entrar entrar);
  ~TLogin() override;

  std::unique_ptr<Ui::TLogin> ui;

  void FocarNomeAoAtivar();
  void DestacarNome();
  void ApagarDestaqueNome();
  void DestacarSenha();
  void SairDaSenha();
  void ConfirmarLogin();
  void CancelarLogin();
  void AbrirEndereco();

  // The system's close command (and Escape) cancel the login.
  void reject() override;

 protected:
  void showEvent(QShowEvent* evento) override;
  bool event(QEvent* evento) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  QWidget* principal_;
  etiquetas::Query& queryLogin_;
  const QString conexao_;
  const QString ini_;
  const Entrar entrar_;
};
