/*
 * Runs one user's label list on the queries handed in at construction. The product query is
 * reopened for each lookup, and the insert query is reused for checks, reads and writes. After
 * each change the list query is refreshed and set back on a row. Confirmation fills a
 * ProdutoConfirmado with the reference, a price (optionally with the customer's mark-up) and a
 * photo. Removals read the affected rows before deleting so that Restaurar can put them back. A
 * quote import checks every quantity, gives missing barcodes, then inserts all new rows in one
 * database transaction.
 */
#include "nucleo/EntradaEtiquetas.h"

#include <QLocale>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

#include "nucleo/ActionGuard.h"
#include "nucleo/MessageService.h"
#include "nucleo/Sessao.h"
#include "dados/Reconexao.h"
#include "nucleo/ComandosLista.h"
#include "nucleo/ListaEtiquetas.h"
#include "nucleo/Pedidos.h"
#include "nucleo/Ean13.h"

namespace etiquetas {

namespace {

// Turns a field into text. Null gives an empty string. Double and float use the shortest form that
// reads back as the same value, so 0.1 gives "0.1" and not a long tail of digits. Any other type
// uses toString.
QString Numero(const QVariant& valor) {
  if (valor.isNull()) return QString();
  if (valor.metaType().id() == QMetaType::Double || valor.metaType().id() == QMetaType::Float)
    return QString::number(valor.toDouble(), 'g', QLocale::FloatingPointShortest);
  return valor.toString();
}

}  // namespace

// q_ holds references only, so the queries must outlive this object.
EntradaEtiquetas::EntradaEtiquetas(Consultas consultas, QObject* parent) : QObject(parent), q_(consultas) {}

// Replaces whatever statement the product query held with this one and opens it. The current
// product afterwards is the first row of this result, if it has one.
void EntradaEtiquetas::AbrirProduto(const ComandoSql& comando) {
  q_.produto.Close();
  q_.produto.Clear();
  q_.produto.Add(comando);
  q_.produto.Open();
}

// Closing first means a code rejected by CodigoDeProduto leaves no current product, so
// HaProdutoAtual is false. The code is tried as typed, and only when that finds nothing is the
// internal code that CodigoInternoEscaneado derives from it tried. The comando argument builds the
// statement, so typing and confirming run different SQL through the same steps.
void EntradaEtiquetas::AbrirProdutoPorCodigo(const QString& codigo, ComandoSql (*comando)(const QString&)) {
  q_.produto.Close();
  if (!CodigoDeProduto(codigo)) return;
  AbrirProduto(comando(codigo));
  if (!q_.produto.IsEmpty()) return;
  if (const auto interno = CodigoInternoEscaneado(codigo)) AbrirProduto(comando(*interno));
}

void EntradaEtiquetas::ConsultarAoDigitar(const QString& codigo) {
  // With the connection reported lost, the product is closed so no product from an earlier
  // keystroke stays current.
  if (Perdida(q_.produto.ConnectionName())) {
    q_.produto.Close();
    return;
  }
  try {
    AbrirProdutoPorCodigo(codigo, lista_sql::ProdutoAoDigitar);
  } catch (const DbError&) {
    // A server gone while typing is for the status line; a refused statement is not.
    if (!Perdida(q_.produto.ConnectionName())) throw;
    // The error is swallowed only in the lost-server case, and the closed query leaves no current
    // product.
    q_.produto.Close();
  }
}

// Gives nullopt whenever the lookup leaves the product query closed or empty, which includes a
// code that CodigoDeProduto refuses.
std::optional<EntradaEtiquetas::ProdutoConfirmado> EntradaEtiquetas::Confirmar(const QString& codigo, bool usarMarkup) {
  AbrirProdutoPorCodigo(codigo, lista_sql::ProdutoConfirmado);
  if (!HaProdutoAtual()) return std::nullopt;
  return MostrarProdutoConfirmado(usarMarkup);
}

// An empty key closes the product and returns nullopt without running any query.
std::optional<EntradaEtiquetas::ProdutoConfirmado> EntradaEtiquetas::ConfirmarPorChave(const QString& codprod,
                                                                                       bool usarMarkup) {
  q_.produto.Close();
  if (!codprod.isEmpty()) AbrirProduto(lista_sql::ProdutoPorCodigo(codprod));
  if (!HaProdutoAtual()) return std::nullopt;
  return MostrarProdutoConfirmado(usarMarkup);
}

// The Active test matters because the lookups close the query when a code is refused.
bool EntradaEtiquetas::HaProdutoAtual() { return q_.produto.Active() && !q_.produto.IsEmpty(); }

// Empty when the query is closed or has no current row (CurrentRow below 0).
QString EntradaEtiquetas::CodprodAtual() const {
  return q_.produto.Active() && q_.produto.CurrentRow() >= 0 ? q_.produto.AsString(QStringLiteral("codprod"))
                                                             : QString();
}

// Gives nullopt when no mark-up is asked for, when no customer row is loaded by ConsultarCliente,
// or when the row lacks a MackUP field. Otherwise it gives the raw field value, which may still be
// null; PrecoComMarkup decides whether it yields a price.
std::optional<QVariant> EntradaEtiquetas::MarkupDoCliente(bool usarMarkup) {
  if (!usarMarkup || !q_.cliente.Active() || q_.cliente.IsEmpty() || !q_.cliente.HasField(QStringLiteral("MackUP")))
    return std::nullopt;
  return q_.cliente.FieldByName(QStringLiteral("MackUP"));
}

// The price starts as PrecoDoProduto of punit. A mark-up replaces it only when PrecoComMarkup
// yields a value; otherwise the base price stays, and it may be empty.
EntradaEtiquetas::ProdutoConfirmado EntradaEtiquetas::MostrarProdutoConfirmado(bool usarMarkup) {
  ProdutoConfirmado produto;
  produto.referencia = q_.produto.AsString(QStringLiteral("referencia"));
  const QVariant punit = q_.produto.FieldByName(QStringLiteral("punit"));
  produto.preco = PrecoDoProduto(punit);
  if (const auto markup = MarkupDoCliente(usarMarkup))
    if (const auto comMarkup = PrecoComMarkup(punit, *markup)) produto.preco = comMarkup;

  // The parameters are opened on the first confirmation and stay open for the next ones.
  if (!q_.parametros.Active()) q_.parametros.Open();
  const QString fotos = q_.parametros.IsEmpty() ? QString() : q_.parametros.AsString(QStringLiteral("fotos"));
  produto.foto = FotoDoProduto(fotos, produto.referencia);
  return produto;
}

bool EntradaEtiquetas::Inserir(const QString& preco, const QString& quantidade, const QString& qtEmbalagem) {
  // The lines below read fields of the current product, so this branch depends on Abortar ending
  // the action.
  if (!HaProdutoAtual()) {
    MessageService::Mostrar(QStringLiteral("Não há produto selecionado"), QStringLiteral("Atenção"), MsgIcon::Aviso);
    Abortar();
  }
  const QString codprod = q_.produto.AsString(QStringLiteral("codprod"));
  // Checked before anything is written, so a bad value leaves no trace.
  const ComandoSql insercao = lista_sql::Inserir(
      {codprod, q_.produto.AsString(QStringLiteral("referencia")), preco, quantidade, qtEmbalagem, CODUSUARIO});

  // A refused product keeps its barcode as it is: the duplicate rule comes first.
  q_.insert.Close();
  q_.insert.Clear();
  // Looks for a row of this user that already holds the product.
  q_.insert.Add(lista_sql::ItemDoUsuario(codprod, CODUSUARIO));
  q_.insert.Open();
  if (!q_.insert.IsEmpty()) {
    // The list may be older than the row (another window of the same user).
    RelerLista(q_.produto.FieldByName(QStringLiteral("codprod")), q_.lista.CurrentRow());
    return false;
  }

  // A barcode shorter than two characters counts as missing.
  if (q_.produto.AsString(QStringLiteral("ean13")).size() < 2) CriarEan(q_.verifique, q_.reparar, codprod);

  q_.insert.Close();
  q_.insert.Clear();
  q_.insert.Add(insercao);
  // A refused insert is reported with its SQL and values. The list is still reread and true is
  // returned.
  try {
    q_.insert.Execute();
  } catch (const DbError&) {
    MessageService::Mensagem(TextoComValores(q_.insert.Sql(), q_.insert.Valores()) + QLatin1Char('\n'));
  }
  RelerLista(codprod);
  return true;
}

// After the refresh, an inactive or empty list is left alone. Otherwise the row holding codprod is
// sought, and if codprod is null or not found, the fallback row is clamped to the list. With 5
// rows, a fallback of 5 lands on row 4 and a fallback of -1 lands on row 0.
void EntradaEtiquetas::RelerLista(const QVariant& codprod, int linhaSenaoAchar) {
  q_.lista.Refresh();
  if (!q_.lista.Active() || q_.lista.IsEmpty()) return;
  if (!codprod.isNull() && q_.lista.Locate(QStringLiteral("codprod"), codprod)) return;
  q_.lista.SetCurrentRow(std::clamp(linhaSenaoAchar, 0, q_.lista.RecordCount() - 1));
}

// Runs a statement that returns no rows through the shared insert query, dropping whatever that
// query held.
void EntradaEtiquetas::Executar(const ComandoSql& comando) {
  q_.insert.Close();
  q_.insert.Clear();
  q_.insert.Add(comando);
  q_.insert.Execute();
}

// Reads the user's stored rows as text so they can be inserted again. ExcluirAtual passes one
// codprod; Limpar and Restaurar pass an empty string for all rows. QtEmbalagem is read only when
// the result has that column, and is empty otherwise.
std::vector<EntradaEtiquetas::LinhaGuardada> EntradaEtiquetas::LinhasDoUsuario(const QString& ondeCodprod) {
  q_.insert.Close();
  q_.insert.Clear();
  q_.insert.Add(lista_sql::LinhasDoUsuario(ondeCodprod, CODUSUARIO));
  q_.insert.Open();
  std::vector<LinhaGuardada> linhas;
  const bool temEmbalagem = q_.insert.HasField(QStringLiteral("QtEmbalagem"));
  for (q_.insert.First(); !q_.insert.Eof(); q_.insert.Next())
    linhas.push_back({Numero(q_.insert.FieldByName(QStringLiteral("codprod"))),
                      q_.insert.FieldByName(QStringLiteral("referencia")).toString(),
                      Numero(q_.insert.FieldByName(QStringLiteral("prunit"))),
                      Numero(q_.insert.FieldByName(QStringLiteral("quantidade"))),
                      temEmbalagem ? Numero(q_.insert.FieldByName(QStringLiteral("QtEmbalagem"))) : QString()});
  q_.insert.Close();
  return linhas;
}

std::vector<EntradaEtiquetas::LinhaGuardada> EntradaEtiquetas::ExcluirAtual() {
  const bool haLinha = q_.lista.Active() && !q_.lista.IsEmpty();
  const QString codprod = haLinha ? q_.lista.AsString(QStringLiteral("codprod")) : QString();
  // The index is taken before the delete, so after the reread the same index points at the
  // neighbour. In a list of 4 rows, deleting row 3 leaves 3 rows, and 3 is clamped to 2.
  const int linha = q_.lista.CurrentRow();
  std::vector<LinhaGuardada> removidas;
  // The rows are read before the delete because afterwards they are gone.
  if (haLinha) removidas = LinhasDoUsuario(codprod);
  Executar(lista_sql::Excluir(codprod, CODUSUARIO));
  // The neighbour takes the removed row's place, so a second Delete removes
  // what the clerk sees selected, never the first row.
  RelerLista(QVariant(), linha);
  emit ListaAlterada();
  return removidas;
}

// Reads every row of the user first, then deletes them. The list is refreshed without being placed
// on any row.
std::vector<EntradaEtiquetas::LinhaGuardada> EntradaEtiquetas::Limpar() {
  std::vector<LinhaGuardada> removidas = LinhasDoUsuario(QString());
  q_.insert.Close();
  q_.insert.Clear();
  q_.insert.Add(lista_sql::Limpar(CODUSUARIO));
  q_.insert.Execute();
  q_.lista.Refresh();
  emit ListaAlterada();
  return removidas;
}

void EntradaEtiquetas::Restaurar(const std::vector<LinhaGuardada>& linhas) {
  // An empty list does nothing and emits no signal.
  if (linhas.empty()) return;
  QSet<QString> presentes;
  // presentes starts with the products now in the list and grows with each insert, so a product
  // repeated in linhas goes in only once.
  for (const LinhaGuardada& linha : LinhasDoUsuario(QString())) presentes.insert(linha.codprod);
  for (const LinhaGuardada& linha : linhas) {
    if (presentes.contains(linha.codprod)) continue;
    q_.insert.Close();
    q_.insert.Clear();
    q_.insert.Add(
        lista_sql::Inserir({linha.codprod, linha.referencia, linha.prunit, linha.quantidade,
                            linha.qtEmbalagem.isEmpty() ? QStringLiteral("1") : linha.qtEmbalagem, CODUSUARIO}));
    q_.insert.Execute();
    presentes.insert(linha.codprod);
  }
  // The list stands on the first saved product, even when that one was skipped as already present.
  RelerLista(linhas.front().codprod.toLongLong());
  emit ListaAlterada();
}

// Works on the list's current row. Afterwards it stands on the same product, or falls back to the
// same row index.
void EntradaEtiquetas::AlterarQuantidade(const QString& quantidade) {
  const QString codprod = q_.lista.AsString(QStringLiteral("codprod"));
  Executar(lista_sql::AlterarQuantidade(quantidade, codprod, CODUSUARIO));
  RelerLista(q_.lista.FieldByName(QStringLiteral("codprod")), q_.lista.CurrentRow());
}

// MarkupDoCliente reads this query later, so the mark-up follows the last customer looked up.
void EntradaEtiquetas::ConsultarCliente(const QString& codigo) {
  q_.cliente.Close();
  q_.cliente.Clear();
  q_.cliente.Add(lista_sql::Cliente(codigo));
  q_.cliente.Open();
}

EntradaEtiquetas::ResultadoImportacao EntradaEtiquetas::ImportarPedido(const QString& numped, bool usarMarkup) {
  // The quote number passes through InteiroSql, with a label for its message, before it goes into
  // the SQL.
  const QString numero = InteiroSql(numped, QStringLiteral("Número do orçamento"));
  Query& itens = q_.insert;
  itens.Close();
  itens.Clear();
  itens.Add(SqlItensParaImportar(numero, CODUSUARIO));
  itens.Open();

  // Each statement is built during the read but run only after every item has passed its check.
  struct Novo {
    QString codprod;
    QString ean13;
    ComandoSql insercao;
  };
  std::vector<Novo> novos;
  ResultadoImportacao resultado;
  QStringList acimaDoLimite;
  // A product repeated within the quote counts as already in the list from its second occurrence
  // on.
  QSet<QString> vistos;
  const std::optional<QVariant> markup = MarkupDoCliente(usarMarkup);
  for (itens.First(); !itens.Eof(); itens.Next()) {
    const QString codprod = itens.AsString(QStringLiteral("codprod"));
    const QString referencia = itens.AsString(QStringLiteral("referencia"));
    const QString nome = itens.AsString(QStringLiteral("descricao")) + QStringLiteral(" (") + referencia + u')';
    // The quantity as its edit text would read: the locale's separator, no grouping.
    const QString quantidade = itens.AsString(QStringLiteral("qt"));
    try {
      // Called only for its check. Every failing item is collected so that one message names them
      // all.
      QuantidadeEtiquetasSql(quantidade);
    } catch (const ValorInvalido&) {
      acimaDoLimite << referencia + QStringLiteral(" (") + quantidade + u')';
      continue;
    }
    if (itens.FieldByName(QStringLiteral("lancado")).toInt() != 0 || vistos.contains(codprod)) {
      resultado.jaLancados << nome;
      continue;
    }
    vistos.insert(codprod);
    const QVariant punit = itens.FieldByName(QStringLiteral("punit"));
    // A product without a price goes in at "0".
    QString preco = PrecoDoProduto(punit).value_or(QStringLiteral("0"));
    if (markup)
      if (const auto comMarkup = PrecoComMarkup(punit, *markup)) preco = *comMarkup;
    novos.push_back({codprod, itens.AsString(QStringLiteral("ean13")),
                     lista_sql::Inserir({codprod, referencia, preco, quantidade, QStringLiteral("1"), CODUSUARIO})});
  }
  itens.Close();
  // The refusal comes after the loop and before any barcode or row is written.
  if (!acimaDoLimite.isEmpty())
    throw ValorInvalido(QStringLiteral("O orçamento não foi importado: o limite é de %1 etiquetas por "
                                       "item, e estes itens pedem mais: %2.")
                            .arg(LimiteDeEtiquetasPorItem(), acimaDoLimite.join(QStringLiteral(", ")))
                            .toStdString());

  // Codes first: a product keeps the code it was given whatever becomes of the import.
  for (const Novo& novo : novos)
    if (novo.ean13.size() < 2) CriarEan(q_.verifique, q_.reparar, novo.codprod);

  // The rows of the quote go in together or not at all, so an import cut
  // short leaves nothing half done; importing again adds what is missing.
  QSqlDatabase banco = QSqlDatabase::database(q_.insert.ConnectionName());
  // Rolls back and throws, so nothing of this quote stays written.
  const auto falhou = [&](const QSqlError& erro) {
    banco.rollback();
    throw DbError(QStringLiteral("A importação do orçamento %1 não foi gravada (%2). Nenhum item dele entrou "
                                 "na lista; importe-o de novo.")
                      .arg(numero, DbErrorText(erro)));
  };
  // With no new items no transaction is opened, and importados is 0.
  if (!novos.empty()) {
    if (!banco.transaction()) falhou(banco.lastError());
    QSqlQuery insercao(banco);
    for (const Novo& novo : novos)
      if (!ExecutarComValores(insercao, novo.insercao.Texto(), novo.insercao.valores)) falhou(insercao.lastError());
    if (!banco.commit()) falhou(banco.lastError());
  }
  resultado.importados = int(novos.size());
  // Stands on the first imported product, or keeps the current row when nothing was imported.
  RelerLista(novos.empty() ? QVariant() : QVariant(novos.front().codprod.toLongLong()), q_.lista.CurrentRow());
  emit ListaAlterada();
  return resultado;
}

// Uses the singular text for exactly one item, and formats counts with the locale. With 20 items
// already in the list, 15 names are shown, then "e mais 5", and the header count reads 20.
QString EntradaEtiquetas::MensagemImportacao(const QString& numped, const ResultadoImportacao& resultado) {
  const QLocale local;
  QString texto =
      resultado.importados == 1
          ? QStringLiteral("Orçamento %1: 1 item importado.").arg(numped)
          : QStringLiteral("Orçamento %1: %2 itens importados.").arg(numped, local.toString(resultado.importados));
  if (resultado.jaLancados.isEmpty()) return texto;
  // A long list is cut short: the box must fit on the screen.
  constexpr int kNomesNaCaixa = 15;
  QStringList nomes = resultado.jaLancados.mid(0, kNomesNaCaixa);
  if (resultado.jaLancados.size() > kNomesNaCaixa)
    nomes << QStringLiteral("e mais %1").arg(local.toString(resultado.jaLancados.size() - kNomesNaCaixa));
  texto += QStringLiteral("\n\nJá estavam na lista e ficaram como estavam (%1):\n%2")
               .arg(local.toString(resultado.jaLancados.size()), nomes.join(u'\n'));
  return texto;
}

}  // namespace etiquetas
