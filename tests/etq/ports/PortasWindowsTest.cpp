// The port component on Windows, against the peers Wine gives: files, a TCP
// listener and the spooler. Pseudo-terminals and cupsd are Linux peers; their
// tests run in PexDeviceTest on Linux only.
#include <gtest/gtest.h>

#include <asio.hpp>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "etq/PexDevice.h"

namespace etq {
namespace {

namespace fs = std::filesystem;

// Bytes a label job may carry: line ends must reach the port untranslated.
const AnsiString kBytes = std::string("\x02L\r\nD11\n\r\x00\xC7\xC3O\r\nE\x1A\r\n", 19);

std::string Ler(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string ErroAo(TPexDevice& d) {
  try {
    d.Ativar();
    d.EnviaString(kBytes);
  } catch (const EPexETQ& e) {
    return e.what();
  }
  return "(nenhum erro)";
}

TEST(PortasWindows, ArquivoRecebeOsBytesExatos) {
  const fs::path arquivo = fs::temp_directory_path() / "etq-portas-windows.prn";
  TPexDevice d;
  d.Porta("FILE:" + arquivo.string());
  d.Ativar();
  d.EnviaString(kBytes);
  d.EnviaString(kBytes);
  d.Desativar();
  EXPECT_EQ(Ler(arquivo), kBytes + kBytes);
  fs::remove(arquivo);
}

TEST(PortasWindows, TcpEntregaTudoAoOuvinte) {
  asio::io_context io;
  asio::ip::tcp::acceptor ouvinte(io, {asio::ip::address_v4::loopback(), 0});
  std::string recebido;
  std::thread peer([&] {
    auto socket = ouvinte.accept();
    asio::error_code ec;
    asio::read(socket, asio::dynamic_buffer(recebido), ec);
  });
  const AnsiString grande(200000, '\xAA');
  {
    TPexDevice d;
    d.Porta("TCP:127.0.0.1:" + std::to_string(ouvinte.local_endpoint().port()));
    d.Ativar();
    d.EnviaString(kBytes);
    d.EnviaString(grande);
    d.Desativar();
  }
  peer.join();
  EXPECT_EQ(recebido, kBytes + grande);
}

TEST(PortasWindows, FilaDesconhecidaDoSpooler) {
  // Wine's spooler here has no queue of that name.
  TPexDevice d;
  d.Porta("RAW:Etiquetadora Inexistente");
  EXPECT_EQ(ErroAo(d), "Impressora não encontrada [Etiquetadora Inexistente]");
}

}  // namespace
}  // namespace etq
