#pragma once
// etq --impressora-virtual: a label printer on a TCP port that prints to a
// folder. Each job (a connection, or what a connection sent before it fell
// silent) is rendered into a folder of its own, job-0001, job-0002, …, with
// the bytes received (job.prn), one PNG per label and the self-check's
// findings (achados.txt).

#include <functional>
#include <ostream>
#include <string>

#include "ferramentas/etq/Previa.h"

namespace etq::script {

struct OpcoesImpressora {
  std::string Endereco = "127.0.0.1";  // the loopback: other machines only when asked
  unsigned short Porta = 9100;         // 0: any free port
  std::string Pasta;
  OpcoesPrevia Previa;
  int SilencioMs = 3000;  // a connection kept open ends its job after this much silence
};

// Listens until SIGINT or SIGTERM, then renders what the open connections
// have sent and returns 0; 1 when the port cannot be opened. Says on `saida`
// where it listens and each job it rendered.
int ExecutarImpressoraVirtual(const OpcoesImpressora& aOpcoes, std::ostream& saida, std::ostream& erros);

}  // namespace etq::script
