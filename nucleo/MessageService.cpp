/*
 * Routes every message box through one function: errors and warnings are also logged, then the box
 * goes to the installed answerer if there is one, else to the installed screen, else to standard
 * error. MessageRecorder installs itself as the answerer for its lifetime and records each box.
 * Its destructor removes it, so the screen answers again.
 */
#include "nucleo/MessageService.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include <cstdio>

namespace etiquetas {

namespace {

Q_LOGGING_CATEGORY(RegistroMensagens, "etiquetas.mensagens")

MessageService::Answerer& Respondedor() {
  static MessageService::Answerer respondedor;
  return respondedor;
}

MessageService::Answerer& Tela() {
  static MessageService::Answerer tela;
  return tela;
}

}  // namespace

MsgResult MessageService::Mostrar(const QString& texto, const QString& titulo, MsgIcon icone, MsgButtons botoes) {
  const CaixaMensagem caixa{texto, titulo.isEmpty() ? TituloAplicacao() : titulo, icone, botoes};
  // What went wrong in the user's eyes, as they were told it.
  if (icone == MsgIcon::Erro)
    qCCritical(RegistroMensagens).noquote() << caixa.titulo + QStringLiteral(": ") + caixa.texto;
  else if (icone == MsgIcon::Aviso)
    qCWarning(RegistroMensagens).noquote() << caixa.titulo + QStringLiteral(": ") + caixa.texto;
  // The answerer is asked before the screen, so a test's recorder wins even when the windows have
  // installed real boxes.
  if (Respondedor()) return Respondedor()(caixa);
  if (Tela()) return Tela()(caixa);
  // No screen and nobody answering: the box is not lost, and no question is taken as Yes.
  std::fprintf(stderr, "%s: %s\n", qPrintable(caixa.titulo), qPrintable(caixa.texto));
  // With neither installed, an Ok box reports Ok and a Yes/No question reports Nao, so Perguntar
  // returns false.
  return botoes == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Nao;
}

void MessageService::Mensagem(const QString& texto) { Mostrar(texto, QString(), MsgIcon::Nenhum); }

bool MessageService::Perguntar(const QString& texto, const QString& titulo) {
  return Mostrar(texto, titulo, MsgIcon::Pergunta, MsgButtons::SimNao) == MsgResult::Sim;
}

void MessageService::InstalarRespondedor(Answerer respondedor) { Respondedor() = std::move(respondedor); }

void MessageService::InstalarTela(Answerer tela) { Tela() = std::move(tela); }

QString MessageService::TituloAplicacao() { return QGuiApplication::applicationDisplayName(); }

MessageRecorder::MessageRecorder(std::deque<MsgResult> respostasIniciais) : respostas(std::move(respostasIniciais)) {
  // The lambda captures this, so the recorder must outlive every box it answers; the destructor
  // uninstalls it, and copying is deleted.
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
