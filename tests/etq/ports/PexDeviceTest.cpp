// The port component against real peers: files, a TCP listener, a
// pseudo-terminal, a private CUPS server and the hooks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <string_view>
#include <system_error>
#include <vector>

#include <asio.hpp>
#include <thread>

#include "etq/PexDevice.h"
#include "tests/etq/ports/PortPeers.h"

namespace etq {
namespace {

namespace fs = std::filesystem;
using test::CupsServer;
using test::OuvinteMudo;
using test::TcpListener;

// Bytes a label job may carry: control characters, NUL and Windows-1252 letters.
const AnsiString kBytes = std::string("\x02L\r\nD11\r\n\x00\xC7\xC3O\r\nE\r\n", 17);

// The expected error message of an operation on `porta`.
std::string ErroAo(const std::string& porta, void (*acao)(TPexDevice&)) {
  // A fresh device per call, so every case starts inactive with default settings. When the action
  // does not throw, the marker text is returned, so an EXPECT_EQ against the expected message
  // fails and prints something readable instead of passing.
  TPexDevice d;
  d.Porta(porta);
  try {
    // Only EPexETQ is caught. Any other exception leaves this helper and fails the calling test as
    // an unexpected throw.
    acao(d);
  } catch (const EPexETQ& e) {
    return e.what();
  }
  return "(nenhum erro)";
}

// A plain function rather than a lambda, so that it converts to the function pointer ErroAo takes
// and also to the std::function FalhaAo takes.
void Ativar(TPexDevice& d) { d.Ativar(); }

std::string Ler(const fs::path& p) {
  // Binary mode and a streambuf iterator read the file byte for byte. The NUL and the Windows-1252
  // bytes in kBytes therefore compare exactly, and a file that cannot be opened reads as empty.
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// One cupsd for the whole test binary, with two raw queues on two listeners.
struct Cups {
  // Members are built in declaration order: the server first, then the two listeners whose ports
  // the constructor body registers as raw queues. They are destroyed in reverse, so the queues go
  // away before the listeners they point at.
  CupsServer servidor;
  TcpListener etiquetadora;
  TcpListener outra;
  Cups() {
    servidor.AddRawQueue("Etiquetadora", etiquetadora.Port());
    servidor.AddRawQueue("Outra", outra.Port());
  }
};

// A function-local static is created on the first call only. Tests that never touch CUPS therefore
// start no server, while later tests share the queues, and any default or queues they add, until
// the binary exits.
Cups& ServidorCups() {
  static Cups cups;
  return cups;
}

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array, not a string
    // literal. A failed ASSERT here stops the test before its body runs.
    char pattern[] = "/tmp/etq-ports-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  // remove_all deletes the whole tree, including the symbolic links the tests create, without
  // following them to their targets.
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// --- classification -------------------------------------------------------

TEST(Classificacao, TipoENomeGuardado) {
  ServidorCups();  // "Etiquetadora" is an installed printer
  using enum TPexDeviceType;
  // Each row is the name given to Porta, the name Porta() then returns, and the type it must
  // classify as. COM and LPT names come back in capitals, even "com1.txt", which is a file. Every
  // other name is kept exactly as typed.
  const struct {
    const char* nome;
    const char* guardado;
    TPexDeviceType tipo;
  } casos[] = {
      {"*", "*", dtRawPrinter},
      {"tcp:192.168.0.9", "tcp:192.168.0.9", dtTCP},
      {"TCP:impressora.txt", "TCP:impressora.txt", dtTCP},
      {"raw:Zebra", "raw:Zebra", dtRawPrinter},
      {"RAW:etiqueta.txt", "RAW:etiqueta.txt", dtRawPrinter},
      {"etiqueta.TxT", "etiqueta.TxT", dtFile},
      {"file:saida.prn", "file:saida.prn", dtFile},
      {"com1.txt", "COM1.TXT", dtFile},
      {"lpt1", "LPT1", dtParallel},
      {"Com2", "COM2", dtSerial},
      {"\\\\.\\COM10", "\\\\.\\COM10", dtSerial},
      {"/dev/ttyUSB0", "/dev/ttyUSB0", dtSerial},
      {"/dev/pts/7", "/dev/pts/7", dtSerial},
      {"USB", "USB", dtHook},
      {"usb001", "usb001", dtHook},
      {"DLL", "DLL", dtHook},
      {"D", "D", dtHook},
      {"sb", "sb", dtHook},
      {"B|D", "B|D", dtHook},
      {"Etiquetadora", "Etiquetadora", dtRawPrinter},
      {"etiquetadora", "etiquetadora", dtRawPrinter},
      {"\\\\servidor\\Zebra", "\\\\servidor\\Zebra", dtFile},
      {"/var/tmp/etiqueta.prn", "/var/tmp/etiqueta.prn", dtFile},
      {"Zebra", "Zebra", dtNenhum},
      {"", "", dtNenhum},
  };
  for (const auto& caso : casos) {
    // SCOPED_TRACE tags any failure inside this iteration with the name under test, so one broken
    // row is identifiable among the rest.
    SCOPED_TRACE(caso.nome);
    TPexDevice d;
    d.Porta(caso.nome);
    EXPECT_EQ(d.Porta(), caso.guardado);
    EXPECT_EQ(d.DeviceType(), caso.tipo);
  }
}

// The message of a send that stopped.
const char* const kEnvioParado =
    "Tempo esgotado enviando para a porta .+: a impressora não recebeu dados por 300 ms\\.";

TEST(Classificacao, CaminhosSaoArquivosSemPerguntarAoServidor) {
  OuvinteMudo servidor;
  // CUPS is pointed at a listener that never answers. If classifying any of these names asked the
  // server, the 60000 ms time-out below would stall the test far beyond its normal run.
  cupsSetServer(("127.0.0.1:" + std::to_string(servidor.Porta())).c_str());
  for (const char* nome : {"/var/tmp/etiqueta.prn", "saida/etiqueta", "\\\\servidor\\Zebra", "file:x"}) {
    TPexDevice d;
    d.TimeOutMs = 60000;  // would the server be asked, the test would wait for it
    d.Porta(nome);
    EXPECT_EQ(d.DeviceType(), TPexDeviceType::dtFile) << nome;
  }
  // Passing nullptr returns libcups to its default server, so later tests are not left talking to
  // the silent listener.
  cupsSetServer(nullptr);
}

// --- messages ---------------------------------------------------------------

TEST(Mensagens, PortaSemDestinoNaoEstaDefinida) {
  EXPECT_EQ(ErroAo("", Ativar), "Porta não definida");
  // "Zebra" has no recognised prefix and is not an installed queue. It classifies as dtNenhum and
  // fails with the same message as an empty name.
  EXPECT_EQ(ErroAo("Zebra", Ativar), "Porta não definida");
}

TEST(Mensagens, EnviarSemPortaOuFechadoFalha) {
  // With an empty name the missing port is reported before the inactive state. "USB" is a valid
  // name that was never activated, so it gets the second message.
  EXPECT_EQ(ErroAo("", [](TPexDevice& d) { d.EnviaString("x"); }), "Porta não definida");
  EXPECT_EQ(ErroAo("USB", [](TPexDevice& d) { d.EnviaString("x"); }), "Porta USB não está ativa");
}

TEST(Mensagens, MudarPortaAtivaFalhaMesmoNomeNao) {
  TPexDevice d;
  d.Porta("usb");
  d.Ativar();
  // Naming the same port again while it is active is accepted. Only a different name is refused.
  EXPECT_NO_THROW(d.Porta("usb"));
  try {
    d.Porta("LPT1");
    FAIL() << "mudou a porta ativa";
  } catch (const EPexETQ& e) {
    EXPECT_STREQ(e.what(), "Não é possível mudar a Porta com o Dispositivo Ativo");
  }
  // The refused change leaves the earlier name in place, still lower-case because hook names are
  // stored as typed. After Desativar, "lpt1" is accepted and stored as "LPT1".
  EXPECT_EQ(d.Porta(), "usb");
  d.Desativar();
  d.Porta("lpt1");
  EXPECT_EQ(d.Porta(), "LPT1");
}

TEST(Mensagens, ResumoDaSerial) {
  // A default-constructed device reports 9600 baud, 8 data bits, no parity, 1 stop bit and a 3000
  // ms time-out. The serial test below checks the terminal for the same settings.
  EXPECT_EQ(TPexDevice().DeviceToString(), "Baud:9600 Data:8 Parity:N Stop:1 TimeOut:3000");
}

// --- files and parallel ports ---------------------------------------------

TEST_F(TempDir, ArquivoCriadoAnexadoEReescritoNaProximaAbertura) {
  const fs::path arq = dir_ / "etiqueta.prn";
  std::ofstream(arq) << "conteudo antigo";
  TPexDevice d;
  d.Porta("FILE:" + arq.string());
  d.Ativar();
  // Ativar already truncated the old content, before anything was sent.
  EXPECT_EQ(Ler(arq), "");
  d.EnviaString(kBytes);
  d.EnviaString("fim");
  // Each send reaches the file at once, so the content is checked before Desativar, and the two
  // sends are appended in order.
  EXPECT_EQ(Ler(arq), kBytes + "fim");
  d.Desativar();

  // A second activation truncates again, so only "nova" remains afterwards.
  d.Ativar();
  d.EnviaString("nova");
  d.Desativar();
  EXPECT_EQ(Ler(arq), "nova");
}

// A path ending in .txt needs no FILE: prefix and is written as the file itself.
TEST_F(TempDir, NomeTerminadoEmTxtEOProprioArquivo) {
  const fs::path arq = dir_ / "saida.txt";
  TPexDevice d;
  d.Porta(arq.string());
  d.Ativar();
  d.EnviaString(kBytes);
  d.Desativar();
  EXPECT_EQ(Ler(arq), kBytes);
}

TEST_F(TempDir, ErroDoSistemaAoAbrir) {
  const fs::path semPasta = dir_ / "nao-existe" / "x.prn";
  // The message is the errno name, the system text and the path in parentheses. For example, a
  // missing folder gives "ENOENT: <strerror text> (<path>)".
  EXPECT_EQ(ErroAo("FILE:" + semPasta.string(), Ativar),
            std::string("ENOENT: ") + std::strerror(ENOENT) + " (" + semPasta.string() + ")");
  EXPECT_EQ(ErroAo("FILE:" + dir_.string(), Ativar),
            std::string("EISDIR: ") + std::strerror(EISDIR) + " (" + dir_.string() + ")");
  // A directory given as a file fails with EISDIR, and the directory is left in place.
  EXPECT_TRUE(fs::is_directory(dir_));
  // A parallel port is never created as a file when the device is missing.
  EXPECT_EQ(ErroAo("LPT9", Ativar), std::string("ENOENT: ") + std::strerror(ENOENT) + " (/dev/lp8)");
  EXPECT_FALSE(fs::exists("/dev/lp8"));
}

TEST_F(TempDir, SoArquivoComumEApagadoAoAbrir) {
  const fs::path alvo = dir_ / "alvo.prn";
  const fs::path atalho = dir_ / "atalho.prn";
  const fs::path paraDispositivo = dir_ / "nulo.prn";
  std::ofstream(alvo) << "guardado";
  fs::create_symlink(alvo, atalho);
  fs::create_symlink("/dev/null", paraDispositivo);

  TPexDevice d;
  d.Porta("FILE:" + atalho.string());
  d.Ativar();
  d.EnviaString("x");
  d.Desativar();
  // The old target keeps its content, because the link itself was replaced by a new regular file
  // holding the sent bytes.
  EXPECT_EQ(Ler(alvo), "guardado");  // only the link was replaced
  EXPECT_FALSE(fs::is_symlink(atalho));
  EXPECT_EQ(Ler(atalho), "x");

  d.Porta("FILE:" + paraDispositivo.string());
  d.Ativar();
  d.EnviaString("x");
  d.Desativar();
  // A link that points at a character device is kept as a link, and /dev/null is still a character
  // device afterwards.
  EXPECT_TRUE(fs::is_symlink(paraDispositivo));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  // A link to nothing is replaced too, never followed to create its target.
  const fs::path semAlvo = dir_ / "sem-alvo.prn";
  const fs::path alvoNovo = dir_ / "criado-pelo-link.prn";
  fs::create_symlink(alvoNovo, semAlvo);
  d.Porta("FILE:" + semAlvo.string());
  d.Ativar();
  d.EnviaString("x");
  d.Desativar();
  // The target of a dangling link is not created. The link itself becomes a regular file with the
  // sent bytes.
  EXPECT_FALSE(fs::exists(alvoNovo));
  EXPECT_FALSE(fs::is_symlink(semAlvo));
  EXPECT_EQ(Ler(semAlvo), "x");
}

// --- TCP ----------------------------------------------------------------------

TEST(Tcp, EnviosDeUmaAtivacaoChegamInteiros) {
  TcpListener ouvinte;
  TPexDevice d;
  d.Porta("TCP:127.0.0.1:" + std::to_string(ouvinte.Port()));
  d.Ativar();
  // 200000 bytes is far more than one small write. Both sends of one activation must arrive over a
  // single connection, in order.
  const AnsiString grande(200000, '\xAA');
  d.EnviaString(kBytes);
  d.EnviaString(grande);
  d.Desativar();
  EXPECT_EQ(ouvinte.NextConnection(), kBytes + grande);
}

TEST(Tcp, PortaTemNoMaximoCincoCaracteres) {
  TcpListener ouvinte;
  // The port needs five digits so that the appended "7" is a sixth one. For example, with port
  // 40321 the name reads "403217", and the test shows that only "40321" is used to connect.
  ASSERT_GE(ouvinte.Port(), 10000);
  TPexDevice d;
  d.Porta("TCP:127.0.0.1:" + std::to_string(ouvinte.Port()) + "7");
  d.Ativar();
  d.EnviaString(kBytes);
  d.Desativar();
  EXPECT_EQ(ouvinte.NextConnection(), kBytes);
}

TEST(Tcp, SemPortaUsa9100) {
  // A listener on 9100 itself, so only the default port can reach it.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // This binds loopback port 9100 itself. SO_REUSEADDR lets the bind succeed despite connections
  // still waiting to close, and the test is skipped if another program holds the port.
  addr.sin_port = htons(9100);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int sim = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 1) != 0) {
    ::close(fd);
    GTEST_SKIP() << "porta 9100 em uso";
  }
  TPexDevice d;
  // There is no port after the address, so Ativar must connect to 9100 to succeed.
  d.Porta("TCP:127.0.0.1");
  EXPECT_NO_THROW(d.Ativar());
  d.Desativar();
  ::close(fd);
}

TEST(Tcp, PortaRecusadaFalhaEmPortugues) {
  unsigned short livre;
  {
    // This listener closes at the end of the block, leaving a port that is very likely unused, so
    // a connection to it is refused.
    TcpListener temporario;
    livre = temporario.Port();
  }
  const std::string porta = "TCP:127.0.0.1:" + std::to_string(livre);
  EXPECT_EQ(ErroAo(porta, Ativar),
            "Porta " + porta + ": a impressora recusou a conexão (nada atende nesse endereço e porta).");
}

TEST(Tcp, ConexaoSemRespostaTerminaNoTempoLimite) {
  // A listener that never accepts, with its queue already full, drops new
  // connection requests, as a printer that is switched off would.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), len), 0);
  // With a backlog of 0 and accept never called, the three non-blocking connects below fill the
  // queue. The 100 ms pause lets their handshakes settle before the device tries to connect.
  ASSERT_EQ(::listen(fd, 0), 0);
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  int enchendo[3];
  for (int& c : enchendo) {
    c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(c, reinterpret_cast<sockaddr*>(&addr), len);
  }
  ::usleep(100000);

  TPexDevice d;
  d.TimeOutMs = 300;
  d.Porta("TCP:127.0.0.1:" + std::to_string(ntohs(addr.sin_port)));
  const auto inicio = std::chrono::steady_clock::now();
  try {
    d.Ativar();
    ADD_FAILURE() << "conectou";
  } catch (const EPexETQ& e) {
    EXPECT_EQ(e.what(),
              "Porta TCP:127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + ": a impressora não respondeu a tempo.");
  }
  // This generous bound only shows that the 300 ms limit ended the wait. The check that follows
  // shows that the failed attempt leaves the device inactive.
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));
  EXPECT_FALSE(d.Ativo());
  for (int c : enchendo) ::close(c);
  ::close(fd);
}

TEST(Tcp, EnvioSemProgressoFalhaNoTempoLimite) {
  OuvinteMudo impressora;
  TPexDevice d;
  d.TimeOutMs = 300;
  d.Porta("TCP:127.0.0.1:" + std::to_string(impressora.Porta()));
  d.Ativar();
  try {
    // 16 << 20 is 16,777,216 bytes, far beyond what the socket buffers hold for a peer that does
    // not read. The writes stop making progress and the 300 ms limit ends the send.
    d.EnviaString(AnsiString(16 << 20, 'x'));
    ADD_FAILURE() << "a impressora parada recebeu tudo";
  } catch (const EPexETQ& e) {
    EXPECT_TRUE(std::regex_match(e.what(), std::regex(kEnvioParado))) << e.what();
    // The message must name the port, checked here by its TCP prefix.
    EXPECT_NE(std::string(e.what()).find("TCP:127.0.0.1:"), std::string::npos) << e.what();
  }
  d.Desativar();
}

// The bytes sit in the system's buffers, not in the printer: the send is not
// done until the printer has taken them, and a printer that does not fails
// it with how many bytes it took.
TEST(Tcp, EnvioSoTerminaQuandoAImpressoraRecebeuTudo) {
  OuvinteMudo impressora;
  TPexDevice d;
  d.TimeOutMs = 300;
  d.Porta("TCP:127.0.0.1:" + std::to_string(impressora.Porta()));
  d.Ativar();
  // Here the write itself completes. The failure can only come from the device waiting for the
  // printer to take the bytes, and BytesEntregues must equal what the listener actually read.
  const AnsiString bytes(200000, 'x');  // fits the system's buffers
  try {
    d.EnviaString(bytes);
    ADD_FAILURE() << "a impressora parada recebeu tudo";
  } catch (const EPexETQ& e) {
    EXPECT_TRUE(std::regex_match(e.what(), std::regex(kEnvioParado))) << e.what();
    EXPECT_EQ(e.Falha(), TPexETQFalha::flTempoEsgotado);
    ASSERT_TRUE(e.BytesEntregues());
    EXPECT_LT(*e.BytesEntregues(), bytes.size());
    EXPECT_EQ(*e.BytesEntregues(), impressora.Recebido().size());
  }
  d.Desativar();
}

// A printer that reads slowly keeps the send going, however long it takes.
TEST(Tcp, ImpressoraLentaRecebeTudo) {
  asio::io_context io;
  asio::ip::tcp::acceptor ouvinte(io, {asio::ip::address_v4::loopback(), 0});
  std::string recebido;
  std::thread impressora([&] {
    auto socket = ouvinte.accept();
    const int pouco = 4096;
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVBUF, &pouco, sizeof pouco);
    char buffer[16384];
    // The loop ends on the first error. This includes end of stream when Desativar closes the
    // connection, and the last read appends zero bytes.
    for (std::error_code ec; !ec;) {
      const std::size_t n = socket.read_some(asio::buffer(buffer), ec);
      recebido.append(buffer, n);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  const AnsiString bytes(40000, 'y');
  {
    TPexDevice d;
    d.TimeOutMs = 300;  // the whole send takes longer, each step much less
    d.Porta("TCP:127.0.0.1:" + std::to_string(ouvinte.local_endpoint().port()));
    d.Ativar();
    d.EnviaString(bytes);
    d.Desativar();
  }
  // The join comes after the device's block, so the connection is closed and the reading thread
  // has stopped before recebido is compared.
  impressora.join();
  EXPECT_EQ(recebido, bytes);
}

// Cancelar: a send that waits on a stalled printer stops at once, and what
// the printer had not taken never goes out.
TEST(Tcp, InterromperParaOEnvioNaHora) {
  OuvinteMudo impressora;
  TPexDevice d;
  // A 60-second limit means only Interromper, called from the other thread after 300 ms, can end
  // the send within the bound below.
  d.TimeOutMs = 60000;
  const std::string porta = "TCP:127.0.0.1:" + std::to_string(impressora.Porta());
  d.Porta(porta);
  d.Ativar();
  std::thread cancelar([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    d.Interromper();
  });
  const auto inicio = std::chrono::steady_clock::now();
  try {
    d.EnviaString(AnsiString(200000, 'x'));
    ADD_FAILURE() << "a impressora parada recebeu tudo";
  } catch (const EPexETQ& e) {
    EXPECT_EQ(e.what(), "Envio para a porta " + porta + " cancelado.");
    ASSERT_TRUE(e.BytesEntregues());
    EXPECT_EQ(*e.BytesEntregues(), impressora.Recebido().size());
  }
  // Not a measure of speed: without it the send would wait a minute.
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(10));
  cancelar.join();
  d.Desativar();
  // The rest was dropped with the connection.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // After Desativar, the bytes still queued must not reach the listener. The 100 ms pause gives
  // anything in flight time to arrive before the check.
  EXPECT_EQ(impressora.Recebido(), "");
}

// A reset, and a write after it, in words a clerk reads.
TEST(Tcp, ConexaoDerrubadaFalhaEmPortugues) {
  asio::io_context io;
  asio::ip::tcp::acceptor ouvinte(io, {asio::ip::address_v4::loopback(), 0});
  TPexDevice d;
  const std::string porta = "TCP:127.0.0.1:" + std::to_string(ouvinte.local_endpoint().port());
  d.Porta(porta);
  d.Ativar();
  {
    auto conexao = ouvinte.accept();
    // A linger time of zero makes closing the accepted socket at the end of the block send a reset
    // instead of a normal close.
    conexao.set_option(asio::socket_base::linger(true, 0));
  }
  try {
    // Up to 100 sends of 100000 bytes each (10,000,000 in all) guarantee that a write meets the
    // reset. The two accepted messages cover the two errors such a write can report.
    for (int i = 0; i < 100; ++i) d.EnviaString(AnsiString(100000, 'x'));
    ADD_FAILURE() << "a conexão derrubada recebeu tudo";
  } catch (const EPexETQ& e) {
    EXPECT_TRUE(std::regex_match(e.what(), std::regex("Porta " + porta +
                                                      ": a (impressora encerrou a conexão de repente|conexão com a "
                                                      "impressora foi encerrada)\\.")))
        << e.what();
    EXPECT_EQ(e.Falha(), TPexETQFalha::flEnvioFalhou);
    // The peer never read anything, so the count of delivered bytes must be zero.
    EXPECT_EQ(e.BytesEntregues(), 0u);
  }
  d.Desativar();
}

TEST(Tcp, EnderecoVazioOuIPv6) {
  EXPECT_EQ(ErroAo("TCP:", Ativar), "Endereço da impressora não informado em TCP:");
  EXPECT_EQ(ErroAo("TCP::9100", Ativar), "Endereço da impressora não informado em TCP::9100");
  // Brackets around an empty host count as no host. A bracket without its closing pair is an
  // invalid address instead.
  EXPECT_EQ(ErroAo("TCP:[]:9100", Ativar), "Endereço da impressora não informado em TCP:[]:9100");
  EXPECT_EQ(ErroAo("TCP:[::1:9100", Ativar), "Endereço da impressora inválido em TCP:[::1:9100");

  const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
  sockaddr_in6 addr{};
  addr.sin6_family = AF_INET6;
  addr.sin6_addr = in6addr_loopback;
  socklen_t len = sizeof addr;
  // Port 0 lets the system pick a free port, which getsockname then reads back. The test is
  // skipped where ::1 cannot be bound.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, 1) != 0) {
    if (fd >= 0) ::close(fd);
    GTEST_SKIP() << "sem IPv6 de loopback";
  }
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  TPexDevice d;
  // An IPv6 address is given in brackets, so its colons are not taken for the port separator.
  d.Porta("TCP:[::1]:" + std::to_string(ntohs(addr.sin6_port)));
  EXPECT_NO_THROW(d.Ativar());
  EXPECT_NO_THROW(d.EnviaString(kBytes));
  d.Desativar();
  ::close(fd);
}

TEST(Tcp, NomeCujaConsultaNaoRespondeTerminaNoTempoLimite) {
  // A name server that never answers, seen only by a child process through
  // a resolv.conf of its own (a private mount namespace).
  const int dns = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(53);
  addr.sin_addr.s_addr = htonl(0x7F00004D);  // 127.0.0.77
  if (::bind(dns, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(dns);
    GTEST_SKIP() << "sem 127.0.0.77:53";
  }
  char modelo[] = "/tmp/etq-resolv-XXXXXX";
  // mkstemp writes the real name into modelo, which the child bind-mounts and the parent unlinks.
  const int arq = ::mkstemp(modelo);
  // Each try waits as long as the system allows, so an unbounded lookup
  // would hold the port for minutes.
  const std::string conf = "nameserver 127.0.0.77\noptions timeout:30 attempts:5\n";
  ASSERT_EQ(::write(arq, conf.data(), conf.size()), static_cast<ssize_t>(conf.size()));
  ::close(arq);
  int canal[2];
  ASSERT_EQ(::pipe(canal), 0);

  // Only the child changes its view of /etc/resolv.conf. Making / private first keeps the bind
  // mount from spreading to the parent or the host.
  const pid_t filho = ::fork();
  if (filho == 0) {
    ::close(canal[0]);
    std::string resposta;
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(modelo, "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0) {
      resposta = "SKIP";
    } else {
      // The child sends its answer, the error message or "SKIP", down the pipe. _exit then ends it
      // without running the test framework's or the library's exit handlers.
      resposta = ErroAo("TCP:etiquetadora.loja.example:9100", [](TPexDevice& d) {
        d.TimeOutMs = 300;
        d.Ativar();
      });
    }
    (void)!::write(canal[1], resposta.data(), resposta.size());
    ::_exit(0);
  }
  ::close(canal[1]);
  std::string resposta;
  char buffer[512];
  // Not a measure of speed: the child either answers well within this or hangs for minutes.
  pollfd p{canal[0], POLLIN, 0};
  // The parent waits at most 20 s for data. A child still silent by then is killed, so a lookup
  // that ignores the time-out fails the test instead of hanging it.
  const bool respondeu = ::poll(&p, 1, 20000) > 0;
  for (ssize_t n; respondeu && (n = ::read(canal[0], buffer, sizeof buffer)) > 0;)
    resposta.append(buffer, static_cast<size_t>(n));
  ::close(canal[0]);
  if (!respondeu) ::kill(filho, SIGKILL);
  ::waitpid(filho, nullptr, 0);
  ::unlink(modelo);
  ::close(dns);
  ASSERT_TRUE(respondeu) << "a consulta do nome prendeu a porta além do tempo limite";
  // "SKIP" means the child could not create the mount namespace, for example without the needed
  // privilege.
  if (resposta == "SKIP") GTEST_SKIP() << "sem namespace de montagem";
  EXPECT_EQ(resposta, "Porta TCP:etiquetadora.loja.example:9100: a impressora não respondeu a tempo.");
}

// --- serial -------------------------------------------------------------------

TEST(Serial, BytesChegamAoTerminal) {
  int mestre = -1, escravo = -1;
  // openpty gives a master and slave pair. The slave's /dev/pts name is what the device opens, and
  // the test reads the bytes back from the master.
  ASSERT_EQ(::openpty(&mestre, &escravo, nullptr, nullptr, nullptr), 0);
  const std::string nome = ::ttyname(escravo);

  TPexDevice d;
  d.Porta(nome);
  ASSERT_EQ(d.DeviceType(), TPexDeviceType::dtSerial);
  d.Ativar();
  d.EnviaString(kBytes);
  std::string recebido;
  pollfd p{mestre, POLLIN, 0};
  // The loop reads until every byte has arrived, or until 5 s pass with nothing to read.
  while (recebido.size() < kBytes.size() && ::poll(&p, 1, 5000) > 0) {
    char buffer[256];
    const ssize_t n = ::read(mestre, buffer, sizeof buffer);
    if (n <= 0) break;
    recebido.append(buffer, static_cast<size_t>(n));
  }
  d.Desativar();
  EXPECT_EQ(recebido, kBytes);

  termios t{};
  ASSERT_EQ(::tcgetattr(escravo, &t), 0);
  // The slave's settings must match the defaults DeviceToString reports: 9600 baud, 8 data bits,
  // no parity, one stop bit, and no RTS/CTS flow control.
  EXPECT_EQ(::cfgetospeed(&t), B9600);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  ::close(escravo);
  ::close(mestre);
}

TEST(Serial, EnvioSemProgressoFalhaNoTempoLimite) {
  int mestre = -1, escravo = -1;
  ASSERT_EQ(::openpty(&mestre, &escravo, nullptr, nullptr, nullptr), 0);
  const std::string nome = ::ttyname(escravo);
  TPexDevice d;
  d.TimeOutMs = 300;
  d.Porta(nome);
  d.Ativar();
  try {
    // The master is never read, so the terminal's buffer fills and the send stops making progress.
    d.EnviaString(AnsiString(16 << 20, 'x'));  // nobody reads the other end
    ADD_FAILURE() << "o terminal recebeu tudo";
  } catch (const EPexETQ& e) {
    EXPECT_TRUE(std::regex_match(e.what(), std::regex(kEnvioParado))) << e.what();
    EXPECT_NE(std::string(e.what()).find(nome), std::string::npos) << e.what();
  }
  d.Desativar();
  ::close(escravo);
  ::close(mestre);
}

TEST(Serial, DispositivoInexistenteNaoEncontrado) {
  EXPECT_EQ(ErroAo("/dev/ttyNaoExiste", Ativar), "Porta /dev/ttyNaoExiste não encontrada");
  // The message shows the name in capitals, as Porta stores it.
  EXPECT_EQ(ErroAo("com99", Ativar), "Porta COM99 não encontrada");
}

// --- CUPS raw queues ------------------------------------------------------------

TEST(Cups, ImpressorasInstaladasListaAsFilas) {
  ServidorCups();
  // The list must be exactly the two queues the shared server was built with, in this order.
  EXPECT_EQ(ImpressorasInstaladas(), (std::vector<std::string>{"Etiquetadora", "Outra"}));
}

TEST(Cups, CadaEnvioEUmTrabalhoComOsBytesExatos) {
  Cups& cups = ServidorCups();
  // The plain name, the RAW: prefix and a lower-case spelling all reach the same queue.
  for (const std::string nome : {"Etiquetadora", "RAW:Etiquetadora", "etiquetadora"}) {
    TPexDevice d;
    d.Porta(nome);
    d.Ativar();
    d.EnviaString(kBytes);
    d.EnviaString("segundo");
    d.Desativar();
    // Each EnviaString becomes its own job, so one activation produces two separate connections on
    // the listener.
    EXPECT_EQ(cups.etiquetadora.NextConnection(), kBytes) << nome;
    EXPECT_EQ(cups.etiquetadora.NextConnection(), "segundo") << nome;
  }
}

TEST(Cups, EstrelaUsaAPrimeiraSemPadraoEDepoisAPadrao) {
  Cups& cups = ServidorCups();
  auto enviar = [](const std::string& porta) {
    TPexDevice d;
    d.Porta(porta);
    d.Ativar();
    d.EnviaString(kBytes);
  };
  // With no default set, "*" uses the first queue, Etiquetadora. Once Outra is the default,
  // "RAW:*" follows it. The default stays set on the shared server afterwards.
  enviar("*");
  EXPECT_EQ(cups.etiquetadora.NextConnection(), kBytes);
  cups.servidor.SetDefault("Outra");
  enviar("RAW:*");
  EXPECT_EQ(cups.outra.NextConnection(), kBytes);
}

TEST(Cups, ImpressoraDesconhecida) {
  ServidorCups();
  EXPECT_EQ(ErroAo("RAW:Zebra", Ativar), "Impressora não encontrada [Zebra]");
}

TEST(Cups, FilaRemovidaDepoisDeAbrir) {
  Cups& cups = ServidorCups();
  TcpListener ouvinte;
  cups.servidor.AddRawQueue("Sumida", ouvinte.Port());
  TPexDevice d;
  d.Porta("Sumida");
  d.Ativar();
  // The queue disappears after Ativar succeeded, so the send has to notice on its own that the
  // printer is gone.
  cups.servidor.RemoveQueue("Sumida");
  try {
    d.EnviaString(kBytes);
    ADD_FAILURE() << "enviou para uma fila removida";
  } catch (const EPexETQ& e) {
    EXPECT_STREQ(e.what(), "Impressora não encontrada [Sumida]");
  }
}

TEST(Cups, SemNenhumaImpressoraNaoHaPadrao) {
  // No server at all means no printer at all.
  cupsSetServer("/nonexistent/cups.sock");
  EXPECT_TRUE(ImpressorasInstaladas().empty());
  EXPECT_EQ(ErroAo("*", Ativar), "Erro Nenhuma impressora Padrão foi detectada");
  cupsSetServer(nullptr);
}

TEST(Cups, FilaParadaOuQueRetemNaoContaComoImpressa) {
  Cups& cups = ServidorCups();
  TcpListener parada, retida;
  cups.servidor.AddRawQueue("Parada", parada.Port());
  cups.servidor.AddRawQueue("Retida", retida.Port());
  cups.servidor.StopQueue("Parada");
  cups.servidor.HoldNewJobs("Retida");
  const std::pair<const char*, const char*> casos[] = {
      {"Parada",
       "A fila Parada está parada (.*): as etiquetas não foram impressas|"
       "A fila Parada está parada: as etiquetas não foram impressas"},
      {"Retida", "A fila Retida retém os trabalhos: as etiquetas não foram impressas"},
  };
  for (const auto& [fila, mensagem] : casos) {
    TPexDevice d;
    d.Porta(fila);
    d.Ativar();
    try {
      d.EnviaString(kBytes);
      ADD_FAILURE() << fila << " contou como impressa";
    } catch (const EPexETQ& e) {
      EXPECT_TRUE(std::regex_match(e.what(), std::regex(mensagem))) << e.what();
    }
  }
  // Nothing waits in either queue to print later.
  cups_job_t* trabalhos = nullptr;
  for (const char* fila : {"Parada", "Retida"}) {
    // No active job may be left in either queue, so the refused job was not kept to print later.
    // cupsFreeJobs releases the array the query allocated.
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &trabalhos, fila, 0, CUPS_WHICHJOBS_ACTIVE);
    cupsFreeJobs(n, trabalhos);
    EXPECT_EQ(n, 0) << fila;
  }
}

TEST(Cups, ServidorQueNaoRespondeFalhaNoTempoLimite) {
  OuvinteMudo servidor;
  const std::string endereco = "127.0.0.1:" + std::to_string(servidor.Porta());
  cupsSetServer(endereco.c_str());
  // A single 1500 ms limit covers the whole attempt, from naming the port to the failure. The
  // bounds below check that it was neither cut short nor repeated.
  const std::string mensagem = "O servidor de impressão 127.0.0.1 não respondeu em 1500 ms";
  for (const char* nome : {"Etiquetadora", "RAW:Etiquetadora", "*"}) {
    // One time-out in all, from naming the port to the failure: libcups
    // would wait a second of its own and go on to a second request.
    const auto inicio = std::chrono::steady_clock::now();
    const auto decorrido = [&] { return std::chrono::steady_clock::now() - inicio; };
    TPexDevice d;
    d.TimeOutMs = 1500;
    d.Porta(nome);
    // Each of the three names still classifies as a raw printer, even though the server never
    // answers.
    EXPECT_EQ(d.DeviceType(), TPexDeviceType::dtRawPrinter) << nome;
    try {
      d.Ativar();
      ADD_FAILURE() << nome << " abriu";
    } catch (const EPexETQ& e) {
      EXPECT_EQ(e.what(), mensagem) << nome;
      EXPECT_EQ(e.Falha(), TPexETQFalha::flTempoEsgotado) << nome;
    }
    EXPECT_GE(decorrido(), std::chrono::milliseconds(1500)) << nome;
    EXPECT_LT(decorrido(), std::chrono::milliseconds(3000)) << nome;  // was twice a second plus the time-out
  }
  cupsSetServer(nullptr);
}

// --- kinds of failure -----------------------------------------------------------

// The kind of the failure of `acao` on `porta`; nothing when it does not fail.
std::optional<TPexETQFalha> FalhaAo(const std::string& porta, const std::function<void(TPexDevice&)>& acao) {
  TPexDevice d;
  // A 300 ms limit ends the stalling cases quickly. std::function lets the table hold capturing
  // lambdas as well as the plain Ativar.
  d.TimeOutMs = 300;
  d.Porta(porta);
  try {
    acao(d);
  } catch (const EPexETQ& e) {
    return e.Falha();
  }
  return std::nullopt;
}

TEST_F(TempDir, CadaFalhaDaPortaTemSeuTipo) {
  Cups& cups = ServidorCups();
  TcpListener pausada, segura;
  // Both queues are stopped or held before the cases run, and the end of the test removes them
  // again from the shared server.
  cups.servidor.AddRawQueue("Pausada", pausada.Port());
  cups.servidor.AddRawQueue("Segura", segura.Port());
  cups.servidor.StopQueue("Pausada");
  cups.servidor.HoldNewJobs("Segura");
  unsigned short livre;
  {
    TcpListener temporario;
    livre = temporario.Port();
  }
  OuvinteMudo mudo;
  // A printer that takes the connection and then drops it with a reset.
  const int derruba = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(derruba, reinterpret_cast<sockaddr*>(&addr), len), 0);
  // With a backlog of 1, the device's connection waits in the queue until derrubarEEnviar accepts
  // it and closes it with a reset.
  ASSERT_EQ(::listen(derruba, 1), 0);
  ASSERT_EQ(::getsockname(derruba, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  int mestre = -1, escravo = -1;
  ASSERT_EQ(::openpty(&mestre, &escravo, nullptr, nullptr, nullptr), 0);
  const std::string terminal = ::ttyname(escravo);

  // A small send is enough where the failure comes at once: at Ativar, from a stopped or held
  // queue, or from /dev/full.
  const auto enviar = [](TPexDevice& d) {
    d.Ativar();
    d.EnviaString(kBytes);
  };
  // This action suits peers that accept the data but never read it, so progress stops and the
  // time-out decides.
  const auto encher = [](TPexDevice& d) {
    d.Ativar();
    d.EnviaString(AnsiString(16 << 20, 'x'));  // nobody reads it
  };
  // The reset happens between Ativar and the send, so the 16 MiB write meets a dropped connection
  // rather than a refusal.
  const auto derrubarEEnviar = [derruba](TPexDevice& d) {
    d.Ativar();
    const int conexao = ::accept(derruba, nullptr, nullptr);
    const linger agora{1, 0};
    ::setsockopt(conexao, SOL_SOCKET, SO_LINGER, &agora, sizeof agora);
    ::close(conexao);
    d.EnviaString(AnsiString(16 << 20, 'x'));
  };
  using enum TPexETQFalha;
  const struct {
    std::string porta;
    std::function<void(TPexDevice&)> acao;
    TPexETQFalha falha;
  } casos[] = {
      {"", Ativar, flPortaInexistente},
      {"Zebra", Ativar, flPortaInexistente},
      {"FILE:" + (dir_ / "nao-existe" / "x.prn").string(), Ativar, flPortaInexistente},
      {"LPT9", Ativar, flPortaInexistente},
      {"/dev/ttyNaoExiste", Ativar, flPortaInexistente},
      {"TCP:", Ativar, flPortaInexistente},
      {"TCP:127.0.0.1:" + std::to_string(livre), Ativar, flPortaInexistente},
      {"RAW:Zebra", Ativar, flPortaInexistente},
      {"Pausada", enviar, flPortaOcupada},
      {"Segura", enviar, flPortaOcupada},
      {"TCP:127.0.0.1:" + std::to_string(mudo.Porta()), encher, flTempoEsgotado},
      {terminal, encher, flTempoEsgotado},
      {"/dev/full", enviar, flEnvioFalhou},
      {"TCP:127.0.0.1:" + std::to_string(ntohs(addr.sin_port)), derrubarEEnviar, flEnvioFalhou},
      // The caller's mistakes, not the printer's.
      {terminal,
       [](TPexDevice& d) {
         // 12345 is not among the standard baud rates, so Ativar refuses the value itself.
         d.Baud = 12345;
         d.Ativar();
       },
       flValorRecusado},
      {"USB", [](TPexDevice& d) { d.EnviaString(kBytes); }, flValorRecusado},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.porta);
    // Every kind of failure is covered: missing port, busy queue, time-out, failed send and
    // refused value. A case that does not fail yields nullopt and mismatches.
    EXPECT_EQ(FalhaAo(caso.porta, caso.acao), caso.falha);
  }
  ::close(escravo);
  ::close(mestre);
  ::close(derruba);
  // Removing the two queues keeps them from showing up for later tests that share the server.
  cups.servidor.RemoveQueue("Pausada");
  cups.servidor.RemoveQueue("Segura");
}

// --- hooks --------------------------------------------------------------------

TEST(Hook, SemHooksNadaEEnviadoENadaFalha) {
  TPexDevice d;
  d.Porta("USB");
  // With no hooks installed, a hook port accepts every call and the data goes nowhere.
  EXPECT_NO_THROW({
    d.Ativar();
    d.EnviaString(kBytes);
    d.Desativar();
  });
}

TEST(Hook, HooksRecebemPortaEBytes) {
  std::string registro;
  TPexDevice d;
  d.HookAtivar = [&](const std::string& p) { registro += "ativar " + p + ";"; };
  d.HookEnviaString = [&](const std::string& p, const AnsiString& b) { registro += "enviar " + p + " " + b + ";"; };
  d.HookDesativar = [&](const std::string& p) { registro += "desativar " + p + ";"; };
  d.Porta("DLL");
  d.Ativar();
  d.EnviaString("abc");
  d.Desativar();
  // Each hook gets the port name exactly as given, and the send hook gets the bytes unchanged.
  EXPECT_EQ(registro, "ativar DLL;enviar DLL abc;desativar DLL;");
}

// A job in pieces reaches a pieces hook as its pieces, never joined; with
// only the string hook installed it arrives joined, as one send.
TEST(Hook, PartesChegamAoHookDePartesSemSeJuntar) {
  const std::string_view partes[] = {"ab", "cd", "e"};
  std::vector<std::string> recebidas;
  std::string juntas;
  TPexDevice d;
  // Only the string hook is set, so the three pieces arrive joined in one call, "abcde".
  d.HookEnviaString = [&](const std::string&, const AnsiString& b) { juntas += b + ";"; };
  d.Porta("USB");
  d.Ativar();
  d.EnviaPartes(partes);
  EXPECT_EQ(juntas, "abcde;");
  // Once a pieces hook is installed, it receives the parts unjoined and the string hook is no
  // longer called. juntas still holds only the first join afterwards.
  d.HookEnviaPartes = [&](const std::string& p, TPartesEnvio ps) {
    EXPECT_EQ(p, "USB");
    for (const std::string_view parte : ps) recebidas.emplace_back(parte);
  };
  d.EnviaPartes(partes);
  d.Desativar();
  EXPECT_EQ(recebidas, (std::vector<std::string>{"ab", "cd", "e"}));
  EXPECT_EQ(juntas, "abcde;");
}

}  // namespace
}  // namespace etq
