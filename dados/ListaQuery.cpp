/*
 * Builds the label-list query of one user and opens it. The statement binds one value, the user's
 * code passed through InteiroSql and Numero. The field list names eight of its nine columns, so
 * the ninth, ouro, is never type-checked. AbrirLista closes and clears the query, declares those
 * fields, then adds the statement and opens it, so a column missing or of another type fails the
 * open.
 */
#include "dados/ListaQuery.h"

namespace etiquetas {

ComandoSql ListaSql(const QString& codUsuario) {
  return {
      {QStringLiteral(
          "select   cadprod.ean13,etiquetas.qtembalagem, cadprod.codprod,cadprod.descricao,etiquetas.codfabricante, "
          "etiquetas.prunit,etiquetas.referencia,ETIQUETAS.QUANTIDADE QT, cadprod.ouro from cadprod,etiquetas "
          "where cadprod.codprod=etiquetas.codprod AND etiquetas.CodUsur=? group by "
          "cadprod.codprod,cadprod.descricao,etiquetas.codfabricante,etiquetas.prunit order by cadprod.descricao")},
      {Numero(InteiroSql(codUsuario, QStringLiteral("Código do usuário")))}};
}

const QList<FieldDef>& ListaFields() {
  // Built once on first call and shared by every caller through the returned reference.
  static const QList<FieldDef> fields{
      {QStringLiteral("ean13"), FieldType::String, 20},         {QStringLiteral("qtembalagem"), FieldType::Integer},
      {QStringLiteral("codprod"), FieldType::Integer},          {QStringLiteral("descricao"), FieldType::String, 100},
      {QStringLiteral("codfabricante"), FieldType::String, 20}, {QStringLiteral("prunit"), FieldType::Float},
      {QStringLiteral("referencia"), FieldType::String, 20},    {QStringLiteral("QT"), FieldType::LargeInt},
  };
  return fields;
}

void AbrirLista(Query& query, const QString& codUsuario) {
  query.Close();
  query.Clear();
  // Fields go in before Open, so the check Load makes on this result uses this list.
  query.SetFields(ListaFields());
  query.Add(ListaSql(codUsuario));
  query.Open();
}

}  // namespace etiquetas
