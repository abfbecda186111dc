// The etq tool: its script reader, the overload forms it picks, and the exit
// statuses of the program itself.

#include <gtest/gtest.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/etq/ApoioDriver.h"
#include "tests/etq/ApoioWriters.h"
#include "ferramentas/etq/EtqScript.h"

using namespace etq;
using etq_teste::DriverCapturado;
using etq_teste::LerArquivo;
namespace fs = std::filesystem;

namespace {

// Holds the exit status returned by ExecutarScript together with everything it wrote to its output
// and error streams, so a test can check each one apart.
struct Resultado {
  int status;
  std::string saida, erros;
};

// Runs a script text in this process against the given driver, through string streams only: no
// files and no child process.
Resultado Rodar(const std::string& script, TPexETQ& etq) {
  std::istringstream entrada(script);
  std::ostringstream saida, erros;
  const int status = script::ExecutarScript(entrada, etq, saida, erros);
  return {status, saida.str(), erros.str()};
}

// A path as the system's shell takes it as one word.
std::string Citado(fs::path p) {
#ifdef _WIN32
  // make_preferred turns forward slashes into backslashes, so cmd.exe is given a native path
  // inside double quotes.
  return '"' + p.make_preferred().string() + '"';
#else
  // Single quotes keep spaces and shell characters in the path literal for /bin/sh.
  return "'" + p.string() + "'";
#endif
}

// What the tool wrote to a redirected output, read as text (its line ends are the system's).
std::string LerTexto(const fs::path& p) {
  // Opened without std::ios::binary, so on Windows the tool's CRLF line ends come back as a plain
  // \n and the expected strings need only \n.
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a command line and returns the program's exit status.
int Executar(const std::string& comando) {
#ifdef _WIN32
  // cmd.exe drops the outer quotes of a line that starts with one.
  return std::system(('"' + comando + '"').c_str());
#else
  // std::system returns the shell's wait status, not the exit code: WEXITSTATUS is read only when
  // the shell exited normally, and death by a signal gives -1, which no test expects.
  const int status = std::system(comando.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

// The system's command that writes a file to standard output.
#ifdef _WIN32
constexpr const char* kListar = "type ";
#else
// Used in the pipe mode of the long-script test, so the script reaches the tool through standard
// input.
constexpr const char* kListar = "cat ";
#endif

fs::path PastaDoTeste() {
  // The process id in the name keeps two runs of the test binary from sharing a folder;
  // create_directories does nothing when it already exists.
  const fs::path pasta = fs::temp_directory_path() / ("etq-script-" + std::to_string(::getpid()));
  fs::create_directories(pasta);
  return pasta;
}

}  // namespace

TEST(EtqScript, DemoScriptReadsAsSevenCalls) {
  // ETQ_FONTES names the source tree at build time; the ASSERT stops the test when the demo script
  // is not there.
  std::ifstream demo(fs::path(ETQ_FONTES) / "scripts" / "demo-label.etq");
  ASSERT_TRUE(demo);
  // LerScript only parses and returns the calls without running any, so no driver is needed here.
  const auto chamadas = script::LerScript(demo);
  ASSERT_EQ(chamadas.size(), 7u);
  EXPECT_EQ(chamadas[0].Nome, "Modelo");
  EXPECT_EQ(chamadas[6].Nome, "Imprimir");
}

TEST(EtqScript, OverloadFormsFollowTheArguments) {
  // Each line must add exactly one block to the command list, and bloco is that block's expected
  // text.
  const struct {
    const char* linha;
    const char* bloco;  // the block added to the list
  } casos[] = {
      // Quoted "10" is font "1"; a bare 10 would be font "A".
      {"ImprimirTexto orNormal \"10\" 1 1 20 90 X 0 False", "111100000200090X"},
      {"ImprimirTexto orNormal 4 1 1 20 90 \"A \\\"B\\\" C\\\\D\" 0 False", "141100000200090A \"B\" C\\D"},
      // A member is named by the writer; a text type is taken as it is.
      {"ImprimirBarras orNormal barEAN13 2 2 50 90 \"2000000000015\" 65 becNAO", "1f22065005000902000000000015"},
      {"ImprimirBarras orNormal \"barEAN13\" 2 2 50 90 1 65 becSIM", "1B22065005000901"},
      {"ImprimirBarras orNormal F \"b\" \"3\" 50 90 1 65 becSIM", "1FB3065005000901"},
      {"ImprimirLinha 10 20 50 2", "1X1100000100020L050002"},
      {"ImprimirCaixa 10 20 50 30 2 3", "1X1100000100020B050030003002"},
      {"ImprimirImagem 2 10 20 logo", "1Y0200000100020LOGO"},
  };
  // A fresh DriverCapturado for each case keeps the list count of one case from carrying into the
  // next.
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.linha);
    DriverCapturado d;
    const Resultado r = Rodar(std::string(caso.linha) + "\n", d.etq);
    ASSERT_EQ(r.status, 0) << r.erros;
    // A count of 1 shows that the line chose a single overload and added exactly one block.
    ASSERT_EQ(d.etq.ListaCmd().Count(), 1);
    EXPECT_EQ(d.etq.ListaCmd()[0], caso.bloco);
  }
  DriverCapturado d;
  // A bare 10 picks the numeric font overload, and 10 lies outside 0 to 9, so the driver refuses
  // it: status 1 and a message with no line number.
  const Resultado r = Rodar("ImprimirTexto orNormal 10 1 1 20 90 X 0 False\n", d.etq);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.erros, "Fonte deve ser de 0 a 9\n");
}

// The script opens with a UTF-8 byte order mark, a comment line, a blank line, leading spaces and
// spaces around the equals sign, all of which the reader must skip.
TEST(EtqScript, PropertiesAndImages) {
  const fs::path pasta = PastaDoTeste();
  const std::string pcx = etq_teste::Pcx();
  std::ofstream(pasta / "logo.pcx", std::ios::binary) << pcx;
  // The same PCX bytes under a second name; the .dat extension tells nothing, so the second call
  // names the PCX format explicitly.
  std::ofstream(pasta / "logo.dat", std::ios::binary) << pcx;
  DriverCapturado d;
  const Resultado r = Rodar(
      "\xEF\xBB\xBF# settings, in a file that starts with a byte order mark\n"
      "\n"
      "  Temperatura = 15\n"
      "Velocidade=2\n"
      "LimparMemoria = False\n"
      "Unidade = etqMilimetros\n"
      "DPI = dpi300\n"
      "Avanco = 5\n"
      "BackFeed = bfOn\n"
      "Origem = ogTop\n"
      "MargemEsquerda = 3\n"
      "Porta = USB\n"
      "CarregarImagem \"" +
          (pasta / "logo.pcx").string() +
          "\" logo True\n"
          "CarregarImagem \"" +
          (pasta / "logo.dat").string() +
          "\" logo False PCX\n"
          "Ativo = False\n",
      d.etq);
  // On failure the error stream is printed beside the status.
  ASSERT_EQ(r.status, 0) << r.erros;
  EXPECT_EQ(d.etq.Temperatura(), 15);
  EXPECT_EQ(d.etq.Velocidade(), 2);
  EXPECT_FALSE(d.etq.LimparMemoria());
  EXPECT_EQ(d.etq.Unidade(), TPexETQUnidade::etqMilimetros);
  EXPECT_EQ(d.etq.DPI(), TPexETQDPI::dpi300);
  EXPECT_EQ(d.etq.Avanco(), 5);
  EXPECT_EQ(d.etq.BackFeed(), TPexETQBackFeed::bfOn);
  EXPECT_EQ(d.etq.Origem(), TPexETQOrigem::ogTop);
  EXPECT_EQ(d.etq.MargemEsquerda(), 3);
  EXPECT_FALSE(d.etq.Ativo());
  // Property settings send nothing to the port; only the two image loads do, one send each.
  ASSERT_EQ(d.envios.size(), 2u);
  // The True and False arguments of the two loads differ in the header by one letter, P against p,
  // and the PCX bytes follow unchanged.
  EXPECT_EQ(d.envios[0], "\x02IAPLOGO\r" + pcx);
  EXPECT_EQ(d.envios[1], "\x02IApLOGO\r" + pcx);
  // Each image load reports the port it used on standard output.
  EXPECT_EQ(r.saida, "Imagem enviada para USB\nImagem enviada para USB\n");
  fs::remove_all(pasta);
}

// Read errors give status 2 and a message prefixed with the line number.
TEST(EtqScript, LinesThatCannotBeRead) {
  const struct {
    const char* script;
    const char* erro;
  } casos[] = {
      {"Imprimir 1 0\nFaz 1\n", "linha 2: operação desconhecida: Faz\n"},
      {"Cor = azul\n", "linha 1: propriedade desconhecida: Cor\n"},
      {"Porta = a b\n", "linha 1: Porta = espera um único valor\n"},
      {"Temperatura = dez\n", "linha 1: Temperatura: argumento 1 (dez) deve ser um número inteiro\n"},
      {"Modelo = orNormal\n", "linha 1: Modelo: argumento 1 (orNormal) deve ser um membro de TPexETQModelo\n"},
      {"Ativo = \"True\"\n", "linha 1: Ativo: argumento 1 (True) deve ser True ou False\n"},
      {"FinalizarEtiqueta 1\n", "linha 1: FinalizarEtiqueta espera 2 argumento(s), recebeu 1\n"},
      {"ImprimirTexto orNormal 1 1 1 20 90 \"X 0 False\n", "linha 1: aspas sem fechamento\n"},
      {"ImprimirBarras orNormal barEAN13 \"2\" 2 50 90 1 65 becSIM\n",
       "linha 1: ImprimirBarras: argumento 3 (2) deve ser um número inteiro\n"},
      {"CarregarImagem a b\n", "linha 1: CarregarImagem espera 4 argumento(s), recebeu 2\n"},
      {"\"Imprimir\" 1 0\n", "linha 1: a linha deve começar pelo nome de uma operação\n"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.script);
    DriverCapturado d;
    const Resultado r = Rodar(caso.script, d.etq);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.erros, caso.erro);
    // Nothing of a broken script runs.
    EXPECT_TRUE(d.envios.empty());
    EXPECT_FALSE(d.etq.Ativo());
  }
}

// Status 1 with a bare driver message sets a driver error apart from a read error.
TEST(EtqScript, StopsAtTheFirstDriverError) {
  DriverCapturado d;
  const Resultado r = Rodar("Temperatura = 25\nImprimirLinha 1 1 1 1\nIniciarEtiqueta\nImprimirLinha 2 2 2 2\n", d.etq);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.erros, "Temperatura deve ser de 0 a 20\n");
  // One block reached the list before the driver refused, so the script stops at the error rather
  // than running its later lines.
  EXPECT_EQ(d.etq.ListaCmd().Count(), 1);
}

// The program itself, as a shop would run it.
TEST(EtqTool, ExitStatusesAndTheDemoLabel) {
  const fs::path pasta = PastaDoTeste();
  const fs::path arquivo = pasta / "etiqueta.prn";
  // Writes the script to a file and runs the tool binary on it, with standard output and standard
  // error redirected to files and every path quoted.
  const auto rodar = [&](const std::string& script) {
    std::ofstream(pasta / "script.etq") << script;
    return Executar(Citado(ETQ_TOOL) + ' ' + Citado(pasta / "script.etq") + " >" + Citado(pasta / "saida") + " 2>" +
                    Citado(pasta / "erros"));
  };

  std::string demo = LerArquivo(fs::path(ETQ_FONTES) / "scripts" / "demo-label.etq");
  const std::string portaDemo = "FILE:/tmp/label.prn";
  // The demo's port is pointed into the test folder; if the demo no longer contains portaDemo,
  // find returns npos and replace throws std::out_of_range.
  demo.replace(demo.find(portaDemo), portaDemo.size(), "FILE:" + arquivo.string());
  EXPECT_EQ(rodar(demo), 0);
  // The exact bytes the demo sends to the port, each command ending in \r.
  EXPECT_EQ(LerArquivo(arquivo),
            "\x02L\r\x02m\r\x02Q\rH10\rD11\r111100000200090ARROZ TIPO 1 5KG\r1F22065005000902000000000015\r"
            "Q0001\rE\r\x02"
            "f820\r\x02Q\r");
  EXPECT_EQ(LerTexto(pasta / "saida"), "Etiquetas enviadas para FILE:" + arquivo.string() + "\n");

  // 10000 copies is beyond 1 to 9999, so the driver refuses it with status 1.
  EXPECT_EQ(rodar("Modelo = etqPpla\nPorta = USB\nImprimir 10000 0\n"), 1);
  EXPECT_EQ(LerTexto(pasta / "erros"), "NumCopias deve ser de 1 a 9999\n");

  EXPECT_EQ(rodar("Modelo = etqPpla\n\n# comment\nImprimr 1 0\n"), 2);
  EXPECT_EQ(LerTexto(pasta / "erros"), "linha 4: operação desconhecida: Imprimr\n");
  fs::remove_all(pasta);
}

// --help and --version answer on standard output; a wrong option on standard error.
TEST(EtqTool, HelpVersionAndAWrongOption) {
  const fs::path pasta = PastaDoTeste();
  const auto rodar = [&](const std::string& argumentos) {
    return Executar(Citado(ETQ_TOOL) + ' ' + argumentos + " >" + Citado(pasta / "saida") + " 2>" +
                    Citado(pasta / "erros"));
  };
  EXPECT_EQ(rodar("--help"), 0);
  // rfind with position 0 only checks that the help text starts with the usage line; the rest is
  // not checked.
  EXPECT_EQ(LerTexto(pasta / "saida").rfind("uso: etq [script]\n", 0), 0u);
  EXPECT_EQ(LerTexto(pasta / "erros"), "");
  EXPECT_EQ(rodar("--version"), 0);
  // ETQ_VERSAO is a string literal joined to the expected text at compile time.
  EXPECT_EQ(LerTexto(pasta / "saida"), "etq (Etiquetas) " ETQ_VERSAO "\n");
  // An option with no value is a usage error: status 2 and nothing on standard output.
  EXPECT_EQ(rodar("--preview"), 2);
  EXPECT_EQ(LerTexto(pasta / "saida"), "");
  EXPECT_EQ(LerTexto(pasta / "erros"), "etq: falta o valor de --preview\nVeja etq --help.\n");
  fs::remove_all(pasta);
}

// A file is read twice (checked, then run a slice at a time) and standard input once:
// either way a line that cannot be read, past the first slices, sends nothing,
// and a good script prints the same bytes.
TEST(EtqTool, ALongScriptIsCheckedWholeFromAFileOrAPipe) {
  const fs::path pasta = PastaDoTeste();
  const fs::path arquivo = pasta / "etiquetas.prn";
  // The quotes keep the whole FILE: value one word, since Porta takes a single value.
  std::string script = "Modelo = etqZPLII\nPorta = \"FILE:" + arquivo.string() + "\"\n";
  for (int i = 0; i < 3000; ++i)
    script += "IniciarEtiqueta\nImprimirTexto orNormal 1 1 1 10 10 \"ITEM " + std::to_string(i) +
              "\" 0 False\nFinalizarEtiqueta 1 0\n";
  script += "Imprimir 1 0\n";
  // The script is larger than three 64 KiB slices, so the bad last line lies past the first slices
  // the tool reads.
  ASSERT_GT(script.size(), 3u * 64 * 1024);
  std::ofstream(pasta / "bom.etq") << script;
  std::ofstream(pasta / "quebrado.etq") << script << "Imprimr 1 0\n";
  const std::string ferramenta = Citado(ETQ_TOOL),
                    saida = " >" + Citado(pasta / "saida") + " 2>" + Citado(pasta / "erros");

  std::string primeiros;
  for (const std::string& modo : {std::string("arquivo"), std::string("pipe")}) {
    SCOPED_TRACE(modo);
    auto rodar = [&](const char* nome) {
      // The output file is deleted before every run so that the exists check cannot see a file
      // left by an earlier run.
      fs::remove(arquivo);
      const std::string caminho = Citado(pasta / nome);
      return Executar(modo == "arquivo" ? ferramenta + ' ' + caminho + saida
                                        : kListar + caminho + " | " + ferramenta + saida);
    };
    EXPECT_EQ(rodar("quebrado.etq"), 2);
    EXPECT_EQ(LerTexto(pasta / "erros"), "linha 9004: operação desconhecida: Imprimr\n");
    // The port file is never created, showing that the broken script sent nothing.
    EXPECT_FALSE(fs::exists(arquivo));

    EXPECT_EQ(rodar("bom.etq"), 0);
    const std::string bytes = LerArquivo(arquivo);
    // The field of the last label, 2999, shows that the whole script ran.
    EXPECT_NE(bytes.find("^FDITEM 2999^FS"), std::string::npos);
    // The first mode's bytes are kept, and the second mode must produce the same bytes.
    if (primeiros.empty())
      primeiros = bytes;
    else
      EXPECT_EQ(bytes, primeiros);
  }
  fs::remove_all(pasta);
}
