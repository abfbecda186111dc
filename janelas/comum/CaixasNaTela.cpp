#include "janelas/comum/CaixasNaTela.h"

#include <QMessageBox>

#include "nucleo/MessageService.h"

namespace etiquetas {

namespace {

QMessageBox::Icon IconeQt(MsgIcon icone) {
  switch (icone) {
    case MsgIcon::Erro: return QMessageBox::Critical;
    case MsgIcon::Pergunta: return QMessageBox::Question;
    case MsgIcon::Aviso: return QMessageBox::Warning;
    case MsgIcon::Informacao: return QMessageBox::Information;
    case MsgIcon::Nenhum: break;
  }
  return QMessageBox::NoIcon;
}

MsgResult MostrarNaTela(const CaixaMensagem& caixa) {
  // Owned by the application, not by a window: modal over every window.
  // Texts break lines with a bare CR as the Windows boxes did; Qt wants LF.
  QString mostrado = caixa.texto;
  mostrado.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QMessageBox box(IconeQt(caixa.icone), caixa.titulo, mostrado,
                  caixa.botoes == MsgButtons::SimNao ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  const int resposta = box.exec();
  if (caixa.botoes == MsgButtons::Ok) return MsgResult::Ok;
  return resposta == QMessageBox::Yes ? MsgResult::Sim : MsgResult::Nao;
}

}  // namespace

void InstalarCaixasNaTela() { MessageService::InstalarTela(MostrarNaTela); }

}  // namespace etiquetas
