#pragma once
// What the search and quote windows need of the window they hand their
// choice back to; the main window implements it.

#include <QString>

class QWidget;

namespace etiquetas {

class JanelaEscolha {
 public:
  virtual ~JanelaEscolha() = default;
  // The window the searches show over.
  virtual QWidget* Janela() = 0;
  // Name of the Qt SQL connection the searches run on.
  virtual QString Conexao() const = 0;
  // Makes the product with this key current and confirmed, whatever its
  // barcode; an empty key makes no product current.
  virtual void EscolherProduto(const QString& codprod) = 0;
  // The customer whose mark-up the prices take (its code, as typed).
  virtual void EscolherCliente(const QString& codcli) = 0;
  // Prices from now on carry the chosen customer's mark-up.
  virtual void UsarMarkUp() = 0;
  // The quantity of the next entry, as its edit text.
  virtual void DefinirQuantidade(const QString& qt) = 0;
  // Enters the current product with the quantity into the label list.
  virtual void InserirItens() = 0;
  // Imports every item of the quote for its customer; ends with one message.
  virtual void ImportarPedido(const QString& numped, const QString& codcli) = 0;
};

}  // namespace etiquetas
