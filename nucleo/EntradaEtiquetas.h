#pragma once
// The label entry of one user without its window: the code looked up while it
// is typed and when it is confirmed, the price with the customer's mark-up, the
// insert with its refusals, the internal codes, the removal and its undoing,
// and the import of a whole quote. The main window calls it and shows what it
// hands back; tests drive it without a screen.

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

#include "dados/ComandoSql.h"
#include "dados/Query.h"

namespace etiquetas {

class EntradaEtiquetas : public QObject {
  Q_OBJECT

 public:
  // The queries it runs on, all on one connection; they belong to the window,
  // which tests find them on.
  struct Consultas {
    Query& lista;
    Query& produto;
    Query& insert;
    Query& cliente;
    Query& parametros;
    Query& verifique;
    Query& reparar;
  };
  explicit EntradaEtiquetas(Consultas consultas, QObject* parent = nullptr);

  // The live lookup while the code is typed. With the server away no lookup is
  // tried (each keystroke would wait for it) and none of its errors is shown:
  // the next confirmation tries again.
  void ConsultarAoDigitar(const QString& codigo);

  // What a confirmed product shows.
  struct ProdutoConfirmado {
    QString referencia;
    std::optional<QString> preco;  // empty: the price box keeps its text
    QImage foto;
  };
  // Looks the confirmed code up (also as the short internal code it may be);
  // nothing when no product has it. An empty box confirms nothing.
  std::optional<ProdutoConfirmado> Confirmar(const QString& codigo, bool usarMarkup);
  // The product with this key, whatever its barcode (a choice in the search).
  std::optional<ProdutoConfirmado> ConfirmarPorChave(const QString& codprod, bool usarMarkup);
  bool HaProdutoAtual();
  QString CodprodAtual() const;

  // Adds the current product with the price and quantities as the boxes show
  // them. With no current product "Não há produto selecionado" is shown and a
  // silent abort ends the action. A product already in the list is not added:
  // the list is read again and stands on its row, and false comes back for the
  // caller to say so. After the insert the list stands on the new row.
  bool Inserir(const QString& preco, const QString& quantidade, const QString& qtEmbalagem);

  // A row as it was stored, to put it back.
  struct LinhaGuardada {
    QString codprod;
    QString referencia;
    QString prunit;
    QString quantidade;
    QString qtEmbalagem;
  };
  // Removes the current row of the list; the list then stands on its
  // neighbour (the next row, the previous one at the end). Hands back what was
  // removed.
  std::vector<LinhaGuardada> ExcluirAtual();
  // Removes every row of the user, handing them back.
  std::vector<LinhaGuardada> Limpar();
  // Puts removed rows back as they were, except a product that is in the list
  // again meanwhile; the list stands on the first of them.
  void Restaurar(const std::vector<LinhaGuardada>& linhas);
  // The quantity of the current row.
  void AlterarQuantidade(const QString& quantidade);

  // The customer whose code is typed.
  void ConsultarCliente(const QString& codigo);

  // A whole quote: every item not yet in the list goes in with its quantity
  // and the product's price (with the chosen customer's mark-up when asked),
  // in one transaction; internal codes are given before it. Items already in
  // the list are left as they are and named in the result, so importing the
  // quote again adds what is missing. A quantity above the limit refuses the
  // whole quote before anything is written.
  struct ResultadoImportacao {
    int importados = 0;
    QStringList jaLancados;  // "DESCRIÇÃO (REFERÊNCIA)"
  };
  ResultadoImportacao ImportarPedido(const QString& numped, bool usarMarkup);

  // The single message that ends a whole-quote import.
  static QString MensagemImportacao(const QString& numped, const ResultadoImportacao& resultado);

 signals:
  // The list was read again after a change of this entry.
  void ListaAlterada();

 private:
  void AbrirProduto(const ComandoSql& comando);
  void AbrirProdutoPorCodigo(const QString& codigo, ComandoSql (*comando)(const QString&));
  ProdutoConfirmado MostrarProdutoConfirmado(bool usarMarkup);
  std::optional<QVariant> MarkupDoCliente(bool usarMarkup);
  std::vector<LinhaGuardada> LinhasDoUsuario(const QString& ondeCodprod);
  void Executar(const ComandoSql& comando);
  void RelerLista(const QVariant& codprod, int linhaSenaoAchar = 0);

  Consultas q_;
};

}  // namespace etiquetas
