/*
 * Reads a statement's rows straight from the MySQL/MariaDB client library under Qt's driver, a
 * batch at a time, without storing the whole result on the client. Without values, the statement
 * goes as text and its rows come through mysql_use_result. With values, it is prepared and each
 * column is fetched into a string buffer. Each row is packed into LinhasBrutas as a length and the
 * bytes for each column, and ColunasResultado later turns them into QVariants.
 */
#include "dados/LeituraContinua.h"

#include "dados/ComandoSql.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlField>

#include <mysql.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace etiquetas {

namespace {

// The length written for a null value in the raw rows. An empty value is told apart from null
// because its length is 0.
constexpr std::uint32_t kNulo = std::numeric_limits<std::uint32_t>::max();

// The field's type as Qt's driver declares it.
QMetaType TipoDoCampo(const MYSQL_FIELD& campo) {
  const bool semSinal = campo.flags & UNSIGNED_FLAG;
  switch (campo.type) {
    case MYSQL_TYPE_TINY: return QMetaType(semSinal ? QMetaType::UChar : QMetaType::Char);
    case MYSQL_TYPE_SHORT: return QMetaType(semSinal ? QMetaType::UShort : QMetaType::Short);
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24: return QMetaType(semSinal ? QMetaType::UInt : QMetaType::Int);
    case MYSQL_TYPE_YEAR: return QMetaType(QMetaType::Int);
    case MYSQL_TYPE_LONGLONG: return QMetaType(semSinal ? QMetaType::ULongLong : QMetaType::LongLong);
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    // DECIMAL becomes a double, so a value beyond about fifteen significant digits comes back
    // rounded.
    case MYSQL_TYPE_NEWDECIMAL: return QMetaType(QMetaType::Double);
    case MYSQL_TYPE_DATE: return QMetaType(QMetaType::QDate);
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP: return QMetaType(QMetaType::QDateTime);
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_GEOMETRY:
    case MYSQL_TYPE_JSON:
      // Also a text column of a binary collation, as Qt's driver has it.
      return QMetaType((campo.flags & BINARY_FLAG) ? QMetaType::QByteArray : QMetaType::QString);
    default: return QMetaType(QMetaType::QString);  // TIME (beyond a day's hours), BIT, ENUM, SET
  }
}

// The type of the values read: the small integers read as int, as in Qt's driver.
QMetaType TipoDoValor(QMetaType campo) {
  switch (campo.id()) {
    case QMetaType::Char:
    case QMetaType::Short: return QMetaType(QMetaType::Int);
    case QMetaType::UChar:
    case QMetaType::UShort: return QMetaType(QMetaType::UInt);
    default: return campo;
  }
}

QVariant Valor(QMetaType tipo, const char* bytes, std::uint32_t tamanho) {
  // Binary columns keep their bytes. Every other value arrives as text and is parsed here by its
  // type: the prepared reads' buffers ask for MYSQL_TYPE_STRING, so they arrive as text too.
  if (tipo.id() == QMetaType::QByteArray) return QByteArray(bytes, static_cast<qsizetype>(tamanho));
  QString texto = QString::fromUtf8(bytes, static_cast<qsizetype>(tamanho));
  switch (tipo.id()) {
    case QMetaType::Int: return texto.toInt();
    case QMetaType::UInt: return texto.toUInt();
    case QMetaType::LongLong: return texto.toLongLong();
    case QMetaType::ULongLong: return texto.toULongLong();
    case QMetaType::Double: return texto.toDouble();
    case QMetaType::QDate: return texto.isEmpty() ? QDate() : QDate::fromString(texto, Qt::ISODate);
    case QMetaType::QDateTime:
      if (texto.isEmpty()) return QDateTime();
      // A TIMESTAMP of old servers: yyyyMMddhhmmss.
      if (texto.size() == 14) texto.insert(4, u'-').insert(7, u'-').insert(10, u'T').insert(13, u':').insert(16, u':');
      return QDateTime::fromString(texto, Qt::ISODate);
    default: return texto;
  }
}

// The client library's connection under Qt's driver; none when the
// connection is closed or not a MySQL/MariaDB one.
MYSQL* Conexao(const QSqlDatabase& banco) {
  if (!banco.isOpen() || !banco.driver()) return nullptr;
  const QVariant handle = banco.driver()->handle();
  const QByteArray tipo = handle.typeName() ? QByteArray(handle.typeName()) : QByteArray();
  // Any other type name means another driver, whose handle must not be read as a MYSQL pointer.
  if (tipo != "MYSQL*" && tipo != "st_mysql*") return nullptr;
  return *static_cast<MYSQL* const*>(handle.constData());
}

// A value as the raw rows hold it: its length (kNulo for null), then its bytes.
void Acrescentar(LinhasBrutas& linhas, const char* bytes, std::uint32_t tamanho) {
  // The length goes in the machine's own byte order, and Converter reads it back with memcpy, so
  // its position needs no alignment.
  linhas.dados.append(reinterpret_cast<const char*>(&tamanho), sizeof tamanho);
  if (tamanho != kNulo) linhas.dados.append(bytes, tamanho);
}

// Bytes a value's buffer starts with; a longer value is fetched again whole.
constexpr unsigned long kBufferInicial = 64;

}  // namespace

// Holds one output slot per column for prepared reads: a 64-byte string buffer, with the full
// length and the null flag written into the parallel vectors. The binds point into the other
// vectors, so those must not be resized after construction.
struct LeituraContinua::Saidas {
  explicit Saidas(std::size_t colunas)
      : binds(colunas), buffers(colunas, std::string(kBufferInicial, '\0')), tamanhos(colunas), nulos(colunas) {
    for (std::size_t c = 0; c < colunas; ++c) {
      binds[c].buffer_type = MYSQL_TYPE_STRING;
      binds[c].buffer = buffers[c].data();
      binds[c].buffer_length = kBufferInicial;
      binds[c].length = &tamanhos[c];
      binds[c].is_null = &nulos[c];
    }
  }
  std::vector<MYSQL_BIND> binds;
  std::vector<std::string> buffers;
  std::vector<unsigned long> tamanhos;
  std::vector<my_bool> nulos;
};

void ColunasResultado::Converter(const LinhasBrutas& linhas, std::size_t& posicao,
                                 std::vector<QVariant>& valores) const {
  // posicao enters at the row's start in linhas.dados and leaves just past it, so one counter
  // steps through a batch row by row.
  valores.resize(tipos_.size());
  for (std::size_t c = 0; c < tipos_.size(); ++c) {
    std::uint32_t tamanho = 0;
    std::memcpy(&tamanho, linhas.dados.data() + posicao, sizeof tamanho);
    posicao += sizeof tamanho;
    if (tamanho == kNulo) {
      // A null becomes a null QVariant of the field's declared type, which may differ from tipos_:
      // Char, for example, where the values read are Int.
      valores[c] = QVariant(registro_.field(static_cast<int>(c)).metaType());
      continue;
    }
    valores[c] = Valor(tipos_[c], linhas.dados.data() + posicao, tamanho);
    posicao += tamanho;
  }
}

LeituraContinua::LeituraContinua(const QSqlDatabase& banco, const QString& sql, const QVariantList& valores) {
  mysql_ = Conexao(banco);
  // Without a client handle nothing is sent, and the error is a ConnectionError rather than a
  // StatementError.
  if (!mysql_) {
    erro_ = QSqlError(QStringLiteral("A conexão com o servidor MySQL/MariaDB não está aberta"), QString(),
                      QSqlError::ConnectionError);
    return;
  }
  const QByteArray texto = sql.toUtf8();
  // Any bound value sends the statement down the prepared path; the text path below serves only
  // statements without values.
  if (!valores.isEmpty()) {
    Preparar(texto, valores);
    return;
  }
  if (mysql_real_query(mysql_, texto.constData(), static_cast<unsigned long>(texto.size())) != 0) {
    Falha(QSqlError::StatementError);
    return;
  }
  // use_result leaves the rows on the server until they are fetched, so the connection stays busy
  // until they are all read or the result is freed.
  resultado_ = mysql_use_result(mysql_);
  if (!resultado_) {
    // A null result with no error is a statement that returns no rows, such as an update, and this
    // reader refuses it.
    if (mysql_errno(mysql_) != 0)
      Falha(QSqlError::StatementError);
    else
      erro_ = QSqlError(QStringLiteral("O comando não devolve linhas"), QString(), QSqlError::StatementError);
    return;
  }
  Adotar(mysql_fetch_fields(resultado_), mysql_num_fields(resultado_));
}

void LeituraContinua::Preparar(const QByteArray& texto, const QVariantList& valores) {
  comando_ = mysql_stmt_init(mysql_);
  if (!comando_) {
    Falha(QSqlError::StatementError);
    return;
  }
  if (mysql_stmt_prepare(comando_, texto.constData(), static_cast<unsigned long>(texto.size())) != 0) {
    FalhaDoComando();
    return;
  }
  // Integers go as integers, everything else as its text (UTF-8, the connection's).
  std::vector<MYSQL_BIND> entradas(static_cast<std::size_t>(valores.size()));
  // inteiros and textos hold the bytes the binds point to. They must still exist at
  // mysql_stmt_execute, so they live for this whole function, not inside the loop.
  std::vector<long long> inteiros(entradas.size());
  std::vector<QByteArray> textos(entradas.size());
  for (std::size_t i = 0; i < entradas.size(); ++i) {
    // Before the type is chosen, NumeroSql becomes an integer or a text, and a null QString
    // becomes the empty text.
    const QVariant valor = ValorParaServidor(valores[static_cast<qsizetype>(i)]);
    MYSQL_BIND& entrada = entradas[i];
    if (valor.isNull()) {
      entrada.buffer_type = MYSQL_TYPE_NULL;
    } else if (valor.metaType().id() == QMetaType::LongLong || valor.metaType().id() == QMetaType::Int) {
      inteiros[i] = valor.toLongLong();
      entrada.buffer_type = MYSQL_TYPE_LONGLONG;
      entrada.buffer = &inteiros[i];
    } else {
      textos[i] = valor.toString().toUtf8();
      entrada.buffer_type = MYSQL_TYPE_STRING;
      entrada.buffer = textos[i].data();
      entrada.buffer_length = static_cast<unsigned long>(textos[i].size());
    }
  }
  if (mysql_stmt_bind_param(comando_, entradas.data()) != 0 || mysql_stmt_execute(comando_) != 0) {
    FalhaDoComando();
    return;
  }
  MYSQL_RES* metadados = mysql_stmt_result_metadata(comando_);
  if (!metadados) {
    if (mysql_stmt_errno(comando_) != 0)
      FalhaDoComando();
    else
      erro_ = QSqlError(QStringLiteral("O comando não devolve linhas"), QString(), QSqlError::StatementError);
    return;
  }
  Adotar(mysql_fetch_fields(metadados), mysql_num_fields(metadados));
  mysql_free_result(metadados);
  // Not stored: each fetch takes the next row as the server sends it.
  saidas_ = std::make_unique<Saidas>(colunas_.tipos_.size());
  if (mysql_stmt_bind_result(comando_, saidas_->binds.data()) != 0) FalhaDoComando();
}

// Builds, for each column in result order, the QSqlField shown in the record and the value type
// Converter uses. Both lists grow together, so one index means the same column in each.
void LeituraContinua::Adotar(const MYSQL_FIELD* campos, unsigned colunas) {
  for (unsigned c = 0; c < colunas; ++c) {
    const MYSQL_FIELD& campo = campos[c];
    QSqlField field(QString::fromUtf8(campo.name, campo.name_length), TipoDoCampo(campo),
                    QString::fromUtf8(campo.table, campo.table_length));
    field.setRequiredStatus((campo.flags & NOT_NULL_FLAG) ? QSqlField::Required : QSqlField::Optional);
    field.setLength(static_cast<int>(campo.length));
    field.setPrecision(static_cast<int>(campo.decimals));
    field.setAutoValue(campo.flags & AUTO_INCREMENT_FLAG);
    colunas_.registro_.append(field);
    colunas_.tipos_.push_back(TipoDoValor(field.metaType()));
  }
}

LeituraContinua::~LeituraContinua() {
  if (resultado_) mysql_free_result(resultado_);
  // Closing reads what the server still sends of the statement's rows.
  if (comando_) mysql_stmt_close(comando_);
}

bool LeituraContinua::Ler(LinhasBrutas& linhas, int quantas) {
  // A reader that failed before any rows has neither a result nor output slots, so either path
  // returns false.
  if (comando_) return LerPreparado(linhas, quantas);
  if (!resultado_) return false;
  const std::size_t colunas = colunas_.tipos_.size();
  for (int i = 0; i < quantas; ++i) {
    const MYSQL_ROW linha = mysql_fetch_row(resultado_);
    // No row means either the end or a read error, told apart by mysql_errno. The result is freed
    // in both cases, so a later call returns false.
    if (!linha) {
      if (mysql_errno(mysql_) != 0) Falha(QSqlError::StatementError);
      mysql_free_result(resultado_);
      resultado_ = nullptr;
      return false;
    }
    const unsigned long* tamanhos = mysql_fetch_lengths(resultado_);
    for (std::size_t c = 0; c < colunas; ++c)
      Acrescentar(linhas, linha[c], linha[c] ? static_cast<std::uint32_t>(tamanhos[c]) : kNulo);
    ++linhas.quantas;
  }
  // true says only that the batch was filled; the end may show on the next call, which then
  // returns false with no rows.
  return true;
}

bool LeituraContinua::LerPreparado(LinhasBrutas& linhas, int quantas) {
  if (!saidas_ || Falhou()) return false;
  Saidas& saidas = *saidas_;
  for (int i = 0; i < quantas; ++i) {
    const int resultado = mysql_stmt_fetch(comando_);
    // 1 is the library's error return. A truncation result goes on to the loop below, where each
    // long column is handled.
    if (resultado == MYSQL_NO_DATA || resultado == 1) {
      if (resultado == 1) FalhaDoComando();
      saidas_.reset();
      mysql_stmt_free_result(comando_);
      return false;
    }
    for (std::size_t c = 0; c < saidas.binds.size(); ++c) {
      // The library reports a value's full length even when the value did not fit. A length above
      // buffer_length, such as 100 bytes for a 64-byte buffer, means the value was cut.
      if (saidas.nulos[c] || saidas.tamanhos[c] <= saidas.binds[c].buffer_length) {
        Acrescentar(linhas, saidas.buffers[c].data(),
                    saidas.nulos[c] ? kNulo : static_cast<std::uint32_t>(saidas.tamanhos[c]));
        continue;
      }
      // Longer than its buffer: the whole value, taken again.
      std::string inteiro(saidas.tamanhos[c], '\0');
      // Copies the column's bind and points the copy at a buffer sized to the value, so the stored
      // slot keeps its 64 bytes for the next row.
      MYSQL_BIND coluna = saidas.binds[c];
      coluna.buffer = inteiro.data();
      coluna.buffer_length = saidas.tamanhos[c];
      if (mysql_stmt_fetch_column(comando_, &coluna, static_cast<unsigned>(c), 0) != 0) {
        FalhaDoComando();
        saidas_.reset();
        return false;
      }
      Acrescentar(linhas, inteiro.data(), static_cast<std::uint32_t>(inteiro.size()));
    }
    ++linhas.quantas;
  }
  return true;
}

// The server's id for this connection, which a KILL QUERY sent over another connection names; 0
// when there is no MySQL handle.
unsigned long LeituraContinua::IdConexao(const QSqlDatabase& banco) {
  MYSQL* mysql = Conexao(banco);
  return mysql ? mysql_thread_id(mysql) : 0;
}

void LeituraContinua::FalhaDoComando() {
  const unsigned numero = mysql_stmt_errno(comando_);
  // An error that came while the rows were read is the connection's.
  if (numero == 0) {
    Falha(QSqlError::StatementError);
    return;
  }
  erro_ = QSqlError(QStringLiteral("QMYSQL: ") + QString::fromUtf8(mysql_stmt_error(comando_)),
                    QString::fromUtf8(mysql_stmt_error(comando_)), QSqlError::StatementError, QString::number(numero));
}

void LeituraContinua::Falha(QSqlError::ErrorType tipo) {
  const unsigned numero = mysql_errno(mysql_);
  erro_ = QSqlError(QStringLiteral("QMYSQL: ") + QString::fromUtf8(mysql_error(mysql_)),
                    QString::fromUtf8(mysql_error(mysql_)), tipo, QString::number(numero));
}

}  // namespace etiquetas
