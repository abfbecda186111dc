// File and parallel port: both are opened and written like a file.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "etq/ports/PexPortas.h"

namespace etq::portas {
namespace {

namespace fs = std::filesystem;

// A path to nothing (or to a folder) names no port; a device in use is busy;
// anything else failed on the way, a full disk or a denied access among them.
TPexETQFalha FalhaDoSistema(int erro) {
  switch (erro) {
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
    case ENXIO:
    case ENODEV: return TPexETQFalha::flPortaInexistente;
    case EBUSY:
    case ETXTBSY: return TPexETQFalha::flPortaOcupada;
    default: return TPexETQFalha::flEnvioFalhou;
  }
}

// The system's error as "kind: message", e.g. "ENOENT: No such file or directory (/x/y.prn)".
EPexETQ ErroDoSistema(int erro, const std::string& caminho) {
  const char* tipo = nullptr;
#if defined(__GLIBC__)
  tipo = strerrorname_np(erro);
#endif
  return EPexETQ(FalhaDoSistema(erro), (tipo ? std::string(tipo) : "Erro " + std::to_string(erro)) + ": " +
                                           std::strerror(erro) + " (" + caminho + ")");
}

std::FILE* Abrir(const std::string& caminho, const char* modo) {
#ifdef _WIN32
  const fs::path p(std::u8string(caminho.begin(), caminho.end()));
  const std::wstring wmodo(modo, modo + std::strlen(modo));
  return _wfopen(p.c_str(), wmodo.c_str());
#else
  return std::fopen(caminho.c_str(), modo);
#endif
}

class PortaArquivo final : public PexPortBackend {
 public:
  PortaArquivo(std::string caminho, bool anexar) : caminho_(std::move(caminho)), anexar_(anexar) {}

  void Abrir() override {
    if (anexar_) ApagarArquivoAnterior();
    // A parallel port is a device: never create it, only check it opens for writing.
    FecharArquivo(AbrirOuFalhar(anexar_ ? "wb" : "r+b"));
  }

  void Enviar(const AnsiString& bytes) override {
    const std::string_view parte = bytes;
    EnviarPartes({&parte, 1});
  }

  void EnviarPartes(TPartesEnvio partes) override {
    std::FILE* f = AbrirOuFalhar(anexar_ ? "ab" : "r+b");
    bool escrito = true;
    for (const std::string_view parte : partes)
      escrito = escrito && std::fwrite(parte.data(), 1, parte.size(), f) == parte.size();
    escrito = escrito && std::fflush(f) == 0;
    const int erro = errno;
    FecharArquivo(f);
    if (!escrito) throw ErroDoSistema(erro, caminho_);
  }

  void Fechar() override {}

 private:
  // Only a regular file (or a link to one, which loses only the link) is
  // removed; a device node or folder given as the file is left alone. A link
  // to nothing is removed too: opening it would create its target, wherever
  // that points.
  void ApagarArquivoAnterior() const {
    const fs::path p(std::u8string(caminho_.begin(), caminho_.end()));
    std::error_code ec;
    const bool linkSemAlvo = fs::is_symlink(p, ec) && !fs::exists(p, ec);
    if (!linkSemAlvo && !fs::is_regular_file(p, ec)) return;
    if (!fs::remove(p, ec) && ec) throw ErroDoSistema(ec.default_error_condition().value(), caminho_);
  }

  std::FILE* AbrirOuFalhar(const char* modo) const {
    std::FILE* f = portas::Abrir(caminho_, modo);
    if (!f) throw ErroDoSistema(errno, caminho_);
    return f;
  }

  void FecharArquivo(std::FILE* f) const {
    if (std::fclose(f) != 0) throw ErroDoSistema(errno, caminho_);
  }

  std::string caminho_;
  bool anexar_;
};

}  // namespace

std::unique_ptr<PexPortBackend> CriarPortaArquivo(std::string caminho, bool anexar) {
  return std::make_unique<PortaArquivo>(std::move(caminho), anexar);
}

}  // namespace etq::portas
