/*
 * Tells from the client error number whether a connection was lost, reopens it, and moves it along
 * its server list when it has several. Per-connection state sits in function-local statics guarded
 * by one mutex: the server lists with the current index, the actions run after a reopening, the
 * names whose reopening failed, and per-server pause deadlines. Reabrir is the centre of it. It
 * copies the list, opens servers outside the lock, records the outcome, and then runs the
 * registered action. Callers use ConexaoPerdida, NaoEnviado and SoLeitura to decide whether to
 * reopen and re-send. The Mensagem functions build the Portuguese text shown to the user.
 */
#include "dados/Reconexao.h"

#include "dados/Query.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

namespace etiquetas {

Q_LOGGING_CATEGORY(RegistroConexao, "etiquetas.conexao")

namespace {

// Client library error numbers.
constexpr int kServidorSumiu = 2006;     // nothing was sent: the connection was known to be closed
constexpr int kConexaoCaiu = 2013;       // sent, and the answer never came
constexpr int kConexaoCaiuExt = 2055;    // the same, with the system's reason
constexpr int kSemConexao = 2002;        // opening: no server on the socket
constexpr int kSemServidor = 2003;       // opening: no server at the address
constexpr int kConexaoEncerrada = 1927;  // the server ended the connection (shutdown, KILL)
constexpr int kNoForaDoGrupo = 1047;     // a cluster node cut off from the others refuses all work

// A code that is not a number becomes 0, which matches none of the numbers below.
int Numero(const QSqlError& erro) {
  bool ok = false;
  const int numero = erro.nativeErrorCode().toInt(&ok);
  return ok ? numero : 0;
}

// This one lock guards Acoes, Perdidas, Listas and Falhas. It is not recursive, so no code may
// take it twice on the same thread.
QMutex& Trava() {
  static QMutex trava;
  return trava;
}

QHash<QString, std::function<void()>>& Acoes() {
  static QHash<QString, std::function<void()>> acoes;
  return acoes;
}

// Connections left closed by a reopening that failed.
QSet<QString>& Perdidas() {
  static QSet<QString> perdidas;
  return perdidas;
}

struct ListaServidores {
  QList<EnderecoServidor> servidores;
  int portaPadrao = 3306;
  // Index into servidores of the server the connection is on now.
  int atual = 0;
};

QHash<QString, ListaServidores>& Listas() {
  static QHash<QString, ListaServidores> listas;
  return listas;
}

// Servers that failed to open, or were not ready, and until when they are
// passed over while another one may answer.
QHash<QString, QDeadlineTimer>& Falhas() {
  static QHash<QString, QDeadlineTimer> falhas;
  return falhas;
}
constexpr int kPausaAposFalhaMs = 30000;

// A server is keyed as host and effective port, e.g. "db1|3307", so the same host on two ports
// gets two pause entries.
QString Chave(const EnderecoServidor& s, int portaPadrao) {
  return s.host + u'|' + QString::number(s.porta > 0 ? s.porta : portaPadrao);
}

bool EmPausa(const EnderecoServidor& s, int portaPadrao) {
  const QMutexLocker travado(&Trava());
  const auto falha = Falhas().constFind(Chave(s, portaPadrao));
  return falha != Falhas().cend() && !falha->hasExpired();
}

void Falhou(const EnderecoServidor& s, int portaPadrao, bool falhou) {
  const QMutexLocker travado(&Trava());
  if (falhou)
    Falhas().insert(Chave(s, portaPadrao), QDeadlineTimer(kPausaAposFalhaMs));
  else
    Falhas().remove(Chave(s, portaPadrao));
}

QString Servidor(const QString& host, int porta) {
  // A port of 3306 or none is left out of the name, so "db1" and "db1 (porta 3307)".
  return porta > 0 && porta != 3306 ? QStringLiteral("%1 (porta %2)").arg(host).arg(porta) : host;
}

QString Servidor(const QSqlDatabase& banco) { return Servidor(banco.hostName(), banco.port()); }

// Every server of the connection's list, or its own one.
QString Servidores(const QSqlDatabase& banco) {
  const QMutexLocker travado(&Trava());
  const ListaServidores lista = Listas().value(banco.connectionName());
  if (lista.servidores.size() <= 1) return QStringLiteral("no servidor ") + Servidor(banco);
  QStringList nomes;
  for (const EnderecoServidor& s : lista.servidores)
    nomes << Servidor(s.host, s.porta > 0 ? s.porta : lista.portaPadrao);
  // Example: three servers give "nos servidores a, b e c".
  const QString ultimo = nomes.takeLast();
  return QStringLiteral("nos servidores ") + nomes.join(QStringLiteral(", ")) + QStringLiteral(" e ") + ultimo;
}

}  // namespace

bool ConexaoPerdida(const QSqlError& erro) {
  switch (Numero(erro)) {
    case kServidorSumiu:
    case kConexaoCaiu:
    case kConexaoCaiuExt:
    case kSemConexao:
    case kSemServidor:
    case kConexaoEncerrada:
    // Both opening failures and server-side drops count as lost, so a reopening that cannot reach
    // any server also leads here.
    case kNoForaDoGrupo: return true;
    default: return false;
  }
}

bool NaoEnviado(const QSqlError& erro) {
  const int numero = Numero(erro);
  // Only the errors raised before anything reached the server; a drop after sending (kConexaoCaiu)
  // is left out, since the statement may have run.
  return numero == kServidorSumiu || numero == kSemConexao || numero == kSemServidor || numero == kNoForaDoGrupo;
}

bool SoLeitura(const QString& sql) {
  // The statement may start with whitespace and opening parentheses, e.g. " (SELECT ..." matches;
  // anything else, such as a WITH query, counts as a write.
  static const QRegularExpression leitura(QStringLiteral("^\\s*\\(*\\s*(select|show)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
  return leitura.match(sql).hasMatch();
}

bool NoPronto(QSqlDatabase& banco) {
  // A server that is no cluster node (wsrep_on off, or a build without it)
  // shows the same status variables with values that mean nothing.
  QSqlQuery cluster(banco);
  // A failed check counts as not ready, so the caller closes the connection and moves on.
  if (!cluster.exec(QStringLiteral("show global variables like 'wsrep_on'"))) return false;
  if (!cluster.next() || cluster.value(1).toString().compare(QLatin1String("ON"), Qt::CaseInsensitive) != 0)
    return true;
  QSqlQuery estado(banco);
  if (!estado.exec(QStringLiteral("show global status where Variable_name in ('wsrep_ready', 'wsrep_local_state')")))
    return false;
  while (estado.next()) {
    const QString nome = estado.value(0).toString().toLower(), valor = estado.value(1).toString();
    // Synced (4): a joining, donor or cut-off node refuses work or serves stale rows.
    if ((nome == QLatin1String("wsrep_ready") && valor.compare(QLatin1String("ON"), Qt::CaseInsensitive) != 0) ||
        (nome == QLatin1String("wsrep_local_state") && valor != QLatin1String("4")))
      return false;
  }
  // If the status query returns none of the two rows, the node is taken as ready.
  return true;
}

bool AbrirNoPronto(QSqlDatabase& banco) {
  if (!banco.open()) return false;
  if (NoPronto(banco)) return true;
  qCWarning(RegistroConexao).noquote()
      << QStringLiteral("%1 não está pronto no cluster; passando adiante").arg(Servidor(banco));
  // Closing here keeps the rule that a false return leaves the connection closed.
  banco.close();
  return false;
}

EnderecoServidor LerEndereco(const QString& linha) {
  static const QRegularExpression comPorta(QStringLiteral("^\\[?([^\\[\\]]*?)\\]?:([0-9]{1,5})$"));
  const QRegularExpressionMatch achado = comPorta.match(linha.trimmed());
  // A bare IPv6 address has colons of its own: only a bracketed one takes a port.
  if (achado.hasMatch() && (!achado.captured(1).contains(QLatin1Char(':')) || linha.trimmed().startsWith('['))) {
    const int porta = achado.captured(2).toInt();
    if (porta > 0 && porta < 65536) return {achado.captured(1), porta};
  }
  // A port out of range, or no port at all, keeps the whole line as the host with port 0.
  return {linha, 0};
}

void DefinirServidores(const QString& conexao, QList<EnderecoServidor> servidores, int portaPadrao, int atual) {
  const QMutexLocker travado(&Trava());
  // Replaces any earlier list of the connection.
  Listas().insert(conexao, {std::move(servidores), portaPadrao, atual});
}

void CopiarServidores(const QString& de, const QString& para) {
  const QMutexLocker travado(&Trava());
  // A snapshot: a later change of the current server on one connection does not reach the other.
  if (Listas().contains(de)) Listas().insert(para, Listas().value(de));
}

void ApontarPara(QSqlDatabase& banco, const EnderecoServidor& servidor, int portaPadrao) {
  banco.setHostName(servidor.host);
  banco.setPort(servidor.porta > 0 ? servidor.porta : portaPadrao);
}

QString ServidorAtual(const QString& conexao) {
  const QSqlDatabase banco = QSqlDatabase::database(conexao, false);
  const QMutexLocker travado(&Trava());
  const ListaServidores lista = Listas().value(conexao);
  const QString servidor = Servidor(banco);
  // Example: "db1, 2 de 3" when the connection is on the second of three servers.
  return lista.servidores.size() <= 1
             ? servidor
             : QStringLiteral("%1, %2 de %3").arg(servidor).arg(lista.atual + 1).arg(lista.servidores.size());
}

void Reabrir(QSqlDatabase banco) {
  const QString nome = banco.connectionName();
  // A thread's connection is opened here the first time: nothing was lost then.
  if (banco.isOpen())
    qCWarning(RegistroConexao).noquote()
        << QStringLiteral("conexão \"%1\" com %2 perdida; reabrindo").arg(nome, Servidor(banco));
  else if (Perdida(nome))
    qCInfo(RegistroConexao).noquote() << QStringLiteral("conexão \"%1\": nova tentativa de reabrir").arg(nome);
  // Closing first puts the driver in a known state before the host is changed and the connection
  // is opened again.
  banco.close();
  ListaServidores lista;
  {
    const QMutexLocker travado(&Trava());
    // A copy is taken so the slow opens below run without the lock and do not hold up other
    // threads.
    lista = Listas().value(nome);
  }
  bool aberta = false;
  int servidor = lista.atual;
  if (lista.servidores.size() <= 1) {
    // With one server or no list, the connection reopens on its current host and no pause is
    // recorded.
    aberta = AbrirNoPronto(banco);
  } else {
    // The server that dropped the connection is tried last: it has just
    // failed. One that failed a while ago is passed over while another
    // answers, then tried again.
    const int quantos = static_cast<int>(lista.servidores.size());
    // Marking the current server paused first puts it in the second pass. Example: with three
    // servers and atual 1, the first pass tries 2 and then 0, skipping 1 and any other paused
    // server; the second pass then tries the paused ones, ending with 1.
    Falhou(lista.servidores[lista.atual], lista.portaPadrao, true);
    QList<bool> emPausa;
    for (const EnderecoServidor& s : lista.servidores) emPausa << EmPausa(s, lista.portaPadrao);
    for (const bool pausados : {false, true}) {
      for (int passo = 1; passo <= quantos && !aberta; ++passo) {
        servidor = (lista.atual + passo) % quantos;
        const EnderecoServidor& s = lista.servidores[servidor];
        // Each server is in exactly one pass, so it is tried at most once per call.
        if (emPausa[servidor] != pausados) continue;
        ApontarPara(banco, s, lista.portaPadrao);
        aberta = AbrirNoPronto(banco);
        // Each attempt renews or clears that server's pause, so a server that answers again is
        // tried in the first pass next time.
        Falhou(s, lista.portaPadrao, !aberta);
      }
    }
  }
  if (!aberta) {
    qCWarning(RegistroConexao).noquote()
        << QStringLiteral("conexão \"%1\" não reaberta: %2").arg(nome, banco.lastError().text());
    {
      const QMutexLocker travado(&Trava());
      // Recording the name lets Perdida tell later callers that the closed connection needs a new
      // attempt and not a fresh open.
      Perdidas().insert(nome);
    }
    throw DbError(MensagemServidorAusente(banco));
  }
  if (servidor == lista.atual)
    qCInfo(RegistroConexao).noquote() << QStringLiteral("conexão \"%1\" aberta em %2").arg(nome, Servidor(banco));
  else
    qCWarning(RegistroConexao).noquote() << QStringLiteral("conexão \"%1\" passou para %2, servidor %3 de %4")
                                                .arg(nome, Servidor(banco))
                                                .arg(servidor + 1)
                                                .arg(lista.servidores.size());
  std::function<void()> acao;
  {
    const QMutexLocker travado(&Trava());
    // Only a change of server is written back, so a reopening on the same server leaves the stored
    // list as it is.
    if (servidor != lista.atual) Listas()[nome].atual = servidor;
    Perdidas().remove(nome);
    acao = Acoes().value(nome);
  }
  // The action runs after the lock is released, so it can call these functions, which take the
  // same lock, without deadlocking.
  if (acao) acao();
}

bool Perdida(const QString& conexao) {
  const QMutexLocker travado(&Trava());
  return Perdidas().contains(conexao);
}

void AoReabrir(const QString& conexao, std::function<void()> acao) {
  const QMutexLocker travado(&Trava());
  if (acao) {
    Acoes().insert(conexao, std::move(acao));
  } else {
    Acoes().remove(conexao);
    // An empty action drops every piece of state kept for the name, including its server list, and
    // not only the action.
    Perdidas().remove(conexao);
    Listas().remove(conexao);
  }
}

QString MensagemServidorAusente(const QSqlDatabase& banco) {
  return QStringLiteral(
             "A conexão com o banco de dados %1 foi perdida e não pôde ser refeita.\r"
             "Verifique se o servidor está ligado e se este computador o alcança pela rede, e tente "
             "de novo. Se continuar assim, procure o responsável pelo sistema.")
      .arg(Servidores(banco));
}

QString MensagemDoServidor(const QSqlDatabase& banco, const QSqlError& erro) {
  const QString servidor = Servidor(banco);
  // Each error number matched here gets fixed wording; any other number passes on the server's own
  // text.
  switch (Numero(erro)) {
    case kNoForaDoGrupo:
      return QStringLiteral(
                 "O servidor %1 está separado dos outros servidores do grupo e não atende agora. Tente "
                 "de novo em instantes; se continuar assim, procure o responsável pelo sistema.")
          .arg(servidor);
    case 1205:
      return QStringLiteral("O servidor %1 esperou demais por um registro em uso por outra estação. Tente de novo.")
          .arg(servidor);
    case 1213:
      return QStringLiteral("O servidor %1 desfez a operação por conflito com outra estação. Tente de novo.")
          .arg(servidor);
    case 1040:
      return QStringLiteral("O servidor %1 está atendendo conexões demais. Tente de novo em instantes.").arg(servidor);
    case 1053: return QStringLiteral("O servidor %1 está sendo desligado. Tente de novo em instantes.").arg(servidor);
    case 1044:
    case 1142:
    case 1143:
      return QStringLiteral("O servidor %1 não permite este comando ao usuário do programa: %2")
          .arg(servidor, DbErrorText(erro));
    default: return QStringLiteral("O servidor %1 recusou o comando: %2").arg(servidor, DbErrorText(erro));
  }
}

QString MensagemGravacaoIncerta(const QSqlDatabase& banco) {
  return QStringLiteral(
             "A conexão com o servidor %1 caiu enquanto a alteração era gravada e já foi refeita.\r"
             "Confira na lista se a alteração foi gravada antes de repeti-la.")
      .arg(Servidor(banco));
}

}  // namespace etiquetas
