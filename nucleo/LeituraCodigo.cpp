/*
 * Tracks the pace of typed keys. LeituraCodigo counts the keys and drops its burst flag at the
 * first gap longer than the interval. LeituraForaDoCodigo passes each character to it, restarting
 * its collected text and saved box text at every pause, so that Enter returns only the latest
 * burst.
 */
#include "nucleo/LeituraCodigo.h"

#include <QElapsedTimer>
#include <QKeyEvent>

namespace etiquetas {

qint64 InstanteDaTecla(const QKeyEvent& tecla) {
  static QElapsedTimer relogio;
  if (!relogio.isValid()) relogio.start();
  // A zero timestamp means the event carries no time, so the static clock, started on its first
  // use, supplies one instead.
  return tecla.timestamp() != 0 ? qint64(tecla.timestamp()) : relogio.elapsed();
}

bool DigitaCaractere(const QKeyEvent& tecla) {
  return !tecla.text().isEmpty() && tecla.text().front().isPrint() && !(tecla.modifiers() & Qt::ControlModifier);
}

void LeituraCodigo::Tecla(qint64 instanteMs, bool inicio) {
  if (inicio || teclas_ == 0) {
    teclas_ = 1;
    rapida_ = true;
  } else {
    ++teclas_;
    if (Pausa(instanteMs)) rapida_ = false;
  }
  ultima_ = instanteMs;
}

void LeituraCodigo::Reiniciar() {
  teclas_ = 0;
  rapida_ = false;
}

bool LeituraCodigo::Leitura() const { return rapida_ && teclas_ >= kMinimoCaracteres; }

bool LeituraCodigo::Pausa(qint64 instanteMs) const {
  // A key earlier than the last one counts as a pause too. With 50 ms, keys at 100 and 130
  // continue a burst, while keys at 100 and 160 begin a new one.
  return teclas_ == 0 || instanteMs - ultima_ > intervaloMs_ || instanteMs < ultima_;
}

void LeituraForaDoCodigo::Tecla(qint64 instanteMs, const QString& texto, const QString& caixa) {
  const bool inicio = leitura_.Pausa(instanteMs);
  if (inicio) {
    codigo_.clear();
    antes_ = caixa;
  }
  codigo_ += texto;
  leitura_.Tecla(instanteMs, inicio);
}

void LeituraForaDoCodigo::Tecla(const QKeyEvent& tecla, const QString& caixa) {
  if (DigitaCaractere(tecla)) Tecla(InstanteDaTecla(tecla), tecla.text(), caixa);
}

void LeituraForaDoCodigo::Reiniciar() {
  leitura_.Reiniciar();
  codigo_.clear();
  antes_.clear();
}

std::optional<QString> LeituraForaDoCodigo::Codigo() const {
  if (!leitura_.Leitura()) return std::nullopt;
  return codigo_;
}

std::optional<LeituraForaDoCodigo::Leitura> LeituraForaDoCodigo::Enter() {
  std::optional<Leitura> lida;
  if (const std::optional<QString> codigo = Codigo()) lida = Leitura{*codigo, antes_};
  Reiniciar();
  return lida;
}

}  // namespace etiquetas
