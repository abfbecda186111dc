#pragma once
// Every modal message box of the program goes through here, so tests can
// answer the boxes without a screen, and code without windows can ask.

#include <QString>

#include <deque>
#include <functional>
#include <vector>

namespace etiquetas {

// The icon values are the message-box style values of the shop's program.
enum class MsgIcon { Nenhum = 0, Erro = 16, Pergunta = 32, Aviso = 48, Informacao = 64 };
enum class MsgButtons { Ok, SimNao };
enum class MsgResult { Ok, Sim, Nao };

struct CaixaMensagem {
  QString texto;
  QString titulo;
  MsgIcon icone = MsgIcon::Nenhum;
  MsgButtons botoes = MsgButtons::Ok;
};

class MessageService {
 public:
  using Answerer = std::function<MsgResult(const CaixaMensagem&)>;

  // Shows the box modally and returns the button pressed. An empty title
  // takes the application's title.
  static MsgResult Mostrar(const QString& texto, const QString& titulo, MsgIcon icone,
                           MsgButtons botoes = MsgButtons::Ok);
  // A box with the application's title and no icon (the plain message).
  static void Mensagem(const QString& texto);
  // A Yes/No question; true on Yes.
  static bool Perguntar(const QString& texto, const QString& titulo);

  // Replaces the screen with an answerer; an empty one restores real boxes.
  static void InstalarRespondedor(Answerer respondedor);
  // The real boxes, put in place by the windows' side (InstalarCaixasNaTela).
  static void InstalarTela(Answerer tela);
  static QString TituloAplicacao();
};

// Records every box shown while it lives and answers it: questions with the
// queued answers in order (Sim when the queue is empty), other boxes with Ok.
class MessageRecorder {
 public:
  explicit MessageRecorder(std::deque<MsgResult> respostas = {});
  ~MessageRecorder();
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;

  std::vector<CaixaMensagem> caixas;
  std::deque<MsgResult> respostas;
};

}  // namespace etiquetas
