/*
 * Parses a line-based script of label-driver calls into a Roteiro, which keeps each call's Op, its
 * line and its arguments as int32 values in one array, with texts stored as an offset and a length
 * into one shared string. LerLinha splits a line with Separar, checks the arguments through
 * Leitor, and Propriedade or Operacao append the encoded call; Roteiro::Executar decodes the
 * arguments in the same order and calls TPexETQ. LerEmFatias reads 64 KiB at a time and passes
 * each slice's calls to a callback. ExecutarScript checks a rereadable file whole, then reads it
 * again and runs it slice by slice.
 */
#include "EtqScript.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <memory>
#include <span>
#include <sstream>
#include <string_view>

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
bool EhIdentificador(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The arguments of a line into the first entries of args, whose strings serve
// every line; returns how many.
std::size_t Separar(std::string_view linha, int numero, std::vector<Argumento>& args) {
  // Entries of args beyond the returned count still hold earlier lines' words, so callers use only
  // the first n.
  std::size_t n = 0;
  std::size_t i = 0;
  while (true) {
    while (i < linha.size() && EhBranco(linha[i])) ++i;
    if (i == linha.size()) return n;
    // The vector grows only when a line has more arguments than any earlier line; existing entries
    // are reused.
    if (n == args.size()) args.emplace_back();
    Argumento& arg = args[n++];
    // Clearing keeps the string's capacity, so most lines allocate nothing.
    arg.Texto.clear();
    arg.Aspas = linha[i] == '"';
    if (arg.Aspas) {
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
      // A closing quote must be followed by a blank or the end of the line, so "ab"cd is rejected.
      if (i < linha.size() && !EhBranco(linha[i])) throw ErroSintaxe(numero, "falta um espaço depois das aspas");
    } else {
      const std::size_t inicio = i;
      while (i < linha.size() && !EhBranco(linha[i])) {
        // A quote inside a bare word, as in ab"cd, is an error rather than the start of a text.
        if (linha[i] == '"') throw ErroSintaxe(numero, "aspas no meio de uma palavra");
        ++i;
      }
      arg.Texto.assign(linha.substr(inicio, i - inicio));
    }
  }
}

// Reads the arguments of one call, telling which one is wrong.
class Leitor {
 public:
  // The span and the name view point into the caller's argument vector and line, so a Leitor is
  // valid only while LerLinha handles that line.
  Leitor(std::span<const Argumento> args, int linha, std::string_view nome) : args_(args), linha_(linha), nome_(nome) {}

  [[noreturn]] void Erro(std::size_t i, const std::string& esperado) const {
    throw ErroSintaxe(linha_, std::string(nome_) + ": argumento " + std::to_string(i + 1) + " (" + args_[i].Texto +
                                  ") deve ser " + esperado);
  }

  void Quantidade(std::size_t n) const {
    if (args_.size() != n)
      throw ErroSintaxe(linha_, std::string(nome_) + " espera " + std::to_string(n) + " argumento(s), recebeu " +
                                    std::to_string(args_.size()));
  }

  // from_chars must consume the whole text and fit in int, so "12a", "" and "+5" fail, as does a
  // value beyond int's range; quoted texts are never numbers.
  bool EhNumero(std::size_t i) const {
    if (args_[i].Aspas) return false;
    int v;
    const std::string& t = args_[i].Texto;
    const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), v);
    return erro == std::errc() && fim == t.data() + t.size();
  }

  int Numero(std::size_t i) const {
    if (!EhNumero(i)) Erro(i, "um número inteiro");
    int v = 0;
    std::from_chars(args_[i].Texto.data(), args_[i].Texto.data() + args_[i].Texto.size(), v);
    return v;
  }

  // Returns a reference into the shared argument vector, which the next Separar overwrites.
  const std::string& Texto(std::size_t i) const { return args_[i].Texto; }
  bool Aspas(std::size_t i) const { return args_[i].Aspas; }

  // Only the bare, case-sensitive words True and False are accepted; Erro never returns.
  bool Booleano(std::size_t i) const {
    if (!args_[i].Aspas) {
      if (args_[i].Texto == "True") return true;
      if (args_[i].Texto == "False") return false;
    }
    Erro(i, "True ou False");
  }

  template <typename E, int N>
  bool EhMembro(std::size_t i) const {
    // Tests membership without throwing, so ImprimirBarras can choose a form before converting.
    return !args_[i].Aspas && Procurar<E, N>(args_[i].Texto) >= 0;
  }

  template <typename E, int N>
  int Membro(std::size_t i, const char* tipo) const {
    // Returns the member's index as an int, which the Roteiro stores as it is and Executar casts
    // back to E.
    const int v = args_[i].Aspas ? -1 : Procurar<E, N>(args_[i].Texto);
    if (v < 0) Erro(i, std::string("um membro de ") + tipo);
    return v;
  }

 private:
  template <typename E, int N>
  static int Procurar(const std::string& nome) {
    // The N names are built on the first lookup for each E and N and reused afterwards; each
    // lookup then compares texts in order and returns -1 when none matches.
    static const std::array<std::string, N> nomes = [] {
      std::array<std::string, N> n;
      for (int v = 0; v < N; ++v) n[static_cast<std::size_t>(v)] = NomeMembro(static_cast<E>(v));
      return n;
    }();
    for (int v = 0; v < N; ++v)
      if (nomes[static_cast<std::size_t>(v)] == nome) return v;
    return -1;
  }

  std::span<const Argumento> args_;
  int linha_;
  std::string_view nome_;
};

using Modelo = TPexETQModelo;
using Unidade = TPexETQUnidade;
using DPI = TPexETQDPI;
using Orientacao = TPexETQOrientacao;
using ExibeCodigo = TPexETQBarraExibeCodigo;
using BackFeed = TPexETQBackFeed;
using Origem = TPexETQOrigem;
using TipoCodBarra = TPexTipoCodBarra;

// The operations of a script, each form of an overloaded one apart.
enum class Op : std::uint8_t {
  // The position of each enumerator is both its stored code and its index into NomeDe's table, so
  // the two lists have to stay in the same order.
  Modelo,
  Porta,
  Unidade,
  DPI,
  Temperatura,
  Velocidade,
  Avanco,
  LimparMemoria,
  BackFeed,
  Origem,
  MargemEsquerda,
  ArqLOG,
  Ativo,
  Ativar,
  Desativar,
  IniciarEtiqueta,
  FinalizarEtiqueta,
  Imprimir,
  // The two forms of ImprimirTexto, told apart by whether the font was a bare integer.
  TextoFonteNumero,
  TextoFonteNome,
  // The three forms of ImprimirBarras: a member type with integer widths, a text type with text
  // widths, and a text type with integer widths.
  BarrasDoTipo,
  BarrasLargurasTexto,
  BarrasLargurasNumero,
  ImprimirLinha,
  ImprimirCaixa,
  ImprimirImagem,
  CarregarImagemArquivo,
  CarregarImagemTipo,
  GravarLog,
};

std::string_view NomeDe(Op op) {
  // One entry per Op, in Op order; the split forms map back to the operation's name as written in
  // the script.
  static constexpr std::string_view kNomes[] = {"Modelo",
                                                "Porta",
                                                "Unidade",
                                                "DPI",
                                                "Temperatura",
                                                "Velocidade",
                                                "Avanco",
                                                "LimparMemoria",
                                                "BackFeed",
                                                "Origem",
                                                "MargemEsquerda",
                                                "ArqLOG",
                                                "Ativo",
                                                "Ativar",
                                                "Desativar",
                                                "IniciarEtiqueta",
                                                "FinalizarEtiqueta",
                                                "Imprimir",
                                                "ImprimirTexto",
                                                "ImprimirTexto",
                                                "ImprimirBarras",
                                                "ImprimirBarras",
                                                "ImprimirBarras",
                                                "ImprimirLinha",
                                                "ImprimirCaixa",
                                                "ImprimirImagem",
                                                "CarregarImagem",
                                                "CarregarImagem",
                                                "GravarLog"};
  return kNomes[static_cast<std::size_t>(op)];
}

// Reads the whole file as bytes; called when the call runs, so a missing file is a runtime
// exception rather than a syntax error.
AnsiString LerArquivoImagem(const std::string& caminho) {
  std::ifstream arquivo(caminho, std::ios::binary);
  if (!arquivo) throw EPexETQ("Arquivo " + caminho + " não encontrado");
  return {std::istreambuf_iterator<char>(arquivo), std::istreambuf_iterator<char>()};
}

// The calls in a compact form: per call its operation, line and arguments as
// whole numbers in one array (a text as where it lies in one pool of texts),
// so a script of hundreds of thousands of calls is read without an
// allocation per call.
class Roteiro {
 public:
  std::size_t Quantidade() const { return inicios_.size(); }
  int Linha(std::size_t i) const { return dados_[inicios_[i] + 1]; }
  std::string_view Nome(std::size_t i) const { return NomeDe(static_cast<Op>(dados_[inicios_[i]])); }

  // inicios_ records where each call starts, because calls have different lengths.
  void Nova(Op op, int linha) {
    inicios_.push_back(dados_.size());
    dados_.push_back(static_cast<std::int32_t>(op));
    dados_.push_back(linha);
  }
  void Numero(int v) { dados_.push_back(v); }
  void Texto(std::string_view t, int linha) {
    // The limit keeps every offset and length within int32; textos_ counts only since the last
    // Limpar.
    if (textos_.size() + t.size() > std::numeric_limits<std::int32_t>::max())
      throw ErroSintaxe(linha, "textos demais no script");
    dados_.push_back(static_cast<std::int32_t>(textos_.size()));
    dados_.push_back(static_cast<std::int32_t>(t.size()));
    textos_ += t;
  }

  void Executar(std::size_t i, TPexETQ& e, std::ostream& saida);

  // Forgets the calls read, keeping the memory for the next slice.
  void Limpar() {
    // clear keeps the capacity of the vectors and the string, so the next slice reuses their
    // memory.
    inicios_.clear();
    dados_.clear();
    textos_.clear();
  }

 private:
  // Index into dados_ of each call's op entry.
  std::vector<std::size_t> inicios_;
  std::vector<std::int32_t> dados_;
  // All texts of the calls held, concatenated with no separators.
  std::string textos_;
  // The texts of the call running, kept so their memory serves every call.
  std::string textosDaChamada_[4];
};

void Roteiro::Executar(std::size_t i, TPexETQ& e, std::ostream& saida) {
  // a starts just after the op and line entries; n and t advance it in the order the call was
  // encoded.
  const std::int32_t* a = &dados_[inicios_[i] + 2];
  int textos = 0;
  // Arguments in order: n() a number, t() a text.
  auto n = [&] { return *a++; };
  // Each text is copied into the next of four reused buffers, so texts taken earlier in the same
  // call stay valid; BarrasLargurasTexto uses all four.
  auto t = [&]() -> const std::string& {
    std::string& texto = textosDaChamada_[textos++];
    texto.assign(textos_, static_cast<std::size_t>(a[0]), static_cast<std::size_t>(a[1]));
    a += 2;
    return texto;
  };
  switch (static_cast<Op>(dados_[inicios_[i]])) {
    case Op::Modelo: e.Modelo(static_cast<Modelo>(n())); break;
    case Op::Porta: e.Porta(t()); break;
    case Op::Unidade: e.Unidade(static_cast<Unidade>(n())); break;
    case Op::DPI: e.DPI(static_cast<DPI>(n())); break;
    case Op::Temperatura: e.Temperatura(n()); break;
    case Op::Velocidade: e.Velocidade(n()); break;
    case Op::Avanco: e.Avanco(n()); break;
    // Booleans are stored as 0 or 1.
    case Op::LimparMemoria: e.LimparMemoria(n() != 0); break;
    case Op::BackFeed: e.BackFeed(static_cast<BackFeed>(n())); break;
    case Op::Origem: e.Origem(static_cast<Origem>(n())); break;
    case Op::MargemEsquerda: e.MargemEsquerda(n()); break;
    case Op::ArqLOG: e.ArqLOG(t()); break;
    case Op::Ativo: e.Ativo(n() != 0); break;
    case Op::Ativar: e.Ativar(); break;
    case Op::Desativar: e.Desativar(); break;
    case Op::IniciarEtiqueta: e.IniciarEtiqueta(); break;
    case Op::FinalizarEtiqueta: {
      // The first value goes into a local because the order in which function arguments are
      // evaluated is unspecified; e.FinalizarEtiqueta(n(), n()) could swap the two.
      const int copias = n();
      e.FinalizarEtiqueta(copias, n());
      break;
    }
    case Op::Imprimir: {
      // Read first for the same reason as in FinalizarEtiqueta.
      const int copias = n();
      e.Imprimir(copias, n());
      saida << "Etiquetas enviadas para " << e.Porta() << '\n';
      break;
    }
    case Op::TextoFonteNumero:
    case Op::TextoFonteNome: {
      // Decoded in the order ImprimirTexto below encodes: o, mh, mv, v, h, text, sub-font,
      // reverse, and the font last.
      const auto o = static_cast<Orientacao>(n());
      const int mh = n(), mv = n(), v = n(), h = n();
      const std::string& texto = t();
      const int subFonte = n();
      const bool reverso = n() != 0;
      // The font last, in either form.
      if (static_cast<Op>(dados_[inicios_[i]]) == Op::TextoFonteNumero)
        e.ImprimirTexto(o, n(), mh, mv, v, h, texto, subFonte, reverso);
      else
        e.ImprimirTexto(o, t(), mh, mv, v, h, texto, subFonte, reverso);
      break;
    }
    case Op::BarrasDoTipo: {
      // Order as encoded: o, type, wide, narrow, v, h, text, height, display mode.
      const auto o = static_cast<Orientacao>(n());
      const auto tipo = static_cast<TipoCodBarra>(n());
      const int larga = n(), fina = n(), v = n(), h = n();
      const std::string& texto = t();
      const int altura = n();
      e.ImprimirBarras(o, tipo, larga, fina, v, h, texto, altura, static_cast<ExibeCodigo>(n()));
      break;
    }
    case Op::BarrasLargurasTexto: {
      // Order as encoded: o, type text, wide text, narrow text, then the common tail.
      const auto o = static_cast<Orientacao>(n());
      const std::string& tipo = t();
      const std::string& larga = t();
      const std::string& fina = t();
      const int v = n(), h = n();
      const std::string& texto = t();
      const int altura = n();
      e.ImprimirBarras(o, tipo, larga, fina, v, h, texto, altura, static_cast<ExibeCodigo>(n()));
      break;
    }
    case Op::BarrasLargurasNumero: {
      // Order as encoded: o, type text, integer widths, then the common tail.
      const auto o = static_cast<Orientacao>(n());
      const std::string& tipo = t();
      const int larga = n(), fina = n(), v = n(), h = n();
      const std::string& texto = t();
      const int altura = n();
      e.ImprimirBarras(o, tipo, larga, fina, v, h, texto, altura, static_cast<ExibeCodigo>(n()));
      break;
    }
    case Op::ImprimirLinha: {
      const int v = n(), h = n(), lg = n();
      e.ImprimirLinha(v, h, lg, n());
      break;
    }
    case Op::ImprimirCaixa: {
      const int v = n(), h = n(), lg = n(), al = n(), ev = n();
      e.ImprimirCaixa(v, h, lg, al, ev, n());
      break;
    }
    case Op::ImprimirImagem: {
      // The image name is the only text and comes last.
      const int m = n(), v = n(), h = n();
      e.ImprimirImagem(m, v, h, t());
      break;
    }
    case Op::CarregarImagemArquivo: {
      const std::string& arquivo = t();
      const std::string& nome = t();
      e.CarregarImagem(arquivo, nome, n() != 0);
      // The message is written only after CarregarImagem returns.
      saida << "Imagem enviada para " << e.Porta() << '\n';
      break;
    }
    case Op::CarregarImagemTipo: {
      const std::string& arquivo = t();
      const std::string& nome = t();
      const bool flipped = n() != 0;
      // The file is read when this call runs, and its bytes are passed as a stream together with
      // the type text.
      std::istringstream stream(LerArquivoImagem(arquivo), std::ios::binary);
      e.CarregarImagem(stream, nome, flipped, t());
      saida << "Imagem enviada para " << e.Porta() << '\n';
      break;
    }
    case Op::GravarLog: {
      const std::string& texto = t();
      // The flag is read after the text, matching the encoding order.
      e.GravarLog(ParaAnsi(texto), n() != 0);
      break;
    }
  }
}

// Every argument is checked, in the order the messages name them, before the
// call is kept.
bool Propriedade(std::string_view nome, const Leitor& l, int linha, Roteiro& r) {
  // The argument v is converted before this lambda runs, so a bad value throws before Nova and
  // nothing is appended for the line.
  auto numero = [&](Op op, int v) {
    r.Nova(op, linha);
    r.Numero(v);
    return true;
  };
  auto texto = [&](Op op) {
    r.Nova(op, linha);
    r.Texto(l.Texto(0), linha);
    return true;
  };
  // Member names are stored as their index in the enum.
  if (nome == "Modelo") return numero(Op::Modelo, l.Membro<Modelo, 5>(0, "TPexETQModelo"));
  // Porta and ArqLOG take any single value, quoted or bare, as text.
  if (nome == "Porta") return texto(Op::Porta);
  if (nome == "Unidade") return numero(Op::Unidade, l.Membro<Unidade, 4>(0, "TPexETQUnidade"));
  if (nome == "DPI") return numero(Op::DPI, l.Membro<DPI, 3>(0, "TPexETQDPI"));
  if (nome == "Temperatura") return numero(Op::Temperatura, l.Numero(0));
  if (nome == "Velocidade") return numero(Op::Velocidade, l.Numero(0));
  if (nome == "Avanco") return numero(Op::Avanco, l.Numero(0));
  // true and false are stored as 1 and 0.
  if (nome == "LimparMemoria") return numero(Op::LimparMemoria, l.Booleano(0));
  if (nome == "BackFeed") return numero(Op::BackFeed, l.Membro<BackFeed, 3>(0, "TPexETQBackFeed"));
  if (nome == "Origem") return numero(Op::Origem, l.Membro<Origem, 3>(0, "TPexETQOrigem"));
  if (nome == "MargemEsquerda") return numero(Op::MargemEsquerda, l.Numero(0));
  if (nome == "ArqLOG") return texto(Op::ArqLOG);
  if (nome == "Ativo") return numero(Op::Ativo, l.Booleano(0));
  // An unknown name gives false, which LerLinha reports as an unknown property.
  return false;
}

void ImprimirTexto(const Leitor& l, int linha, Roteiro& r) {
  // Every argument check runs before Nova, in the order the messages name the arguments.
  l.Quantidade(9);
  const int o = l.Membro<Orientacao, 4>(0, "TPexETQOrientacao");
  const int mh = l.Numero(2), mv = l.Numero(3), v = l.Numero(4), h = l.Numero(5);
  const int subFonte = l.Numero(7);
  const bool reverso = l.Booleano(8);
  // A bare integer font, for example 3, selects the numeric form; anything else, including "3" in
  // quotes, is stored as a font name.
  const bool fonteNumero = l.EhNumero(1);
  const int fonte = fonteNumero ? l.Numero(1) : 0;
  r.Nova(fonteNumero ? Op::TextoFonteNumero : Op::TextoFonteNome, linha);
  for (const int x : {o, mh, mv, v, h}) r.Numero(x);
  r.Texto(l.Texto(6), linha);
  r.Numero(subFonte);
  r.Numero(reverso);
  // The font is stored last, in either form, which is where Executar reads it.
  if (fonteNumero)
    r.Numero(fonte);
  else
    r.Texto(l.Texto(1), linha);
}

void ImprimirBarras(const Leitor& l, int linha, Roteiro& r) {
  l.Quantidade(9);
  // The checks for orientation, position, height and display mode run before the type decides the
  // form.
  const int o = l.Membro<Orientacao, 4>(0, "TPexETQOrientacao");
  const int v = l.Numero(4), h = l.Numero(5);
  const int altura = l.Numero(7);
  const int exibe = l.Membro<ExibeCodigo, 3>(8, "TPexETQBarraExibeCodigo");
  // The tail shared by all three forms: v, h, text, height, display mode.
  auto fim = [&] {
    r.Numero(v);
    r.Numero(h);
    r.Texto(l.Texto(6), linha);
    r.Numero(altura);
    r.Numero(exibe);
  };
  // Example: a bare member name in argument 1 stores that member's index; a name that is not a
  // member falls through to the two text-type forms.
  if (l.EhMembro<TipoCodBarra, 11>(1)) {
    const int tipo = l.Membro<TipoCodBarra, 11>(1, "TPexTipoCodBarra");
    const int larga = l.Numero(2), fina = l.Numero(3);
    r.Nova(Op::BarrasDoTipo, linha);
    for (const int x : {o, tipo, larga, fina}) r.Numero(x);
    return fim();
  }
  // If either width is quoted, both are kept as text, so a bare 2 beside a quoted "3" is stored as
  // the text "2".
  if (l.Aspas(2) || l.Aspas(3)) {
    r.Nova(Op::BarrasLargurasTexto, linha);
    r.Numero(o);
    for (const std::size_t i : {1, 2, 3}) r.Texto(l.Texto(i), linha);
    return fim();
  }
  // With neither width quoted, both must be integers.
  const int larga = l.Numero(2), fina = l.Numero(3);
  r.Nova(Op::BarrasLargurasNumero, linha);
  r.Numero(o);
  r.Texto(l.Texto(1), linha);
  r.Numero(larga);
  r.Numero(fina);
  fim();
}

void CarregarImagem(const Leitor& l, std::size_t n, int linha, Roteiro& r) {
  // Three arguments select the file-path form; any other count must be four, with a type text at
  // the end.
  if (n != 3) l.Quantidade(4);
  const bool flipped = l.Booleano(2);
  r.Nova(n == 3 ? Op::CarregarImagemArquivo : Op::CarregarImagemTipo, linha);
  r.Texto(l.Texto(0), linha);
  r.Texto(l.Texto(1), linha);
  r.Numero(flipped);
  if (n != 3) r.Texto(l.Texto(3), linha);
}

bool Operacao(std::string_view nome, const Leitor& l, std::size_t n, int linha, Roteiro& r) {
  // Numbers only: the operation and how many.
  auto numeros = [&](Op op, std::size_t quantos) {
    // Checks the count first, then converts all values before Nova, so a bad value appends
    // nothing; v holds up to six values, as ImprimirCaixa needs.
    l.Quantidade(quantos);
    int v[6];
    for (std::size_t i = 0; i < quantos; ++i) v[i] = l.Numero(i);
    r.Nova(op, linha);
    for (std::size_t i = 0; i < quantos; ++i) r.Numero(v[i]);
    return true;
  };
  // These three take no arguments; any extra word is an error.
  if (nome == "Ativar") return numeros(Op::Ativar, 0);
  if (nome == "Desativar") return numeros(Op::Desativar, 0);
  if (nome == "IniciarEtiqueta") return numeros(Op::IniciarEtiqueta, 0);
  if (nome == "FinalizarEtiqueta") return numeros(Op::FinalizarEtiqueta, 2);
  if (nome == "Imprimir") return numeros(Op::Imprimir, 2);
  if (nome == "ImprimirTexto") {
    ImprimirTexto(l, linha, r);
    return true;
  }
  if (nome == "ImprimirBarras") {
    ImprimirBarras(l, linha, r);
    return true;
  }
  if (nome == "ImprimirLinha") return numeros(Op::ImprimirLinha, 4);
  if (nome == "ImprimirCaixa") return numeros(Op::ImprimirCaixa, 6);
  if (nome == "ImprimirImagem") {
    l.Quantidade(4);
    const int m = l.Numero(0), v = l.Numero(1), h = l.Numero(2);
    r.Nova(Op::ImprimirImagem, linha);
    for (const int x : {m, v, h}) r.Numero(x);
    r.Texto(l.Texto(3), linha);
    return true;
  }
  if (nome == "CarregarImagem") {
    CarregarImagem(l, n, linha, r);
    return true;
  }
  if (nome == "GravarLog") {
    l.Quantidade(2);
    // The flag is checked before Nova; the text is accepted as it is and goes through ParaAnsi
    // when the call runs.
    const bool traduz = l.Booleano(1);
    r.Nova(Op::GravarLog, linha);
    r.Texto(l.Texto(0), linha);
    r.Numero(traduz);
    return true;
  }
  // An unknown name gives false, which LerLinha reports as an unknown operation.
  return false;
}

// A "Name = value" line gives the name and the value's text; any other line
// gives nothing.
bool SepararAtribuicao(std::string_view linha, std::string_view& nome, std::string_view& valor) {
  std::size_t i = 0;
  while (i < linha.size() && EhBranco(linha[i])) ++i;
  const std::size_t inicio = i;
  while (i < linha.size() && EhIdentificador(linha[i])) ++i;
  if (i == inicio) return false;
  std::size_t j = i;
  while (j < linha.size() && EhBranco(linha[j])) ++j;
  if (j == linha.size() || linha[j] != '=') return false;
  // Both views point into linha, so no copy is made.
  nome = linha.substr(inicio, i - inicio);
  valor = linha.substr(j + 1);
  return true;
}

// linha views the reader's pending buffer, and nome views either that buffer or args, so neither
// outlives this call.
void LerLinha(std::string_view linha, int numero, std::vector<Argumento>& args, Roteiro& r) {
  std::string_view nome, valor;
  if (SepararAtribuicao(linha, nome, valor)) {
    const std::size_t n = Separar(valor, numero, args);
    // A value with spaces needs quotes: Porta = a b gives two arguments and is rejected.
    if (n != 1) throw ErroSintaxe(numero, std::string(nome) + " = espera um único valor");
    // The Leitor sees only the one value, not the stale entries beyond it.
    if (!Propriedade(nome, Leitor(std::span(args).first(1), numero, nome), numero, r))
      throw ErroSintaxe(numero, "propriedade desconhecida: " + std::string(nome));
    return;
  }
  const std::size_t n = Separar(linha, numero, args);
  // Blank lines were skipped earlier using the same set of blank characters, so n is at least 1
  // here.
  if (args.front().Aspas) throw ErroSintaxe(numero, "a linha deve começar pelo nome de uma operação");
  // Leaves out the name and any stale entries, so argument 0 is the first word after the name.
  const std::span<const Argumento> argumentos = std::span(args).subspan(1, n - 1);
  nome = args.front().Texto;
  if (!Operacao(nome, Leitor(argumentos, numero, nome), argumentos.size(), numero, r))
    throw ErroSintaxe(numero, "operação desconhecida: " + std::string(nome));
}

// Reads the script into its compact form a slice of the stream at a time,
// handing the calls of each slice to aFatiaLida (which says whether to go
// on); the first line that cannot be read raises ErroSintaxe.
void LerEmFatias(std::istream& aScript, Roteiro& roteiro, const std::function<bool()>& aFatiaLida) {
  std::vector<Argumento> args;
  int numero = 0;
  auto lerLinha = [&](std::string_view linha) {
    // Blank and comment lines are counted as well, so messages give the line's real number in the
    // file.
    ++numero;
    // Editors on Windows may start a UTF-8 file with a byte order mark.
    if (numero == 1 && linha.substr(0, 3) == "\xEF\xBB\xBF") linha.remove_prefix(3);
    const auto primeiro = linha.find_first_not_of(" \t\r");
    // Only a '#' as the first non-blank character makes a comment; a '#' later in the line is an
    // ordinary argument.
    if (primeiro == std::string_view::npos || linha[primeiro] == '#') return;
    LerLinha(linha, numero, args, roteiro);
  };
  std::string pendente;
  std::array<char, 64 * 1024> fatia;
  // sgetn reads straight from the stream buffer and returns 0 at the end of input, ending the
  // loop; the stream's state flags are left untouched.
  while (const std::streamsize lidos = aScript.rdbuf()->sgetn(fatia.data(), fatia.size())) {
    if (lidos < 0) break;
    // pendente carries a line split across two slices into the next slice.
    pendente.append(fatia.data(), static_cast<std::size_t>(lidos));
    std::size_t inicio = 0;
    // Each complete line, without its '\n'; a trailing '\r' is treated as blank when the line is
    // split.
    for (std::size_t fim; (fim = pendente.find('\n', inicio)) != std::string::npos; inicio = fim + 1)
      lerLinha(std::string_view(pendente).substr(inicio, fim - inicio));
    // Only the incomplete last line stays in the buffer.
    pendente.erase(0, inicio);
    // The callback runs once per slice; false stops reading at once, leaving the rest of the
    // stream unread.
    if (!aFatiaLida()) return;
  }
  // A last line that has no newline is still read.
  if (!pendente.empty()) lerLinha(pendente);
  // A final callback hands over the calls of that last line; its return value no longer matters.
  aFatiaLida();
}

// The callback never clears anything, so the Roteiro ends up holding every call of the script.
std::shared_ptr<Roteiro> LerRoteiro(std::istream& aScript) {
  auto roteiro = std::make_shared<Roteiro>();
  LerEmFatias(aScript, *roteiro, [] { return true; });
  return roteiro;
}

}  // namespace

std::vector<Chamada> LerScript(std::istream& aScript) {
  // Each Chamada's closure holds the shared Roteiro, which therefore lives as long as any of the
  // calls.
  const std::shared_ptr<Roteiro> roteiro = LerRoteiro(aScript);
  std::vector<Chamada> chamadas(roteiro->Quantidade());
  for (std::size_t i = 0; i < chamadas.size(); ++i) {
    chamadas[i].Linha = roteiro->Linha(i);
    chamadas[i].Nome = roteiro->Nome(i);
    chamadas[i].Executar = [roteiro, i](TPexETQ& e, std::ostream& saida) { roteiro->Executar(i, e, saida); };
  }
  return chamadas;
}

int ExecutarScript(std::istream& aScript, TPexETQ& aETQ, std::ostream& aSaida, std::ostream& aErros,
                   const std::function<bool(const Chamada&)>& aExecutar) {
  Roteiro roteiro;
  int status = 0;
  // A single Chamada is reused for every call passed to the filter.
  Chamada chamada;
  auto executarFatia = [&] {
    for (std::size_t i = 0; i < roteiro.Quantidade(); ++i) {
      if (aExecutar) {
        chamada.Linha = roteiro.Linha(i);
        chamada.Nome = roteiro.Nome(i);
        // This closure refers to the current slice and is valid only until that slice is cleared.
        chamada.Executar = [&roteiro, i](TPexETQ& e, std::ostream& saida) { roteiro.Executar(i, e, saida); };
        if (!aExecutar(chamada)) continue;
      }
      try {
        // A runtime failure stops the run: the status becomes 1 and returning false makes
        // LerEmFatias stop reading.
        roteiro.Executar(i, aETQ, aSaida);
      } catch (const std::exception& e) {
        aErros << e.what() << '\n';
        status = 1;
        return false;
      }
    }
    // Once its calls have run, the slice is dropped to make room for the next one.
    roteiro.Limpar();
    return true;
  };
  // Nothing runs from a broken script. A file is checked whole first and then
  // read again and run a slice at a time, so it is never held whole. Standard
  // input is read once, its calls held until the last line: a pipe cannot be
  // read again, and on some systems it claims it can seek.
  const std::istream::pos_type inicio = aScript.tellg();
  // Rereading needs a known position and a stream other than standard input.
  const bool relido = inicio != std::istream::pos_type(-1) && aScript.rdbuf() != std::cin.rdbuf();
  try {
    // While checking a file, each slice is dropped as soon as it has been read; otherwise every
    // call is kept for the single run below.
    LerEmFatias(aScript, roteiro, [&] {
      if (relido) roteiro.Limpar();
      return true;
    });
    if (!relido) {
      // The whole script has been checked, so the calls it holds now run in order.
      executarFatia();
      return status;
    }
    // Clears the stream's state flags so that seekg can succeed.
    aScript.clear();
    if (!aScript.seekg(inicio)) {
      aErros << "não foi possível ler o script de novo\n";
      return 2;
    }
    roteiro.Limpar();
    // Read again, a line can only fail if the file changed meanwhile.
    LerEmFatias(aScript, roteiro, executarFatia);
  } catch (const ErroSintaxe& e) {
    aErros << e.what() << '\n';
    // Status 2: on the first reading nothing has run; on the second, earlier slices may already
    // have run.
    return 2;
  }
  return status;
}

}  // namespace etq::script
