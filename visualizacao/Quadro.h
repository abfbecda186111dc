#pragma once
// The label being built, shared by the three language readers: drawing in
// printer dots, barcodes by libzint, stored images, and printing copies.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "visualizacao/Fonte.h"
#include "visualizacao/Limites.h"
#include "visualizacao/Renderizador.h"

namespace visualizacao {

// Which point of a field its coordinates name, before and after rotation.
enum class Ancora {
  SuperiorEsquerda,       // the upright field's top-left corner; the field turns about it (EPL2)
  InferiorEsquerda,       // the upright field's bottom-left corner; the field turns about it (PPLA)
  CaixaSuperiorEsquerda,  // the top-left corner of the turned field (ZPL II ^FO)
  Base                    // the left end of the upright field's baseline (text) or of its bars' bottom
                          // edge (barcodes, pictures); the field turns about it (ZPL II ^FT)
};

enum class TipoDataBar { Omnidirecional, Truncado, Empilhado, EmpilhadoOmnidirecional, Limitado, Expandido };

struct Posicao {
  int X = 0, Y = 0;
  int Graus = 0;  // clockwise
  Ancora Referencia = Ancora::SuperiorEsquerda;
  bool Direita = false;  // X names the turned field's right edge
};

class Quadro {
 public:
  Quadro(const Parametros& parametros, const std::function<void(Etiqueta&&)>& aoImprimir);

  const Parametros& Config() const { return parametros_; }
  const Limites& Limite() const { return limites_; }
  // The stock changed (0 leaves a side as it is); takes effect on the next
  // label. A side past the printer's largest is a finding and stays at it.
  void Tamanho(std::int64_t largura, std::int64_t altura);
  int Largura() const { return largura_; }
  // The stock's width as the job started, before any command changed it.
  int LarguraDaMidia() const { return larguraDaMidia_; }
  int Altura() const { return altura_; }

  void Aviso(const std::string& mensagem);
  std::vector<visualizacao::Aviso> Avisos() && { return std::move(avisos_); }
  std::int64_t Impressas() const { return impressas_; }

  // Starts an empty label.
  void Limpar();
  // Prints the label as it stands, `copias` times; `girar` turns it half round,
  // `espelhar` swaps left and right.
  void Imprimir(std::int64_t copias, bool girar = false, bool espelhar = false);

  // The code page the printer reads text in, from the reader's code page command on.
  void Pagina(PaginaCodigo pagina) { pagina_ = pagina; }
  PaginaCodigo Pagina() const { return pagina_; }

  void Texto(std::string_view texto, const Celula& celula, int multH, int multV, const Posicao& p, Modo modo);
  // A scalable font's text: height and character width in dots (0: the face's own).
  void TextoContorno(std::string_view texto, int altura, int largura, Contorno face, const Posicao& p, Modo modo);
  // Text already drawn upright (a block of lines): placed, and kept as the
  // label's text for the self-check. `acima`: rows over the field's top (where
  // accents reach); `base`: the first line's baseline row (-1: the bottom).
  void Texto(std::string_view texto, Imagem bloco, const Posicao& p, Modo modo, int acima = 0, int base = -1);
  // bars: height of the bars alone, in dots; legenda: the human-readable line.
  // `largo`: the wide elements' width in dots for the codes made of narrow and
  // wide elements (Code 39, Codabar, 2 of 5, …); 0 leaves libzint's.
  void Barras(Simbologia tipo, const std::string& dados, int modulo, int alturaBarras, bool legenda, const Posicao& p,
              Modo modo = Modo::Sobrepor, int largo = 0);
  // GS1 DataBar, `modulo` dots a module, as tall as the symbology makes it;
  // the expanded one is stacked in `segmentos` segments a row.
  void DataBar(TipoDataBar tipo, const std::string& dados, int modulo, int segmentos, const Posicao& p, Modo modo);
  // Code 128 from its symbol values as the printer chose them: the start code
  // (103 to 105) and the data's values; the check value and stop are added.
  // `legivel`: the interpretation line; `dados`: what a reader gives back.
  void BarrasCode128(const std::vector<int>& valores, const std::string& legivel, const std::string& dados, int modulo,
                     int alturaBarras, bool legenda, const Posicao& p, Modo modo);
  // Code 128 carrying GS1 application identifiers ("[01]…[10]…", or in
  // parentheses), FNC1 before each.
  void BarrasGs1(const std::string& dados, const std::string& legivel, int modulo, int alturaBarras, bool legenda,
                 const Posicao& p, Modo modo);
  // Two-dimensional symbols: `modulo` dots wide, `alturaModulo` high (the
  // rows of PDF417, MicroPDF417 and CODABLOCK; the others are square). `nivel`: the error correction asked, from 1
  // (0 for the symbology's default), `colunas` and `linhas` the PDF417 data
  // columns and rows or the Data Matrix size (0: any).
  void Simbolo2D(Simbologia tipo, const std::string& dados, int modulo, int alturaModulo, int nivel, int colunas,
                 const Posicao& p, Modo modo, int linhas = 0);
  // MaxiCode in `modo` 2 to 6, an inch across whatever the resolution. Modes
  // 2 and 3 carry a primary message (postal code, country, service class) and
  // `secundaria` after it; `lido` is the data as a reader gives it back.
  void MaxiCode(int modo, const std::string& primaria, const std::string& secundaria, const std::string& lido,
                const Posicao& p, Modo modoDesenho);
  // A stored image, each dot made multH by multV dots.
  void Bloco(const Imagem& bloco, const Posicao& p, Modo modo, int multH = 1, int multV = 1);
  void Caixa(int x, int y, int largura, int altura, Modo modo = Modo::Sobrepor);

  // An image larger than the largest label, or past the printer's memory for
  // images, is a finding and is not kept.
  void GuardarImagem(const std::string& nome, Imagem imagem);
  const Imagem* ImagemGuardada(const std::string& nome) const;
  void ApagarImagem(const std::string& nome);

 private:
  // Whether a picture of this size fits the largest label; a finding naming
  // `oQue` (and the beginning of `citado`, when given) when it does not.
  bool Cabe(std::int64_t largura, std::int64_t altura, std::string_view oQue,
            std::optional<std::string_view> citado = std::nullopt);

  // Where the turned block of that upright size goes; returns its top-left
  // corner. `acima`: rows of the upright block over the field's top.
  std::pair<int, int> Lugar(int largura, int altura, const Posicao& p, int base, int acima = 0) const;
  // Lays a picture on the label with its top-left corner at (x, y); drawing
  // on demand, keeps it as one of the label's pieces instead.
  void Pousar(std::shared_ptr<const Imagem> bloco, int x, int y, Modo modo);
  // Rows y to y + altura of the label were drawn on.
  void Sujar(int y, int altura);
  // The whole label turned half round and/or mirrored, where it lies.
  static void Virar(Imagem& imagem, bool girar, bool espelhar);

  // A text's picture turned as it is laid, and the columns and rows of its
  // field where it has ink.
  struct TextoPronto {
    std::shared_ptr<const Imagem> Girado;
    int Largura = 0, Altura = 0;    // upright
    int Primeira = 0, Ultima = -1;  // columns with ink; -1: none
    int Y0 = 0, Y1 = 0;
  };
  static TextoPronto Preparar(Imagem bloco, int graus, int acima);
  // A bitmap font's text, turned; kept while the job repeats it.
  const TextoPronto& TextoDesenhado(std::string_view texto, const Celula& celula, int multH, int multV,
                                    PaginaCodigo pagina, int graus);
  void Assentar(std::string_view texto, const TextoPronto& pronto, const Posicao& p, Modo modo, int acima, int base);
  // Room for something of `pontos` dots to be kept drawn.
  void AbrirEspaco(std::size_t pontos);

  // Places a symbol libzint drew (an empty picture: it refused the data,
  // for the reason `erro`); `base`: the bars' bottom edge in the upright symbol.
  void ColocarSimbolo(std::shared_ptr<const Imagem> bloco, const char* erro, Simbologia tipo, const std::string& dados,
                      int modulo, int base, const Posicao& p, Modo modo, int recuo = 0);
  // EAN-13, EAN-8 and UPC-A as printers draw them: bars from the field's
  // origin, guard bars longer, the digits below with the leading one left of
  // the bars (`recuo` dots); an empty picture when the data cannot be encoded.
  // Narrow elements `modulo` dots wide, wide ones `largo`.
  void BarrasLargas(Simbologia tipo, const std::string& dados, int modulo, int largo, int alturaBarras, bool legenda,
                    const Posicao& p, Modo modo);
  Imagem BarrasEanUpc(Simbologia tipo, const std::string& dados, int modulo, int alturaBarras, bool legenda,
                      int& recuo);

  Parametros parametros_;
  Limites limites_;
  const std::function<void(Etiqueta&&)>& aoImprimir_;
  // The label being drawn: its dots, or drawing on demand, its pieces.
  int largura_ = 0, altura_ = 0;
  int larguraDaMidia_ = 0;
  Imagem tela_;
  int sujaDe_ = 0, sujaAte_ = 0;  // the rows of tela_ drawn on since it was cleared
  std::vector<Desenho::Peca> pecas_;
  // What a job draws again and again (its rows repeat its products and
  // codes) is kept drawn: texts by their bytes, font and turn, EAN and UPC
  // symbols by their data and sizes. All is forgotten at once when full.
  static constexpr std::size_t kProntosLembrados = 256;
  static constexpr std::size_t kPontosProntos = std::size_t{4} << 20;
  std::size_t pontosProntos_ = 0;
  std::unordered_map<std::string, TextoPronto> textosProntos_;
  struct SimboloPronto {
    std::shared_ptr<const Imagem> Bloco;
    int Recuo = 0;
  };
  std::unordered_map<std::string, SimboloPronto> simbolosProntos_;
  // The digits under EAN and UPC bars, by module.
  std::vector<std::pair<int, std::array<Imagem, 10>>> digitos_;
  std::vector<CodigoBarras> barras_;
  std::vector<TextoImpresso> textos_;
  std::vector<visualizacao::Aviso> avisos_;
  std::map<std::string, Imagem> imagens_;
  std::int64_t pontosDeImagens_ = 0;
  std::int64_t impressas_ = 0;
  PaginaCodigo pagina_ = PaginaCodigo::Cp437;
};

// Image files as the printers store them. Each returns the picture, or an
// empty one when the bytes are not such a file; `usados` gets the bytes the
// file took from `dados` (PCX carries no length of its own).
Imagem LerPcx(std::string_view dados, std::size_t* usados = nullptr);
Imagem LerBmp(std::string_view dados);
// Rows of `bytesPorLinha` packed bytes, 1 black.
Imagem LerRaster(std::string_view bytes, int bytesPorLinha);

// Whole numbers of a command's fields; `padrao` when the text is not one.
int Numero(std::string_view texto, int padrao = 0);
// A count (copies, sets): digits only, one too large for any counter read as
// the largest, so the limit that refuses it says so; `padrao` otherwise.
std::int64_t Quantidade(std::string_view texto, std::int64_t padrao);

}  // namespace visualizacao
