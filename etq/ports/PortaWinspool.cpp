// Printer queues of the Windows spooler: each send is one RAW document.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winspool.h>

#include "etq/ports/PexPortas.h"

namespace etq {
namespace {

// Converts in two calls: the first, with no buffer, returns the UTF-16 length n and the second
// fills exactly n units. The explicit byte count means no terminator is counted. Empty input
// returns at once, since a length of zero would make the call fail.
std::wstring Largo(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring r(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), r.data(), n);
  return r;
}

// With -1 as the length, n includes the terminating null: L"ab" gives n = 3, and the resize leaves
// "ab". An n of 1 is an empty string and 0 is a failure, so both return empty.
std::string Utf8(const wchar_t* largo) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, largo, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string r(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, largo, -1, r.data(), n, nullptr, nullptr);
  r.resize(static_cast<size_t>(n - 1));
  return r;
}

// The system allocates the text and LocalFree releases it. Without a text, the message is the
// number, as in "Erro 5". System messages end in a line break, which the loop strips.
std::string MensagemDoWindows(DWORD erro) {
  wchar_t* texto = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 erro, 0, reinterpret_cast<wchar_t*>(&texto), 0, nullptr);
  std::string r = texto ? Utf8(texto) : "Erro " + std::to_string(erro);
  LocalFree(texto);
  while (!r.empty() && (r.back() == '\n' || r.back() == '\r')) r.pop_back();
  return r;
}

// What a failed document means for the port.
TPexETQFalha FalhaDoWindows(DWORD erro) {
  switch (erro) {
    case ERROR_INVALID_PRINTER_NAME:
    case ERROR_PRINTER_DELETED: return TPexETQFalha::flPortaInexistente;
    case ERROR_BUSY:
    case ERROR_NOT_READY:
    case ERROR_PRINTQ_FULL:
    case ERROR_SHARING_VIOLATION: return TPexETQFalha::flPortaOcupada;
    case ERROR_SEM_TIMEOUT:
    case WAIT_TIMEOUT: return TPexETQFalha::flTempoEsgotado;
    default: return TPexETQFalha::flEnvioFalhou;
  }
}

// The first call only reports the size, terminator included, and zero means there is no default
// printer. Building the result from c_str stops at the first null, so the terminator in the buffer
// is left out.
std::string ImpressoraPadrao() {
  DWORD tamanho = 0;
  GetDefaultPrinterW(nullptr, &tamanho);
  if (tamanho == 0) return {};
  std::wstring nome(tamanho, L'\0');
  if (!GetDefaultPrinterW(nome.data(), &tamanho)) return {};
  return Utf8(nome.c_str());
}

}  // namespace

namespace portas {

// The spooler is local and answers at once: no time-out of our own.
Impressoras ListarImpressoras(int /*timeOutMs*/) {
  // Level 4 is asked for both local printers and connections to shared ones.
  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  DWORD tamanho = 0, quantas = 0;
  // Asks for the size only; the second call fills the buffer. The quantas entries sit at its
  // start, and their names point into the same buffer.
  EnumPrintersW(flags, nullptr, 4, nullptr, 0, &tamanho, &quantas);
  std::vector<BYTE> buffer(tamanho);
  Impressoras impressoras;
  if (tamanho == 0 || !EnumPrintersW(flags, nullptr, 4, buffer.data(), tamanho, &tamanho, &quantas)) return impressoras;
  const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
  for (DWORD i = 0; i < quantas; ++i) impressoras.nomes.push_back(Utf8(info[i].pPrinterName));
  impressoras.padrao = ImpressoraPadrao();
  return impressoras;
}

namespace {

class PortaWinspool final : public PexPortBackend {
 public:
  explicit PortaWinspool(std::string fila) : fila_(std::move(fila)) {}

  void Abrir() override {}

  void Enviar(const AnsiString& bytes) override {
    const std::string_view parte = bytes;
    EnviarPartes({&parte, 1});
  }

  // One document, the pieces written one after another.
  void EnviarPartes(TPartesEnvio partes) override {
    // The spooler calls take non-const pointers, hence mutable copies here and for the document's
    // name and type.
    std::wstring fila = Largo(fila_);
    HANDLE impressora = nullptr;
    if (!OpenPrinterW(fila.data(), &impressora, nullptr))
      throw EPexETQ(TPexETQFalha::flPortaInexistente, "Impressora não encontrada [" + fila_ + "]");

    std::wstring documento = L"Etiquetas";
    std::wstring tipo = L"RAW";
    DOC_INFO_1W doc{documento.data(), nullptr, tipo.data()};
    DWORD escritos = 0;
    DWORD erro = ERROR_SUCCESS;
    // Once a document is started, its page and the document are ended even after a failed write,
    // and the printer handle is always closed before any throw.
    if (StartDocPrinterW(impressora, 1, reinterpret_cast<LPBYTE>(&doc)) == 0) {
      erro = GetLastError();
    } else {
      bool escrito = StartPagePrinter(impressora) != 0;
      for (std::size_t i = 0; escrito && i < partes.size(); ++i)
        escrito = WritePrinter(impressora, const_cast<char*>(partes[i].data()), static_cast<DWORD>(partes[i].size()),
                               &escritos) &&
                  escritos == partes[i].size();
      if (!escrito) {
        // Read before EndPagePrinter and EndDocPrinter, which could replace the last error.
        erro = GetLastError();
        // A write can fail or fall short without setting an error; this code still makes it a
        // failure.
        if (erro == ERROR_SUCCESS) erro = ERROR_WRITE_FAULT;
      }
      EndPagePrinter(impressora);
      EndDocPrinter(impressora);
    }
    ClosePrinter(impressora);
    if (erro != ERROR_SUCCESS) throw EPexETQ(FalhaDoWindows(erro), MensagemDoWindows(erro));
  }

  void Fechar() override {}

 private:
  std::string fila_;
};

}  // namespace

// WritePrinter hands the bytes to the local spooler, which does not wait on the printer.
std::unique_ptr<PexPortBackend> CriarPortaImpressora(std::string fila, int /*timeOutMs*/) {
  // The time-out is ignored.
  return std::make_unique<PortaWinspool>(std::move(fila));
}

}  // namespace portas
}  // namespace etq
