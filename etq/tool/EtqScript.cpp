/*
 * Parses a line-based script of label-driver calls and turns each line into a closure that calls
 * one TPexETQ method with arguments already checked and converted. A line is either "Name =
 * value", routed to Propriedade, or an operation name followed by arguments, routed to Operacao.
 * Separar splits bare words and quoted texts, and Leitor converts each argument or throws
 * ErroSintaxe naming the line and the argument. LerScript keeps every call. ExecutarScript reads
 * the stream once only to check it, rewinds, then reads it again and runs each call as it is
 * parsed.
 */
#include "EtqScript.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

namespace etq::script {

namespace {

// One argument as written; Aspas keeps a quoted "5" apart from a bare 5, because numbers, booleans
// and member names are accepted only bare.
struct Argumento {
  bool Aspas = false;  // written between double quotes
  std::string Texto;
};

// '\r' counts as blank, so the carriage return of a CRLF line never ends up inside an argument.
bool EhBranco(char c) { return c == ' ' || c == '\t' || c == '\r'; }
// The cast to unsigned char keeps bytes above 127, such as UTF-8 letters, away from isalnum's
// undefined negative range.
bool EhIdentificador(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The arguments of a line into args, whose storage serves every line.
void Separar(std::string_view linha, int numero, std::vector<Argumento>& args) {
  // The vector is shared across lines, so the previous line's arguments are dropped first.
  args.clear();
  std::size_t i = 0;
  while (true) {
    while (i < linha.size() && EhBranco(linha[i])) ++i;
    // At the end of the line args holds every word; a line of only blanks gives an empty args.
    if (i == linha.size()) return;
    Argumento arg;
    if (linha[i] == '"') {
      arg.Aspas = true;
      ++i;
      bool fechado = false;
      while (i < linha.size()) {
        const char c = linha[i++];
        if (c == '"') {
          fechado = true;
          break;
        }
        // A backslash escapes only a quote or another backslash: "a\"b" gives a"b, while in "C:\x"
        // the backslash is kept as written.
        if (c == '\\' && i < linha.size() && (linha[i] == '"' || linha[i] == '\\')) {
          arg.Texto += linha[i++];
        } else {
          arg.Texto += c;
        }
      }
      if (!fechado) throw ErroSintaxe(numero, "aspas sem fechamento");
      // A closing quote must be followed by a blank or the end of the line, so "ab"cd is rejected
      // rather than split.
      if (i < linha.size() && !EhBranco(linha[i])) throw ErroSintaxe(numero, "falta um espaço depois das aspas");
    } else {
      while (i < linha.size() && !EhBranco(linha[i])) {
        // A quote inside a bare word, as in ab"cd, is an error rather than the start of a text.
        if (linha[i] == '"') throw ErroSintaxe(numero, "aspas no meio de uma palavra");
        arg.Texto += linha[i++];
      }
    }
    args.push_back(std::move(arg));
  }
}

// Reads the arguments of one call, telling which one is wrong.
class Leitor {
 public:
  // Holds a reference to the argument vector, which the next line reuses, so a Leitor serves only
  // while its own line is read; the closures capture converted values, never the Leitor.
  Leitor(const std::vector<Argumento>& args, int linha, const std::string& nome)
      : fArgs(args), fLinha(linha), fNome(nome) {}

  // The message gives the 1-based position and the argument as written, for example "argumento 3
  // (x) deve ser um número inteiro".
  [[noreturn]] void Erro(std::size_t i, const std::string& esperado) const {
    throw ErroSintaxe(
        fLinha, fNome + ": argumento " + std::to_string(i + 1) + " (" + fArgs[i].Texto + ") deve ser " + esperado);
  }

  // Callers check the count before indexing, since the converters below index fArgs without
  // checking bounds.
  void Quantidade(std::size_t n) const {
    if (fArgs.size() != n)
      throw ErroSintaxe(
          fLinha, fNome + " espera " + std::to_string(n) + " argumento(s), recebeu " + std::to_string(fArgs.size()));
  }

  // from_chars must consume the whole text and fit in int, so "12a", "" and "+5" fail, as does a
  // value beyond int's range; quoted texts are never numbers.
  bool EhNumero(std::size_t i) const {
    if (fArgs[i].Aspas) return false;
    int v;
    const std::string& t = fArgs[i].Texto;
    const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), v);
    return erro == std::errc() && fim == t.data() + t.size();
  }

  // EhNumero has already proved that the text parses, so the second from_chars cannot fail.
  int Numero(std::size_t i) const {
    if (!EhNumero(i)) Erro(i, "um número inteiro");
    int v = 0;
    std::from_chars(fArgs[i].Texto.data(), fArgs[i].Texto.data() + fArgs[i].Texto.size(), v);
    return v;
  }

  std::string Texto(std::size_t i) const { return fArgs[i].Texto; }
  bool Aspas(std::size_t i) const { return fArgs[i].Aspas; }

  // Only the bare, case-sensitive words True and False are accepted; Erro never returns, so the
  // function cannot end without a value.
  bool Booleano(std::size_t i) const {
    if (!fArgs[i].Aspas) {
      if (fArgs[i].Texto == "True") return true;
      if (fArgs[i].Texto == "False") return false;
    }
    Erro(i, "True ou False");
  }

  // Tests membership without throwing, so a caller can choose an overload before committing to a
  // conversion.
  template <typename E, int N>
  bool EhMembro(std::size_t i) const {
    return !fArgs[i].Aspas && Procurar<E, N>(fArgs[i].Texto) >= 0;
  }

  template <typename E, int N>
  E Membro(std::size_t i, const char* tipo) const {
    // A quoted argument never matches a member name, even when its text is one.
    const int v = fArgs[i].Aspas ? -1 : Procurar<E, N>(fArgs[i].Texto);
    if (v < 0) Erro(i, std::string("um membro de ") + tipo);
    return static_cast<E>(v);
  }

 private:
  // A linear search over the values 0..N-1, comparing each value's NomeMembro with the text; it
  // returns -1 when no name matches, so N has to cover every member a script may name.
  template <typename E, int N>
  static int Procurar(const std::string& nome) {
    for (int v = 0; v < N; ++v)
      if (NomeMembro(static_cast<E>(v)) == nome) return v;
    return -1;
  }

  const std::vector<Argumento>& fArgs;
  int fLinha;
  std::string fNome;
};

using Modelo = TPexETQModelo;
using Unidade = TPexETQUnidade;
using DPI = TPexETQDPI;
using Orientacao = TPexETQOrientacao;
using ExibeCodigo = TPexETQBarraExibeCodigo;
using BackFeed = TPexETQBackFeed;
using Origem = TPexETQOrigem;
using TipoCodBarra = TPexTipoCodBarra;

using Acao = std::function<void(TPexETQ&, std::ostream&)>;

// Runs a call and says where its bytes went (oQue ends with "para ").
template <typename F>
Acao Enviando(F f, const char* oQue) {
  // The message is written only after f returns, so a call that throws prints nothing, and it
  // shows the port as it stands after the call.
  return [f = std::move(f), oQue](TPexETQ& e, std::ostream& saida) {
    f(e);
    saida << oQue << e.Porta() << '\n';
  };
}

// One closure per call: the script's calls are many, each kept until it runs.
template <typename F>
Acao Simples(F f) {
  // For calls that report nothing, the output stream is ignored.
  return [f = std::move(f)](TPexETQ& e, std::ostream&) { f(e); };
}

// Each branch converts its value now, so a bad value raises ErroSintaxe while the script is being
// read, and the closure stores only the converted value; an unknown name gives nullptr, which the
// caller reports.
Acao Propriedade(const std::string& nome, const Leitor& l) {
  if (nome == "Modelo") return Simples([v = l.Membro<Modelo, 5>(0, "TPexETQModelo")](TPexETQ& e) { e.Modelo(v); });
  if (nome == "Porta") return Simples([v = l.Texto(0)](TPexETQ& e) { e.Porta(v); });
  if (nome == "Unidade") return Simples([v = l.Membro<Unidade, 4>(0, "TPexETQUnidade")](TPexETQ& e) { e.Unidade(v); });
  if (nome == "DPI") return Simples([v = l.Membro<DPI, 3>(0, "TPexETQDPI")](TPexETQ& e) { e.DPI(v); });
  if (nome == "Temperatura") return Simples([v = l.Numero(0)](TPexETQ& e) { e.Temperatura(v); });
  if (nome == "Velocidade") return Simples([v = l.Numero(0)](TPexETQ& e) { e.Velocidade(v); });
  if (nome == "Avanco") return Simples([v = l.Numero(0)](TPexETQ& e) { e.Avanco(v); });
  if (nome == "LimparMemoria") return Simples([v = l.Booleano(0)](TPexETQ& e) { e.LimparMemoria(v); });
  if (nome == "BackFeed")
    return Simples([v = l.Membro<BackFeed, 3>(0, "TPexETQBackFeed")](TPexETQ& e) { e.BackFeed(v); });
  if (nome == "Origem") return Simples([v = l.Membro<Origem, 3>(0, "TPexETQOrigem")](TPexETQ& e) { e.Origem(v); });
  if (nome == "MargemEsquerda") return Simples([v = l.Numero(0)](TPexETQ& e) { e.MargemEsquerda(v); });
  if (nome == "ArqLOG") return Simples([v = l.Texto(0)](TPexETQ& e) { e.ArqLOG(v); });
  if (nome == "Ativo") return Simples([v = l.Booleano(0)](TPexETQ& e) { e.Ativo(v); });
  return nullptr;
}

// Reads the whole file as bytes; it is called when the call runs, not when the script is read, so
// a missing file surfaces as a runtime exception rather than a syntax error.
AnsiString LerArquivoImagem(const std::string& caminho) {
  std::ifstream arquivo(caminho, std::ios::binary);
  if (!arquivo) throw EPexETQ("Arquivo " + caminho + " não encontrado");
  return {std::istreambuf_iterator<char>(arquivo), std::istreambuf_iterator<char>()};
}

// Argument order: orientation, font, mh, mv, v, h, text, sub-font, reverse. All arguments except
// the font are checked before the overload is chosen.
Acao ImprimirTexto(const Leitor& l) {
  l.Quantidade(9);
  const auto o = l.Membro<Orientacao, 4>(0, "TPexETQOrientacao");
  const int mh = l.Numero(2), mv = l.Numero(3), v = l.Numero(4), h = l.Numero(5);
  const std::string texto = l.Texto(6);
  const int subFonte = l.Numero(7);
  const bool reverso = l.Booleano(8);
  // A bare integer font, for example 3, selects the numeric overload; anything else, including a
  // quoted "3", is passed on as a font name.
  if (l.EhNumero(1))
    return Simples(
        [=, fonte = l.Numero(1)](TPexETQ& e) { e.ImprimirTexto(o, fonte, mh, mv, v, h, texto, subFonte, reverso); });
  return Simples(
      [=, fonte = l.Texto(1)](TPexETQ& e) { e.ImprimirTexto(o, fonte, mh, mv, v, h, texto, subFonte, reverso); });
}

// The barcode type in argument 1 picks the overload: a bare member name of TPexTipoCodBarra
// requires integer widths; any other type is passed as text, with text widths if either width is
// quoted and integer widths otherwise.
Acao ImprimirBarras(const Leitor& l) {
  l.Quantidade(9);
  const auto o = l.Membro<Orientacao, 4>(0, "TPexETQOrientacao");
  const int v = l.Numero(4), h = l.Numero(5);
  const std::string texto = l.Texto(6);
  const int altura = l.Numero(7);
  const auto exibe = l.Membro<ExibeCodigo, 3>(8, "TPexETQBarraExibeCodigo");
  const bool largurasTexto = l.Aspas(2) || l.Aspas(3);
  if (l.EhMembro<TipoCodBarra, 11>(1)) {
    const auto tipo = l.Membro<TipoCodBarra, 11>(1, "TPexTipoCodBarra");
    const int larga = l.Numero(2), fina = l.Numero(3);
    return Simples([=](TPexETQ& e) { e.ImprimirBarras(o, tipo, larga, fina, v, h, texto, altura, exibe); });
  }
  const std::string tipo = l.Texto(1);
  if (largurasTexto)
    return Simples([=, larga = l.Texto(2), fina = l.Texto(3)](TPexETQ& e) {
      e.ImprimirBarras(o, tipo, larga, fina, v, h, texto, altura, exibe);
    });
  const int larga = l.Numero(2), fina = l.Numero(3);
  return Simples([=](TPexETQ& e) { e.ImprimirBarras(o, tipo, larga, fina, v, h, texto, altura, exibe); });
}

// Three arguments select the overload that takes the file path; any other count must be four, and
// then the fourth is a type text and the file's bytes are passed as a stream.
Acao CarregarImagem(const Leitor& l, std::size_t n) {
  if (n == 3) {
    return Enviando([arquivo = l.Texto(0), nome = l.Texto(1),
                     flipped = l.Booleano(2)](TPexETQ& e) { e.CarregarImagem(arquivo, nome, flipped); },
                    "Imagem enviada para ");
  }
  l.Quantidade(4);
  return Enviando(
      [arquivo = l.Texto(0), nome = l.Texto(1), flipped = l.Booleano(2), tipo = l.Texto(3)](TPexETQ& e) {
        // The file is read only when the closure runs, so the bytes reflect the file's contents at
        // that moment.
        std::istringstream stream(LerArquivoImagem(arquivo), std::ios::binary);
        e.CarregarImagem(stream, nome, flipped, tipo);
      },
      "Imagem enviada para ");
}

// n is the number of arguments after the name; it is used only by CarregarImagem, whose forms
// differ by count. An unknown name gives nullptr.
Acao Operacao(const std::string& nome, const Leitor& l, std::size_t n) {
  if (nome == "Ativar" || nome == "Desativar" || nome == "IniciarEtiqueta") {
    // These three take no arguments; any extra word is an error.
    l.Quantidade(0);
    if (nome == "Ativar") return Simples([](TPexETQ& e) { e.Ativar(); });
    if (nome == "Desativar") return Simples([](TPexETQ& e) { e.Desativar(); });
    return Simples([](TPexETQ& e) { e.IniciarEtiqueta(); });
  }
  if (nome == "FinalizarEtiqueta") {
    l.Quantidade(2);
    return Simples([c = l.Numero(0), a = l.Numero(1)](TPexETQ& e) { e.FinalizarEtiqueta(c, a); });
  }
  if (nome == "Imprimir") {
    l.Quantidade(2);
    return Enviando([c = l.Numero(0), a = l.Numero(1)](TPexETQ& e) { e.Imprimir(c, a); }, "Etiquetas enviadas para ");
  }
  if (nome == "ImprimirTexto") return ImprimirTexto(l);
  if (nome == "ImprimirBarras") return ImprimirBarras(l);
  if (nome == "ImprimirLinha") {
    l.Quantidade(4);
    return Simples([v = l.Numero(0), h = l.Numero(1), lg = l.Numero(2), a = l.Numero(3)](TPexETQ& e) {
      e.ImprimirLinha(v, h, lg, a);
    });
  }
  if (nome == "ImprimirCaixa") {
    l.Quantidade(6);
    return Simples([v = l.Numero(0), h = l.Numero(1), lg = l.Numero(2), a = l.Numero(3), ev = l.Numero(4),
                    eh = l.Numero(5)](TPexETQ& e) { e.ImprimirCaixa(v, h, lg, a, ev, eh); });
  }
  if (nome == "ImprimirImagem") {
    l.Quantidade(4);
    return Simples([m = l.Numero(0), v = l.Numero(1), h = l.Numero(2), img = l.Texto(3)](TPexETQ& e) {
      e.ImprimirImagem(m, v, h, img);
    });
  }
  if (nome == "CarregarImagem") return CarregarImagem(l, n);
  if (nome == "GravarLog") {
    l.Quantidade(2);
    return Simples([t = l.Texto(0), traduz = l.Booleano(1)](TPexETQ& e) { e.GravarLog(ParaAnsi(t), traduz); });
  }
  return nullptr;
}

// A "Name = value" line gives the name and the value's text; any other line
// gives nothing.
bool SepararAtribuicao(std::string_view linha, std::string& nome, std::string_view& valor) {
  // Example: "  Porta = COM1" gives nome "Porta" and valor " COM1"; "Imprimir 1 1" returns false
  // because something other than '=' follows the identifier.
  std::size_t i = 0;
  while (i < linha.size() && EhBranco(linha[i])) ++i;
  const std::size_t inicio = i;
  while (i < linha.size() && EhIdentificador(linha[i])) ++i;
  if (i == inicio) return false;
  std::size_t j = i;
  while (j < linha.size() && EhBranco(linha[j])) ++j;
  // The '=' may have blanks before it but must come right after the identifier, so "Porta x = 1"
  // is treated as an operation line.
  if (j == linha.size() || linha[j] != '=') return false;
  nome = std::string(linha.substr(inicio, i - inicio));
  valor = linha.substr(j + 1);
  return true;
}

Chamada LerLinha(const std::string& linha, int numero, std::vector<Argumento>& args) {
  Chamada chamada;
  chamada.Linha = numero;
  std::string_view valor;
  if (SepararAtribuicao(linha, chamada.Nome, valor)) {
    Separar(valor, numero, args);
    // A value with spaces needs quotes: Porta = a b gives two arguments and is rejected.
    if (args.size() != 1) throw ErroSintaxe(numero, chamada.Nome + " = espera um único valor");
    chamada.Executar = Propriedade(chamada.Nome, Leitor(args, numero, chamada.Nome));
    if (!chamada.Executar) throw ErroSintaxe(numero, "propriedade desconhecida: " + chamada.Nome);
    return chamada;
  }
  Separar(linha, numero, args);
  // The caller skips blank lines using the same set of blank characters, so args has at least one
  // entry here.
  if (args.front().Aspas) throw ErroSintaxe(numero, "a linha deve começar pelo nome de uma operação");
  chamada.Nome = args.front().Texto;
  // Removing the name makes argument 0 in Leitor the first word after it.
  args.erase(args.begin());
  chamada.Executar = Operacao(chamada.Nome, Leitor(args, numero, chamada.Nome), args.size());
  if (!chamada.Executar) throw ErroSintaxe(numero, "operação desconhecida: " + chamada.Nome);
  return chamada;
}

}  // namespace

namespace {

// Each call of the script in turn, read as it comes.
void ParaCadaChamada(std::istream& aScript, const std::function<void(Chamada&&)>& aFazer) {
  // The argument vector is shared by every line so that its storage is reused.
  std::string linha;
  std::vector<Argumento> args;
  int numero = 0;
  // Blank and comment lines are counted as well, so error messages give the line's real number in
  // the file.
  while (std::getline(aScript, linha)) {
    ++numero;
    // Editors on Windows may start a UTF-8 file with a byte order mark.
    if (numero == 1 && linha.rfind("\xEF\xBB\xBF", 0) == 0) linha.erase(0, 3);
    const auto primeiro = linha.find_first_not_of(" \t\r");
    // Only a '#' as the first non-blank character makes a comment; a '#' later in the line is an
    // ordinary argument.
    if (primeiro == std::string::npos || linha[primeiro] == '#') continue;
    aFazer(LerLinha(linha, numero, args));
  }
}

}  // namespace

// Holds every call at once; the first line that cannot be read throws ErroSintaxe to the caller.
std::vector<Chamada> LerScript(std::istream& aScript) {
  std::vector<Chamada> chamadas;
  ParaCadaChamada(aScript, [&](Chamada&& c) { chamadas.push_back(std::move(c)); });
  return chamadas;
}

int ExecutarScript(std::istream& aScript, TPexETQ& aETQ, std::ostream& aSaida, std::ostream& aErros,
                   const std::function<bool(const Chamada&)>& aExecutar) {
  // Read twice, first only checked, so that nothing runs from a broken script
  // and a long one is never held as calls (many times its text). A stream
  // that cannot go back (a pipe) is kept as text for the second reading.
  std::istringstream copia;
  std::istream* script = &aScript;
  // tellg returns -1 for a stream that cannot report its position, and that is taken to mean it
  // cannot be rewound.
  const auto inicio = aScript.tellg();
  if (inicio == std::istream::pos_type(-1)) {
    // Copies the rest of the input, so both readings see the same text.
    copia.str(std::string(std::istreambuf_iterator<char>(aScript), {}));
    script = &copia;
  }
  // The position of whichever stream is actually read, taken before the checking pass.
  const auto comeco = script->tellg();
  try {
    // The checking pass discards the calls; only the ErroSintaxe it may throw matters.
    ParaCadaChamada(*script, [](Chamada&&) {});
  } catch (const ErroSintaxe& e) {
    aErros << e.what() << '\n';
    // Status 2 means nothing has been run.
    return 2;
  }
  // The first reading ended with eof and fail set, and seekg does nothing on a stream in the fail
  // state.
  script->clear();
  script->seekg(comeco);
  try {
    ParaCadaChamada(*script, [&](Chamada&& chamada) {
      // A filter that returns false skips the call; with no filter every call runs.
      if (aExecutar && !aExecutar(chamada)) return;
      chamada.Executar(aETQ, aSaida);
    });
  } catch (const ErroSintaxe& e) {
    // The text changed between the readings (a file written meanwhile).
    aErros << e.what() << '\n';
    return 2;
  } catch (const std::exception& e) {
    aErros << e.what() << '\n';
    // Calls that came before the failing one have already run on the driver.
    return 1;
  }
  return 0;
}

}  // namespace etq::script
