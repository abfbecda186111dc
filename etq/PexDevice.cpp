#include "etq/PexDevice.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "etq/ports/PexPortas.h"

namespace etq {
namespace {

std::string Maiusculas(std::string_view s) {
  std::string r(s);
  std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return r;
}

bool IguaisSemCaixa(std::string_view a, std::string_view b) { return Maiusculas(a) == Maiusculas(b); }

bool Comeca(std::string_view s, std::string_view prefixo) { return s.substr(0, prefixo.size()) == prefixo; }

bool Termina(std::string_view s, std::string_view sufixo) {
  return s.size() >= sufixo.size() && s.substr(s.size() - sufixo.size()) == sufixo;
}

// Windows device prefix, as in \\.\COM10.
constexpr std::string_view kPrefixoDispositivo = "\\\\.\\";

bool EhImpressoraInstalada(const std::string& nome) {
  const auto lista = ImpressorasInstaladas();
  return std::any_of(lista.begin(), lista.end(), [&](const std::string& p) { return IguaisSemCaixa(p, nome); });
}

TPexDeviceType Classificar(const std::string& nome) {
  const std::string up = Maiusculas(nome);
  if (up == "*") return TPexDeviceType::dtRawPrinter;
  if (Comeca(up, "TCP:")) return TPexDeviceType::dtTCP;
  if (Comeca(up, "RAW:")) return TPexDeviceType::dtRawPrinter;
  if (Termina(up, ".TXT") || Comeca(up, "FILE:")) return TPexDeviceType::dtFile;
  if (Comeca(up, "LPT")) return TPexDeviceType::dtParallel;
  if (Comeca(up, "COM") || Comeca(nome, kPrefixoDispositivo)) return TPexDeviceType::dtSerial;
#ifndef _WIN32
  // Terminal devices; pseudo-terminals too, so a serial printer can be simulated.
  if (Comeca(nome, "/dev/tty") || Comeca(nome, "/dev/pts/")) return TPexDeviceType::dtSerial;
#endif
  // The first three characters (or fewer) occurring anywhere in "USB|DLL";
  // an empty name matches nothing.
  if (!up.empty() && std::string_view("USB|DLL").find(std::string_view(up).substr(0, 3)) != std::string_view::npos)
    return TPexDeviceType::dtHook;
  if (EhImpressoraInstalada(nome)) return TPexDeviceType::dtRawPrinter;
  if (nome.find('\\') != std::string::npos) return TPexDeviceType::dtFile;
#ifndef _WIN32
  if (nome.find('/') != std::string::npos) return TPexDeviceType::dtFile;
#endif
  return TPexDeviceType::dtNenhum;
}

// The number after "LPT"/"COM" (an optional ":" may follow); 0 when there is none.
int NumeroDaPorta(const std::string& nome) {
  std::string_view resto = std::string_view(nome).substr(3);
  if (Termina(resto, ":")) resto.remove_suffix(1);
  if (resto.empty() || resto.size() > 3 ||
      !std::all_of(resto.begin(), resto.end(), [](unsigned char c) { return std::isdigit(c); }))
    return 0;
  return std::stoi(std::string(resto));
}

std::string NaoEncontrada(const std::string& porta) { return "Porta " + porta + " não encontrada"; }

// The system device of an "LPTn" or "COMn" name.
std::string DispositivoNumerado(const std::string& porta, [[maybe_unused]] const char* dispositivoLinux) {
  const int n = NumeroDaPorta(porta);
  if (n < 1) throw EPexETQ(NaoEncontrada(porta));
#ifdef _WIN32
  return std::string(kPrefixoDispositivo) + porta.substr(0, 3) + std::to_string(n);
#else
  return dispositivoLinux + std::to_string(n - 1);
#endif
}

// The queue a printer name stands for: "*" is the default printer (or the
// first one); otherwise the exact name, the name in another letter case, or
// the part after "\\server\" of a network printer.
std::string ResolverImpressora(const std::string& nome) {
  const auto lista = ImpressorasInstaladas();
  if (nome == "*") {
    if (lista.empty()) throw EPexETQ("Erro Nenhuma impressora Padrão foi detectada");
    const std::string padrao = portas::ImpressoraPadrao();
    return padrao.empty() ? lista.front() : padrao;
  }
  if (std::find(lista.begin(), lista.end(), nome) != lista.end()) return nome;
  for (const auto& p : lista)
    if (IguaisSemCaixa(p, nome)) return p;
  for (const auto& p : lista) {
    if (!Comeca(p, "\\\\")) continue;
    const auto barra = p.find('\\', 2);
    if (barra != std::string::npos && IguaisSemCaixa(std::string_view(p).substr(barra + 1), nome)) return p;
  }
  throw EPexETQ("Impressora não encontrada [" + nome + "]");
}

}  // namespace

TPexDevice::TPexDevice() = default;

TPexDevice::~TPexDevice() {
  try {
    Desativar();
  } catch (...) {
    // A failing close must not escape a destructor.
  }
}

void TPexDevice::Porta(const std::string& nome) {
  const std::string up = Maiusculas(nome);
  const std::string guardado = (Comeca(up, "LPT") || Comeca(up, "COM")) ? up : nome;
  if (Ativo()) {
    if (guardado == fPorta) return;
    throw EPexETQ("Não é possível mudar a Porta com o Dispositivo Ativo");
  }
  // Classified again even when unchanged, so a printer installed meanwhile is found.
  fPorta = guardado;
  fDeviceType = fPorta.empty() ? TPexDeviceType::dtNenhum : Classificar(fPorta);
}

void TPexDevice::Ativar() {
  if (Ativo()) return;
  if (fPorta.empty() || fDeviceType == TPexDeviceType::dtNenhum) throw EPexETQ("Porta não definida");

  std::unique_ptr<PexPortBackend> backend;
  const std::string up = Maiusculas(fPorta);
  switch (fDeviceType) {
    case TPexDeviceType::dtFile:
      backend = portas::CriarPortaArquivo(Comeca(up, "FILE:") ? fPorta.substr(5) : fPorta, true);
      break;
    case TPexDeviceType::dtParallel:
      backend = portas::CriarPortaArquivo(DispositivoNumerado(fPorta, "/dev/lp"), false);
      break;
    case TPexDeviceType::dtSerial: {
      const std::string dispositivo = Comeca(up, "COM") ? DispositivoNumerado(fPorta, "/dev/ttyS") : fPorta;
      backend = portas::CriarPortaSerial(dispositivo, fPorta, *this);
      break;
    }
    case TPexDeviceType::dtTCP: {
      const std::string resto = fPorta.substr(4);
      const auto doisPontos = resto.find(':');
      if (doisPontos == std::string::npos)
        backend = portas::CriarPortaTCP(resto, "9100", TimeOutMs);
      else
        backend = portas::CriarPortaTCP(resto.substr(0, doisPontos), resto.substr(doisPontos + 1, 5), TimeOutMs);
      break;
    }
    case TPexDeviceType::dtRawPrinter:
      backend = portas::CriarPortaImpressora(ResolverImpressora(Comeca(up, "RAW:") ? fPorta.substr(4) : fPorta));
      break;
    case TPexDeviceType::dtHook:
      backend = portas::CriarPortaHook(*this);
      break;
    case TPexDeviceType::dtNenhum:
      break;
  }
  backend->Abrir();
  fBackend = std::move(backend);
}

void TPexDevice::Desativar() {
  if (!Ativo()) return;
  // The device counts as closed even when closing fails.
  auto backend = std::move(fBackend);
  backend->Fechar();
}

void TPexDevice::EnviaString(const AnsiString& bytes) {
  if (fPorta.empty()) throw EPexETQ("Porta não definida");
  if (!Ativo()) throw EPexETQ("Porta " + fPorta + " não está ativa");
  fBackend->Enviar(bytes);
}

std::string TPexDevice::DeviceToString() const {
  return "Baud:" + std::to_string(Baud) + " Data:" + std::to_string(DataBits) + " Parity:" + std::string(1, Parity) +
         " Stop:" + std::to_string(StopBits) + " TimeOut:" + std::to_string(TimeOutMs);
}

}  // namespace etq
