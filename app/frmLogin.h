#pragma once
// The login window: decides who works with the program. Shown modally at
// start-up and after each logoff; a successful check makes the user the owner
// of the label list, a cancel ends the program.

#include <QDialog>

#include <memory>

class TfrmEtiquetas;

namespace Ui {
class TLogin;
}

class TLogin : public QDialog {
  Q_OBJECT

 public:
  // `principal` owns the connection, QueryLogin, qryLista and btnLogoff.
  explicit TLogin(TfrmEtiquetas* principal);
  ~TLogin() override;

  std::unique_ptr<Ui::TLogin> ui;

  void FormActivate();
  void ValorNomeEnter();
  void ValorNomeExit();
  void ValorSenhaEnter();
  void ValorSenhaExit();
  void BitBtn1Click();
  void BitBtn2Click();
  void Label1Click();

  // The system's close command (and Escape) cancel the login.
  void reject() override;

 protected:
  void showEvent(QShowEvent* evento) override;
  bool event(QEvent* evento) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  TfrmEtiquetas* principal_;
};
