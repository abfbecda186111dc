#pragma once
// The statements of the label entry of one user; the list query itself, opened
// at login, is data/ListaQuery.

#include "dados/ComandoSql.h"
#include "nucleo/ListaEtiquetas.h"

#include <QString>

namespace etiquetas {

// The statements of the label entry, their values bound. Numbers are checked
// before anything is sent (ValorInvalido otherwise).
namespace lista_sql {

// The live lookup while the code is typed.
ComandoSql ProdutoAoDigitar(const QString& codigo);
// The lookup when the code is confirmed.
ComandoSql ProdutoConfirmado(const QString& codigo);
// One product by its primary key, whatever its barcode.
ComandoSql ProdutoPorCodigo(const QString& codprod);
// The user's row of a product, if the product is already in the list.
ComandoSql ItemDoUsuario(const QString& codprod, const QString& codUsuario);
// The user's rows as stored, all of them or the one of a product.
ComandoSql LinhasDoUsuario(const QString& codprod, const QString& codUsuario);

struct ItemNovo {
  QString codprod;
  QString referencia;
  QString preco;        // the price box as shown
  QString quantidade;   // the labels box as typed
  QString qtEmbalagem;  // the packing box as typed
  QString codUsuario;
};
ComandoSql Inserir(const ItemNovo& item);

// The quantity of the user's row of a product, as typed in the panel.
ComandoSql AlterarQuantidade(const QString& quantidade, const QString& codprod, const QString& codUsuario);
ComandoSql Excluir(const QString& codprod, const QString& codUsuario);
ComandoSql Limpar(const QString& codUsuario);
// The customer whose code is typed (only its digits count).
ComandoSql Cliente(const QString& codigo);
// The customer query before any customer is chosen: no row.
QString NenhumCliente();
// The general parameters (the photo folder).
QString Parametros();

}  // namespace lista_sql

}  // namespace etiquetas
