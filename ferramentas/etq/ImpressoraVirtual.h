#pragma once
// etq --impressora-virtual: a label printer on a TCP port that prints to a
// folder. Each job (a connection, or what a connection sent before it fell
// silent) is kept in a folder of its own, job-0001, job-0002, …, with the
// bytes received (job.prn), one PNG per label and the self-check's findings
// (achados.txt). Many printers may send at once: reception never waits for
// the drawing, which runs on a worker of its own.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ferramentas/etq/Previa.h"

namespace etq::script {

struct OpcoesImpressora {
  std::string Endereco = "127.0.0.1";  // the loopback: other machines only when asked
  unsigned short Porta = 9100;         // 0: any free port
  std::string Pasta;
  OpcoesPrevia Previa;
  int SilencioMs = 3000;  // a connection kept open ends its job after this much silence
  int OciosoMs = 60000;   // and is closed after this much
  // What one peer, and all of them together, may make it hold; past these a
  // connection is refused or a job cut or left undrawn, each with a finding.
  std::size_t MaximoConexoes = 64;
  std::size_t MaximoBytesTrabalho = std::size_t{16} << 20;
  std::size_t MaximoMemoria = std::size_t{64} << 20;       // the jobs being received or waiting to be drawn
  std::uintmax_t MaximoDisco = std::uintmax_t{512} << 20;  // the jobs' bytes kept in this run
  std::size_t MaximoFila = 4;                              // jobs waiting to be drawn
};

// A job as a connection delivered it, with what was cut from it.
struct TrabalhoRecebido {
  std::string Bytes;
  std::vector<std::string> Achados;
};

// What one connection sends, apart from its socket: the job's bytes within
// the caps and the host status requests (~HS) to answer, found even when a
// request is split between reads.
class Recepcao {
 public:
  explicit Recepcao(std::size_t maximoBytes) : maximo_(maximoBytes) {}

  // Keeps what fits of `bloco`, at most `livre` more bytes (the memory left
  // to all the printer's jobs); says how many status requests it completed.
  int Receber(std::string_view bloco, std::size_t livre);
  std::size_t Tamanho() const { return bytes_.size(); }

  // The job received so far, when it is one (bytes that only ask for the
  // status are none); the next job starts empty.
  std::optional<TrabalhoRecebido> Terminar();

 private:
  std::size_t maximo_;
  std::string bytes_;
  std::size_t verificado_ = 0;  // where the search for ~HS goes on
  bool cortadoNoMaximo_ = false, cortadoNaMemoria_ = false;
};

// The answer of a ready Zebra printer to ~HS.
std::string_view EstadoPronto();

// Listens until SIGINT or SIGTERM, then keeps what the open connections have
// sent (drawn within a second, or left undrawn with a finding) and returns 0;
// 1 when the port cannot be opened. Says on `saida` where it listens and each
// job it drew, on `erros` the findings.
int ExecutarImpressoraVirtual(const OpcoesImpressora& aOpcoes, std::ostream& saida, std::ostream& erros);

}  // namespace etq::script
