#pragma once
// The etq tool's command line, read with getopt_long: what to do and with
// which options. Exit statuses: 0 done, 1 the driver or the port failed,
// 2 a wrong command line or an unreadable script or file, 3 the preview's
// self-check has findings (the man page lists them).

#include <optional>
#include <ostream>
#include <string>

namespace etq::script {

inline constexpr int kSaidaUsoErrado = 2;

struct LinhaComando {
  enum class Acao { Executar, Ajuda, Versao };
  Acao acao = Acao::Executar;
  std::string pasta;  // --preview, or the virtual printer's folder
  std::string script;
  std::string arquivo;
  std::string linguagem;
  std::string endereco;
  std::optional<int> porta;  // the virtual printer's
  std::optional<int> dpi;
  double largura = 100;  // the label stock in millimetres
  double altura = 25;
  bool temScript = false;
};

// The usage, for --help and after a wrong command line.
extern const char* const kUso;

// Nothing when the command line is wrong: the reason goes to `erros`. Reads the arguments again from the start on every
// call.
std::optional<LinhaComando> LerLinhaComando(int argc, char** argv, std::ostream& erros);

}  // namespace etq::script
