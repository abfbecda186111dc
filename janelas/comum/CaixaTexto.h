#pragma once
// Text boxes that turn every letter to one case as it is typed or pasted.

#include <QValidator>

class QLineEdit;

namespace etiquetas {

class CaixaTexto : public QValidator {
 public:
  enum class Caixa { Alta, Baixa };

  CaixaTexto(Caixa caixa, QObject* dono);
  State validate(QString& texto, int& posicao) const override;

 private:
  Caixa caixa_;
};

// Forces the letters of `campo` to `caixa` from now on.
void ForcarCaixa(QLineEdit* campo, CaixaTexto::Caixa caixa);

}  // namespace etiquetas
