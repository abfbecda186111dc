#pragma once
// The statements of the label entry of one user; the list query itself, opened
// at login, is data/ListaQuery.

#include "nucleo/ListaEtiquetas.h"

#include <QString>
#include <QStringList>

namespace etiquetas {

// The statements of the label entry, as the lines a query is given. Texts are
// escaped with the connection's quoting; numbers are checked before they go in
// bare (ValorInvalido otherwise).
namespace lista_sql {

// The live lookup while the code is typed.
QStringList ProdutoAoDigitar(const QString& codigo);
// The lookup when the code is confirmed.
QStringList ProdutoConfirmado(const QString& codigo);
// One product by its primary key, whatever its barcode.
QString ProdutoPorCodigo(const QString& codprod);
// The user's row of a product, if the product is already in the list.
QStringList ItemDoUsuario(const QString& codprod, const QString& codUsuario);
// The user's rows as stored, all of them or the one of a product.
QString LinhasDoUsuario(const QString& codprod, const QString& codUsuario);

struct ItemNovo {
  QString codprod;
  QString referencia;
  QString preco;        // the price box as shown
  QString quantidade;   // the labels box as typed
  QString qtEmbalagem;  // the packing box as typed
  QString codUsuario;
};
QString Inserir(const ItemNovo& item);

// The quantity of the user's row of a product, as typed in the panel.
QStringList AlterarQuantidade(const QString& quantidade, const QString& codprod, const QString& codUsuario);
QStringList Excluir(const QString& codprod, const QString& codUsuario);
QString Limpar(const QString& codUsuario);
// The customer whose code is typed (only its digits count).
QString Cliente(const QString& codigo);
// The customer query before any customer is chosen: no row.
QString NenhumCliente();
// The general parameters (the photo folder).
QString Parametros();

}  // namespace lista_sql

}  // namespace etiquetas
