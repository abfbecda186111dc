#pragma once
// A reading statement whose rows are taken as the server sends them, where
// Qt's MySQL driver would first take in the whole result: the first rows can
// be shown while the rest still come. The rows are kept as the server sent
// them and become values of the types Qt's driver gives only when read.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct st_mysql;
struct st_mysql_res;
struct st_mysql_stmt;
struct st_mysql_bind;
struct st_mysql_field;

namespace etiquetas {

// Rows one after the other, each value as its length (or null) and its bytes.
struct LinhasBrutas {
  std::string dados;
  int quantas = 0;
};

// The columns of a result: their names and types, and how their values read.
class ColunasResultado {
 public:
  const QSqlRecord& Registro() const { return registro_; }
  // The row at `posicao` of `linhas` as values; `posicao` moves past it.
  void Converter(const LinhasBrutas& linhas, std::size_t& posicao, std::vector<QVariant>& valores) const;

 private:
  friend class LeituraContinua;
  QSqlRecord registro_;
  std::vector<QMetaType> tipos_;  // of the values, which may differ from the field's (Char reads as Int)
};

// The statement runs on the connection (QMYSQL, open) at construction; the
// connection serves nothing else until every row has been read or the
// reading is gone, which reads and drops what the server still sends. A
// statement with values (one for each "?", as a ComandoSql has them) is
// prepared on the server and its values bound.
class LeituraContinua {
 public:
  // On failure Erro() says why and no row comes.
  LeituraContinua(const QSqlDatabase& banco, const QString& sql, const QVariantList& valores = {});
  ~LeituraContinua();
  LeituraContinua(const LeituraContinua&) = delete;
  LeituraContinua& operator=(const LeituraContinua&) = delete;

  bool Falhou() const { return erro_.isValid(); }
  // As Qt's driver reports it: the server's number and text.
  const QSqlError& Erro() const { return erro_; }
  const ColunasResultado& Colunas() const { return colunas_; }

  // Appends up to `quantas` rows to `linhas`; false once the rows have ended
  // (or failed: Erro()).
  bool Ler(LinhasBrutas& linhas, int quantas);

  // The connection's id on the server, for "KILL QUERY".
  static unsigned long IdConexao(const QSqlDatabase& banco);

 private:
  void Falha(QSqlError::ErrorType tipo);
  void FalhaDoComando();
  void Preparar(const QByteArray& texto, const QVariantList& valores);
  void Adotar(const st_mysql_field* campos, unsigned colunas);
  bool LerPreparado(LinhasBrutas& linhas, int quantas);

  st_mysql* mysql_ = nullptr;
  st_mysql_res* resultado_ = nullptr;
  // A prepared statement's, instead of resultado_: its rows come through
  // buffers that take every value as the text the server would have sent.
  st_mysql_stmt* comando_ = nullptr;
  struct Saidas;
  std::unique_ptr<Saidas> saidas_;
  ColunasResultado colunas_;
  QSqlError erro_;
};

}  // namespace etiquetas
