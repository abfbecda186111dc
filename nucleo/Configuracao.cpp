/*
 * Reads and writes the program's settings. CaminhosPrograma picks the configuration file and the
 * INI, falling back to installed defaults until the user has their own INI. LerServidores reads
 * the server lines. Each Ler reads one INI section through LerTexto and LerInteiro, keeping the
 * struct's default whenever a value is missing or does not read. ConfiguracaoImpressora is the
 * only part written back.
 */
#include "nucleo/Configuracao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace etiquetas {

namespace {

// A hand-written value with commas reads as a list in Qt's INI format; the
// program means the text as written.
QString LerTexto(const QSettings& ini, const QString& chave, const QString& padrao) {
  const QVariant valor = ini.value(chave);
  if (!valor.isValid()) return padrao;
  // For example, Senha=a,b reads as the list {a, b} and comes back as "a,b".
  if (valor.typeId() == QMetaType::QStringList) return valor.toStringList().join(QLatin1Char(','));
  return valor.toString();
}

int LerInteiro(const QSettings& ini, const QString& chave, int padrao) {
  bool ok = false;
  // A missing key gives an empty text, and empty text or a non-number such as "50.5" fails toInt,
  // so the default is returned.
  const int valor = LerTexto(ini, chave, QString()).trimmed().toInt(&ok);
  return ok ? valor : padrao;
}

}  // namespace

QString CaminhosPrograma::IniLido() const { return QFile::exists(ini) || iniPadrao.isEmpty() ? ini : iniPadrao; }

bool CaminhosPrograma::CriarIniDoUsuario() const {
  // Returning true when nothing needs copying lets callers treat "already exists" and "no
  // defaults" the same as success.
  if (QFile::exists(ini) || iniPadrao.isEmpty() || !QFile::exists(iniPadrao)) return true;
  // The copy would keep the defaults' mode, read-only perhaps.
  return QDir().mkpath(QFileInfo(ini).absolutePath()) && QFile::copy(iniPadrao, ini) &&
         QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

CaminhosPrograma CaminhosPrograma::Padrao() {
  CaminhosPrograma caminhos;
  const QFileInfo executavel(QCoreApplication::applicationFilePath());
  const QString iniAoLado = executavel.absoluteDir().filePath(executavel.completeBaseName() + QStringLiteral(".ini"));
#ifdef Q_OS_WIN
  caminhos.configuracao = QStringLiteral("c:\\bkp\\sys.txt");
  caminhos.ini = iniAoLado;
#else
  const QString usuario =
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/etiquetas/");
  const QString sistema = QStringLiteral(ETQ_PASTA_CONFIGURACAO_SISTEMA "/");
  caminhos.configuracao = usuario + QStringLiteral("sys.txt");
  // The system file is used only while the user has no sys.txt of their own.
  if (!QFile::exists(caminhos.configuracao) && QFile::exists(sistema + QStringLiteral("sys.txt")))
    caminhos.configuracao = sistema + QStringLiteral("sys.txt");
  // An INI beside the executable wins and leaves iniPadrao empty, so IniLido and CriarIniDoUsuario
  // use it directly.
  if (QFile::exists(iniAoLado)) {
    caminhos.ini = iniAoLado;
  } else {
    caminhos.ini = usuario + QStringLiteral("etiquetas.ini");
    caminhos.iniPadrao = sistema + QStringLiteral("etiquetas.ini");
  }
#endif
  return caminhos;
}

std::optional<QStringList> LerServidores(const QString& caminhoConfiguracao) {
  QFile arquivo(caminhoConfiguracao);
  if (!arquivo.exists()) return std::nullopt;
  // An unreadable file gives one empty server line instead of nothing, so the caller still sees
  // the file as present.
  if (!arquivo.open(QIODevice::ReadOnly)) return QStringList{QString()};
  QStringList servidores;
  // The loop runs at least once, so an empty file yields one empty first line. For "srv1\r\n  srv2
  // \n\n" the result is ["srv1", "srv2"]: the first line loses its line end, the second is
  // trimmed, and the blank third is dropped.
  for (bool primeira = true; primeira || !arquivo.atEnd(); primeira = false) {
    QByteArray linha = arquivo.readLine();
    if (linha.endsWith('\n')) linha.chop(1);
    if (linha.endsWith('\r')) linha.chop(1);
    const QString texto = QString::fromUtf8(linha);
    if (primeira)
      servidores << texto;
    else if (!texto.trimmed().isEmpty())
      servidores << texto.trimmed();
  }
  return servidores;
}

ConfiguracaoConexao ConfiguracaoConexao::Ler(const QString& ini) {
  const QSettings arquivo(ini, QSettings::IniFormat);
  ConfiguracaoConexao c;
  c.usuario = LerTexto(arquivo, QStringLiteral("Conexao/Usuario"), c.usuario);
  c.banco = LerTexto(arquivo, QStringLiteral("Conexao/Banco"), c.banco);
  c.porta = LerInteiro(arquivo, QStringLiteral("Conexao/Porta"), c.porta);
  c.senha = LerTexto(arquivo, QStringLiteral("Conexao/Senha"), c.senha);
  c.senhaAlternativa = LerTexto(arquivo, QStringLiteral("Conexao/SenhaAlternativa"), c.senhaAlternativa);
  // The key replaces the default only when, after trimming, it is made of digits. For example, "
  // 12a" keeps the default.
  const QString chave = LerTexto(arquivo, QStringLiteral("Conexao/ChaveAES"), c.chaveAes).trimmed();
  static const QRegularExpression digitos(QStringLiteral("^[0-9]+$"));
  if (digitos.match(chave).hasMatch()) c.chaveAes = chave;
  return c;
}

ConfiguracaoImpressora ConfiguracaoImpressora::Ler(const QString& ini) {
  const QSettings arquivo(ini, QSettings::IniFormat);
  ConfiguracaoImpressora c;
  c.temperatura = LerInteiro(arquivo, QStringLiteral("Alinhamento/Temperatura"), c.temperatura);
  c.modelo = LerInteiro(arquivo, QStringLiteral("Alinhamento/Modelo"), c.modelo);
  c.porta = LerInteiro(arquivo, QStringLiteral("Alinhamento/Porta"), c.porta);
  // nomePorta is left empty, not set to an empty text, when the key is absent, which tells old
  // files apart from a saved empty name.
  if (arquivo.contains(QStringLiteral("Alinhamento/NomePorta")))
    c.nomePorta = LerTexto(arquivo, QStringLiteral("Alinhamento/NomePorta"), QString());
  c.avanco = LerTexto(arquivo, QStringLiteral("Alinhamento/Avanco"), c.avanco);
  for (std::size_t i = 0; i < c.estoques.size(); ++i) {
    EstoqueEtiqueta& e = c.estoques[i];
    const QString n = QString::number(i);
    // A stock the printer cannot have is the layout's own.
    const EstoqueEtiqueta lido{double(LerInteiro(arquivo, QStringLiteral("Etiqueta/Largura") + n, int(e.largura))),
                               double(LerInteiro(arquivo, QStringLiteral("Etiqueta/Altura") + n, int(e.altura))),
                               LerInteiro(arquivo, QStringLiteral("Etiqueta/Colunas") + n, e.colunas)};
    // The stock is replaced only when width, height and columns are all in range together. One bad
    // value keeps all three defaults of that layout.
    if (lido.largura >= kMinimoEstoqueMm && lido.largura <= kMaximoEstoqueMm && lido.altura >= kMinimoEstoqueMm &&
        lido.altura <= kMaximoEstoqueMm && lido.colunas >= 1 && lido.colunas <= kMaximoColunas)
      e = lido;
  }
  return c;
}

bool ConfiguracaoImpressora::Gravar(const QString& ini) const {
  QSettings arquivo(ini, QSettings::IniFormat);
  arquivo.beginGroup(QStringLiteral("Alinhamento"));
  arquivo.setValue(QStringLiteral("Temperatura"), QString::number(temperatura));
  arquivo.setValue(QStringLiteral("Modelo"), QString::number(modelo));
  arquivo.setValue(QStringLiteral("Porta"), QString::number(porta));
  // An absent name is saved as an empty text, so after a round trip the key exists and reads back
  // as an empty name.
  arquivo.setValue(QStringLiteral("NomePorta"), nomePorta.value_or(QString()));
  arquivo.setValue(QStringLiteral("Avanco"), avanco);
  arquivo.endGroup();
  arquivo.beginGroup(QStringLiteral("Etiqueta"));
  for (std::size_t i = 0; i < estoques.size(); ++i) {
    const QString n = QString::number(i);
    // Width and height are stored as whole millimetres, so a fractional size is truncated on save.
    arquivo.setValue(QStringLiteral("Largura") + n, QString::number(int(estoques[i].largura)));
    arquivo.setValue(QStringLiteral("Altura") + n, QString::number(int(estoques[i].altura)));
    arquivo.setValue(QStringLiteral("Colunas") + n, QString::number(estoques[i].colunas));
  }
  arquivo.endGroup();
  // sync() forces the write now, so status() reports this save's outcome.
  arquivo.sync();
  return arquivo.status() == QSettings::NoError;
}

ConfiguracaoPrograma ConfiguracaoPrograma::Ler(const QString& ini) {
  const QSettings arquivo(ini, QSettings::IniFormat);
  ConfiguracaoPrograma c;
  const QString idioma = LerTexto(arquivo, QStringLiteral("Programa/Idioma"), c.idioma).trimmed();
  // An unknown name makes QLocale fall back to the C locale, so such a value, like "C" itself,
  // keeps pt_BR.
  if (!idioma.isEmpty() && QLocale(idioma).name() != QLocale::c().name()) c.idioma = idioma;
  // Any whole number other than 0 turns scanning insertion on; text that is not a number keeps the
  // default.
  c.inserirAoLer = LerInteiro(arquivo, QStringLiteral("Leitor/InserirAoLer"), c.inserirAoLer ? 1 : 0) != 0;
  const int intervalo = LerInteiro(arquivo, QStringLiteral("Leitor/IntervaloMs"), c.intervaloLeitorMs);
  // Zero or a negative interval keeps the 50 ms default.
  if (intervalo > 0) c.intervaloLeitorMs = intervalo;
  return c;
}

}  // namespace etiquetas
