#include "janelas/comum/CaixaTexto.h"

#include <QLineEdit>

namespace etiquetas {

CaixaTexto::CaixaTexto(Caixa caixa, QObject* dono) : QValidator(dono), caixa_(caixa) {}

QValidator::State CaixaTexto::validate(QString& texto, int& posicao) const {
  const QString convertido = caixa_ == Caixa::Alta ? texto.toUpper() : texto.toLower();
  // A letter whose other case is longer ("ß") moves the cursor with it.
  posicao += static_cast<int>(convertido.size() - texto.size());
  texto = convertido;
  return Acceptable;
}

void ForcarCaixa(QLineEdit* campo, CaixaTexto::Caixa caixa) { campo->setValidator(new CaixaTexto(caixa, campo)); }

}  // namespace etiquetas
