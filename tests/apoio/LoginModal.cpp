/*
 * Queues the typing with a zero-delay timer, so it runs once the caller enters the modal loop. If
 * the active modal widget is not a TLogin, or it never becomes active, nothing is typed.
 */
#include "tests/apoio/LoginModal.h"

#include "janelas/login/JanelaLogin.h"
#include "ui_JanelaLogin.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

namespace etiquetas::test {

void DigitarNoLoginModal(const QString& nome, const QString& senha) {
  QTimer::singleShot(0, [nome, senha] {
    auto* janela = qobject_cast<TLogin*>(QApplication::activeModalWidget());
    if (!janela || !QTest::qWaitForWindowActive(janela)) return;
    QTest::keyClicks(janela->ui->ValorNome, nome);
    QTest::keyClick(janela->ui->ValorNome, Qt::Key_Return);
    QTest::keyClicks(janela->ui->ValorSenha, senha);
    QTest::keyClick(janela->ui->ValorSenha, Qt::Key_Return);
  });
}

}  // namespace etiquetas::test
