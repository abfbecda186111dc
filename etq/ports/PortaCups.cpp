// Printer queues of CUPS: each send is one raw job of one document.
#include <cups/cups.h>

#include "etq/ports/PexPortas.h"

namespace etq {

std::vector<std::string> ImpressorasInstaladas() {
  cups_dest_t* dests = nullptr;
  const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  std::vector<std::string> nomes;
  for (int i = 0; i < n; ++i)
    if (!dests[i].instance) nomes.emplace_back(dests[i].name);
  cupsFreeDests(n, dests);
  return nomes;
}

namespace portas {

std::string ImpressoraPadrao() {
  cups_dest_t* dests = nullptr;
  const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  std::string padrao;
  for (int i = 0; i < n && padrao.empty(); ++i)
    if (dests[i].is_default) padrao = dests[i].name;
  cupsFreeDests(n, dests);
  return padrao;
}

namespace {

// The document's name in the queue.
constexpr const char* kNomeDocumento = "Etiquetas";

class PortaCups final : public PexPortBackend {
 public:
  explicit PortaCups(std::string fila) : fFila(std::move(fila)) {}

  void Abrir() override {}

  void Enviar(const AnsiString& bytes) override {
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, fFila.c_str(), kNomeDocumento, 0, nullptr);
    if (job == 0) Falhar();
    bool ok = cupsStartDocument(CUPS_HTTP_DEFAULT, fFila.c_str(), job, kNomeDocumento, CUPS_FORMAT_RAW, 1) ==
              HTTP_STATUS_CONTINUE;
    ok = ok && cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE;
    // The document is always finished, so a failed write leaves no request half-open.
    const bool terminado = cupsFinishDocument(CUPS_HTTP_DEFAULT, fFila.c_str()) == IPP_STATUS_OK;
    if (!ok || !terminado) {
      const std::string erro = cupsLastErrorString();
      cupsCancelJob2(CUPS_HTTP_DEFAULT, fFila.c_str(), job, 0);
      throw EPexETQ(erro);
    }
  }

  void Fechar() override {}

 private:
  // libcups does not always say "not found" for a queue that is gone, so
  // the queue is looked up again.
  [[noreturn]] void Falhar() const {
    const std::string erro = cupsLastErrorString();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, fFila.c_str(), nullptr);
    if (!dest) throw EPexETQ("Impressora não encontrada [" + fFila + "]");
    cupsFreeDests(1, dest);
    throw EPexETQ(erro);
  }

  std::string fFila;
};

}  // namespace

std::unique_ptr<PexPortBackend> CriarPortaImpressora(std::string fila) {
  return std::make_unique<PortaCups>(std::move(fila));
}

}  // namespace portas
}  // namespace etq
