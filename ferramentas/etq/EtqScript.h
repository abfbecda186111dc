#pragma once
// Scripts of the etq tool: one driver call per line.
//
//   # comment                      blank lines and lines beginning with # are skipped
//   Porta = "FILE:/tmp/label.prn"  Name = value sets a property of TPexETQ
//   FinalizarEtiqueta 1 600        an operation and its arguments, separated by blanks
//
// Arguments: enumeration members by name, True or False, whole numbers in
// decimal, texts in double quotes (with \" and \\ inside) or as one word.
// The form of an overloaded operation follows the kinds of its arguments.

#include <functional>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "etq/PexETQ.h"

namespace etq::script {

// A line that cannot be turned into a driver call.
class ErroSintaxe : public std::runtime_error {
 public:
  ErroSintaxe(int aLinha, const std::string& aMotivo)
      : std::runtime_error("linha " + std::to_string(aLinha) + ": " + aMotivo), linha_(aLinha) {}
  int Linha() const { return linha_; }

 private:
  int linha_;
};

// One call read from a script, ready to run on a driver.
struct Chamada {
  int Linha = 0;
  std::string Nome;
  // Runs the call; it tells what it sent, if anything, on the output.
  std::function<void(TPexETQ&, std::ostream&)> Executar;
};

// Reads every call of a script; the first line that cannot be read raises
// ErroSintaxe, so nothing runs from a broken script.
std::vector<Chamada> LerScript(std::istream& aScript);

// Reads and runs a script on the driver. Returns the exit status: 0 when
// every call ran, 1 at the first driver error (its message on aErros), 2 for
// a line that cannot be read (named on aErros). Calls for which aExecutar
// says false are skipped (the preview keeps the script's port out).
int ExecutarScript(std::istream& aScript, TPexETQ& aETQ, std::ostream& aSaida, std::ostream& aErros,
                   const std::function<bool(const Chamada&)>& aExecutar = nullptr);

}  // namespace etq::script
