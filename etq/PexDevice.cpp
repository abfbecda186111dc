#include "etq/PexDevice.h"

#include <algorithm>
#include <optional>
#include <cctype>
#include <string_view>
#include <utility>

#include "etq/ports/EscritaComPrazo.h"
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

// Why a name might be a printer queue and could not be looked up: the
// printer server did not answer. Empty when the lookup worked.
struct Classificacao {
  TPexDeviceType tipo;
  std::optional<EPexETQ> erroServidor;
};

Classificacao Classificar(const std::string& nome, int timeOutMs) {
  const std::string up = Maiusculas(nome);
  if (up == "*") return {TPexDeviceType::dtRawPrinter, {}};
  if (Comeca(up, "TCP:")) return {TPexDeviceType::dtTCP, {}};
  if (Comeca(up, "RAW:")) return {TPexDeviceType::dtRawPrinter, {}};
  if (Termina(up, ".TXT") || Comeca(up, "FILE:")) return {TPexDeviceType::dtFile, {}};
  if (Comeca(up, "LPT")) return {TPexDeviceType::dtParallel, {}};
  if (Comeca(up, "COM") || Comeca(nome, kPrefixoDispositivo)) return {TPexDeviceType::dtSerial, {}};
#ifndef _WIN32
  // Terminal devices; pseudo-terminals too, so a serial printer can be simulated.
  if (Comeca(nome, "/dev/tty") || Comeca(nome, "/dev/pts/")) return {TPexDeviceType::dtSerial, {}};
#endif
  // The first three characters (or fewer) occurring anywhere in "USB|DLL";
  // an empty name matches nothing.
  if (!up.empty() && std::string_view("USB|DLL").find(std::string_view(up).substr(0, 3)) != std::string_view::npos)
    return {TPexDeviceType::dtHook, {}};
#ifndef _WIN32
  // A path is a file whatever the printer server says, so a file job never
  // waits on a server that does not answer. (Windows network printers are
  // named with backslashes, and its spooler is local: there the printers
  // are looked at first.)
  if (nome.find('\\') != std::string::npos || nome.find('/') != std::string::npos) return {TPexDeviceType::dtFile, {}};
#endif
  try {
    const auto lista = portas::ListarImpressoras(timeOutMs).nomes;
    if (std::any_of(lista.begin(), lista.end(), [&](const std::string& p) { return IguaisSemCaixa(p, nome); }))
      return {TPexDeviceType::dtRawPrinter, {}};
  } catch (const EPexETQ& e) {
    // It may be a queue; opening it reports the server.
    return {TPexDeviceType::dtRawPrinter, e};
  }
  if (nome.find('\\') != std::string::npos) return {TPexDeviceType::dtFile, {}};
  return {TPexDeviceType::dtNenhum, {}};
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
  if (n < 1) throw EPexETQ(TPexETQFalha::flPortaInexistente, NaoEncontrada(porta));
#ifdef _WIN32
  return std::string(kPrefixoDispositivo) + porta.substr(0, 3) + std::to_string(n);
#else
  return dispositivoLinux + std::to_string(n - 1);
#endif
}

// The queue a printer name stands for: "*" is the default printer (or the
// first one); otherwise the exact name, the name in another letter case, or
// the part after "\\server\" of a network printer.
std::string ResolverImpressora(const std::string& nome, int timeOutMs) {
  const auto [lista, padrao] = portas::ListarImpressoras(timeOutMs);
  if (nome == "*") {
    if (lista.empty()) throw EPexETQ(TPexETQFalha::flPortaInexistente, "Erro Nenhuma impressora Padrão foi detectada");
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
  throw EPexETQ(TPexETQFalha::flPortaInexistente, "Impressora não encontrada [" + nome + "]");
}

// Host and port of "TCP:" names: "host", "host:porta" or "[IPv6]:porta";
// the port has at most five characters and is 9100 when missing.
std::pair<std::string, std::string> EnderecoTCP(const std::string& porta) {
  const std::string resto = porta.substr(4);
  std::string host;
  std::size_t depoisDoHost;
  if (Comeca(resto, "[")) {
    const auto fecha = resto.find(']');
    if (fecha == std::string::npos)
      throw EPexETQ(TPexETQFalha::flPortaInexistente, "Endereço da impressora inválido em " + porta);
    host = resto.substr(1, fecha - 1);
    depoisDoHost = fecha + 1;
  } else {
    depoisDoHost = std::min(resto.find(':'), resto.size());
    host = resto.substr(0, depoisDoHost);
  }
  if (host.empty()) throw EPexETQ(TPexETQFalha::flPortaInexistente, "Endereço da impressora não informado em " + porta);
  if (depoisDoHost >= resto.size() || resto[depoisDoHost] != ':') return {host, "9100"};
  return {host, resto.substr(depoisDoHost + 1, 5)};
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
    if (guardado == porta_) return;
    throw EPexETQ("Não é possível mudar a Porta com o Dispositivo Ativo");
  }
  // Classified again even when unchanged, so a printer installed meanwhile is found.
  porta_ = guardado;
  erroServidor_.reset();
  deviceType_ = TPexDeviceType::dtNenhum;
  if (porta_.empty()) return;
  Classificacao c = Classificar(porta_, TimeOutMs);
  deviceType_ = c.tipo;
  erroServidor_ = std::move(c.erroServidor);
}

void TPexDevice::Ativar() {
  if (Ativo()) return;
  if (porta_.empty() || deviceType_ == TPexDeviceType::dtNenhum)
    throw EPexETQ(TPexETQFalha::flPortaInexistente, "Porta não definida");

  std::unique_ptr<PexPortBackend> backend;
  const std::string up = Maiusculas(porta_);
  switch (deviceType_) {
    case TPexDeviceType::dtFile:
      backend = portas::CriarPortaArquivo(Comeca(up, "FILE:") ? porta_.substr(5) : porta_, true);
      break;
    case TPexDeviceType::dtParallel:
      backend = portas::CriarPortaArquivo(DispositivoNumerado(porta_, "/dev/lp"), false);
      break;
    case TPexDeviceType::dtSerial: {
      const std::string dispositivo = Comeca(up, "COM") ? DispositivoNumerado(porta_, "/dev/ttyS") : porta_;
      backend = portas::CriarPortaSerial(dispositivo, porta_, *this);
      break;
    }
    case TPexDeviceType::dtTCP: {
      auto [host, porta] = EnderecoTCP(porta_);
      backend = portas::CriarPortaTCP(std::move(host), std::move(porta), porta_, TimeOutMs);
      break;
    }
    case TPexDeviceType::dtRawPrinter:
      // The server already failed to answer when the name was set; asking it
      // again would double the wait.
      if (erroServidor_) throw *erroServidor_;
      backend = portas::CriarPortaImpressora(
          ResolverImpressora(Comeca(up, "RAW:") ? porta_.substr(4) : porta_, TimeOutMs), TimeOutMs);
      break;
    case TPexDeviceType::dtHook: backend = portas::CriarPortaHook(*this); break;
    case TPexDeviceType::dtNenhum: break;
  }
  backend->Abrir();
  std::lock_guard trava(travaBackend_);
  backend_ = std::move(backend);
}

void TPexDevice::Desativar() {
  if (!Ativo()) return;
  // The device counts as closed even when closing fails.
  std::unique_ptr<PexPortBackend> backend;
  {
    std::lock_guard trava(travaBackend_);
    backend = std::move(backend_);
  }
  backend->Fechar();
}

void TPexDevice::Interromper() {
  std::lock_guard trava(travaBackend_);
  if (backend_) backend_->Interromper();
}

void TPexDevice::EnviaString(const AnsiString& bytes) {
  if (porta_.empty()) throw EPexETQ(TPexETQFalha::flPortaInexistente, "Porta não definida");
  // Sending before opening is the caller's mistake, not the printer's.
  if (!Ativo()) throw EPexETQ("Porta " + porta_ + " não está ativa");
  backend_->Enviar(bytes);
}

void TPexDevice::EnviaPartes(TPartesEnvio partes) {
  if (porta_.empty()) throw EPexETQ(TPexETQFalha::flPortaInexistente, "Porta não definida");
  if (!Ativo()) throw EPexETQ("Porta " + porta_ + " não está ativa");
  backend_->EnviarPartes(partes);
}

void PexPortBackend::EnviarPartes(TPartesEnvio partes) {
  AnsiString bytes;
  std::size_t tamanho = 0;
  for (const std::string_view parte : partes) tamanho += parte.size();
  bytes.reserve(tamanho);
  for (const std::string_view parte : partes) bytes += parte;
  Enviar(bytes);
}

std::string TPexDevice::DeviceToString() const {
  return "Baud:" + std::to_string(Baud) + " Data:" + std::to_string(DataBits) + " Parity:" + std::string(1, Parity) +
         " Stop:" + std::to_string(StopBits) + " TimeOut:" + std::to_string(TimeOutMs);
}

std::vector<std::string> ImpressorasInstaladas() {
  try {
    return portas::ListarImpressoras(TPexDevice().TimeOutMs).nomes;
  } catch (const EPexETQ&) {
    return {};  // a server that does not answer lists nothing
  }
}

std::string portas::Duracao(int ms) {
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

std::string portas::MensagemEnvioParado(const std::string& porta, int timeOutMs) {
  return "Tempo esgotado enviando para a porta " + porta + ": a impressora não recebeu dados por " +
         Duracao(timeOutMs) + ".";
}

std::string portas::MensagemEnvioInterrompido(const std::string& porta) {
  return "Envio para a porta " + porta + " cancelado.";
}

// The system's own texts are in English and say little to a clerk.
std::string portas::MensagemErroConexao(const std::string& porta, const std::error_code& erro) {
  namespace e = asio::error;
  std::string motivo;
  if (erro == e::connection_refused)
    motivo = "a impressora recusou a conexão (nada atende nesse endereço e porta)";
  else if (erro == e::connection_reset)
    motivo = "a impressora encerrou a conexão de repente";
  else if (erro == e::broken_pipe || erro == e::shut_down || erro == e::not_connected || erro == e::eof)
    motivo = "a conexão com a impressora foi encerrada";
  else if (erro == e::connection_aborted)
    motivo = "a conexão com a impressora caiu";
  else if (erro == e::timed_out)
    motivo = "a impressora não respondeu a tempo";
  else if (erro == e::host_not_found || erro == e::host_not_found_try_again || erro == e::no_data ||
           erro == e::service_not_found)
    motivo = "o endereço da impressora não foi encontrado";
  else if (erro == e::host_unreachable)
    motivo = "não há caminho na rede até a impressora";
  else if (erro == e::network_unreachable || erro == e::network_down)
    motivo = "a rede da impressora não está acessível";
  else if (erro == e::operation_aborted)
    motivo = "o envio foi cancelado";
  else
    motivo = "falha de comunicação (erro " + std::to_string(erro.value()) + " do sistema)";
  return "Porta " + porta + ": " + motivo + ".";
}

}  // namespace etq
