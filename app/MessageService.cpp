/*
 * Shows message boxes through one entry point, Mostrar, with Mensagem and Perguntar as shortcuts.
 * When an answerer is installed it receives each box instead of the screen. MessageRecorder
 * installs one that records every box and answers from a queue, and it uninstalls it on
 * destruction.
 */
#include "app/MessageService.h"

#include <QApplication>
#include <QMessageBox>

namespace etiquetas {

namespace {

// A function-local static, so there is one answerer for the process; it is empty until one is
// installed.
MessageService::Answerer& Respondedor() {
  static MessageService::Answerer respondedor;
  return respondedor;
}

QMessageBox::Icon IconeQt(MsgIcon icone) {
  switch (icone) {
    case MsgIcon::Erro: return QMessageBox::Critical;
    case MsgIcon::Pergunta: return QMessageBox::Question;
    case MsgIcon::Aviso: return QMessageBox::Warning;
    case MsgIcon::Informacao: return QMessageBox::Information;
    // Nenhum, and any value not listed, fall through to NoIcon.
    case MsgIcon::Nenhum: break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

MsgResult MessageService::Mostrar(const QString& texto, const QString& titulo, MsgIcon icone,
                                  MsgButtons botoes) {
  // An empty title is replaced by the application's display name, both for the answerer and for
  // the screen.
  const CaixaMensagem caixa{texto, titulo.isEmpty() ? TituloAplicacao() : titulo, icone, botoes};
  if (Respondedor()) return Respondedor()(caixa);

  // Owned by the application, not by a window: modal over every window.
  // Texts break lines with a bare CR as the Windows boxes did; Qt wants LF.
  QString mostrado = caixa.texto;
  mostrado.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QMessageBox box(IconeQt(caixa.icone), caixa.titulo, mostrado,
                  botoes == MsgButtons::SimNao ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  const int resposta = box.exec();
  // An Ok box reports Ok however it was closed. For a yes/no box, anything other than Yes, Escape
  // or the close button included, becomes Nao.
  if (botoes == MsgButtons::Ok) return MsgResult::Ok;
  return resposta == QMessageBox::Yes ? MsgResult::Sim : MsgResult::Nao;
}

void MessageService::Mensagem(const QString& texto) { Mostrar(texto, QString(), MsgIcon::Nenhum); }

bool MessageService::Perguntar(const QString& texto, const QString& titulo) {
  return Mostrar(texto, titulo, MsgIcon::Pergunta, MsgButtons::SimNao) == MsgResult::Sim;
}

void MessageService::InstalarRespondedor(Answerer respondedor) { Respondedor() = std::move(respondedor); }

QString MessageService::TituloAplicacao() { return QGuiApplication::applicationDisplayName(); }

MessageRecorder::MessageRecorder(std::deque<MsgResult> respostasIniciais) : respostas(std::move(respostasIniciais)) {
  // The lambda captures this, so the recorder must outlive every box shown while it is installed.
  // Ok boxes take no queued answer, and an empty queue answers Sim: with {Nao}, the first question
  // gets Nao and the second Sim.
  MessageService::InstalarRespondedor([this](const CaixaMensagem& caixa) {
    caixas.push_back(caixa);
    if (caixa.botoes == MsgButtons::Ok) return MsgResult::Ok;
    if (respostas.empty()) return MsgResult::Sim;
    const MsgResult resposta = respostas.front();
    respostas.pop_front();
    return resposta;
  });
}

MessageRecorder::~MessageRecorder() { MessageService::InstalarRespondedor({}); }

}  // namespace etiquetas
