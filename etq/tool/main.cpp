// etq: runs the driver calls of a script (a file named on the command line,
// or standard input) on one label driver.

#include <fstream>
#include <iostream>

#include "etq/PexETQ.h"
#include "etq/tool/EtqScript.h"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "uso: etq [script]\n";
    return 2;
  }
  std::ifstream arquivo;
  if (argc == 2) {
    arquivo.open(argv[1], std::ios::binary);
    if (!arquivo) {
      std::cerr << "não foi possível abrir o script " << argv[1] << '\n';
      return 2;
    }
  }
  etq::TPexETQ driver;
  return etq::script::ExecutarScript(argc == 2 ? static_cast<std::istream&>(arquivo) : std::cin, driver, std::cout,
                                     std::cerr);
}
