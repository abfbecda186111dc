#pragma once
// The driver's ordered list of command blocks. Each entry is one block of
// command bytes (it may hold several lines).
//
// Entries are written, each followed by the list's line end, into pages
// filled one after another, beside a compact index of their sizes. The
// driver sets the line end of its printer language, and its writers write
// their commands straight onto the current page with that line end, so the
// pages, in order, are at all times the very bytes the port gets: sending
// neither joins nor rewrites anything. A full page is never grown or moved:
// the next one is started, so a big batch is never copied on its way and
// holds little memory beyond its own bytes. Pages are cut from pieces of
// 2 MiB asked as huge pages of the system where it has them, and nothing in
// them is filled before the commands are written there.

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "PexETQTypes.h"

namespace etq {

class TPexETQCmdList {
 public:
  // Appends a block (its lines separated by CR LF, CR or LF) and returns its
  // index; an empty block adds nothing and gives -1.
  int Add(std::string_view ACmd);
  // Puts a block at position Index (0 to Count); an empty block adds nothing.
  void Insert(int Index, std::string_view ACmd);
  // Appends the block escrever(TBlocoComandos&) writes onto the end of the
  // current page, with the list's line end, and returns its index. Nothing
  // is kept when it writes nothing (-1) or throws.
  template <typename Escritor>
  int Escrever(Escritor&& escrever);
  // Empties the list; its pages are kept for the next batch, whose memory is
  // then already in place.
  void Clear();

  int Count() const { return static_cast<int>(entradas_); }
  bool Empty() const { return entradas_ == 0; }
  // The block at Index, its lines separated by CR LF.
  AnsiString operator[](int Index) const;
  // Bytes of the text up to the end of the block at Index, its line end
  // included.
  std::size_t FimDaEntrada(int Index) const;

  // The line end after every entry and between the lines of one (CR LF
  // unless set). Setting it rewrites the entries already in the list.
  std::string_view QuebraDeLinha() const { return quebra_; }
  void QuebraDeLinha(std::string_view aQuebra);

  // Every entry followed by the line end, in order, in the pieces the list
  // holds them in (none when empty): what a port writes one after another.
  std::vector<std::string_view> Partes() const;
  // The same bytes as one string: a joined copy, kept until Clear.
  const AnsiString& Text() const;
  // Bytes of Text().
  std::size_t Tamanho() const { return tamanho_; }
  // Memory the pages are cut from, kept until the list is destroyed.
  std::size_t Reservado() const { return trechos_.size() * kTrecho; }

 private:
  struct Pagina {
    // The entries written on this page, then scratch up to the capacity.
    TAreaBytes bytes;
    std::size_t usados = 0;
    // Bytes of the list before this page.
    std::size_t inicio = 0;
  };
  // Room a page must have for the next block: blocks are small, so with this
  // much free the writers' appends never make the page grow on its own.
  static constexpr std::size_t kFolgaBloco = 1024;
  // The pieces pages are cut from: one huge page of the system each.
  static constexpr std::size_t kTrecho = 2 * 1024 * 1024;
  struct LiberarTrecho {
    void operator()(char* aTrecho) const;
  };

  // The page the next block goes to, with kFolgaBloco free: the current one
  // while it has that much, else the next.
  Pagina& PaginaParaBloco() {
    if (!paginas_.empty() && paginas_[atual_].bytes.Capacidade() - paginas_[atual_].usados >= kFolgaBloco)
      return paginas_[atual_];
    return ProximaPagina();
  }
  Pagina& ProximaPagina();
  Pagina NovaPagina();
  // Keeps what a block wrote as the next entry.
  int Fechar(TBlocoComandos& aBloco);
  std::size_t TamanhoEntrada(std::size_t aIndice) const;
  std::size_t InicioEntrada(std::size_t aIndice) const;
  // The entry's bytes without its line end.
  std::string_view BytesEntrada(std::size_t aIndice) const;
  void VerificarIndice(int Index) const;

  std::vector<std::unique_ptr<char[], LiberarTrecho>> trechos_;
  // Bytes of the last piece no page has taken yet.
  std::size_t livreTrecho_ = 0;
  std::vector<Pagina> paginas_;
  std::size_t atual_ = 0;
  std::size_t tamanho_ = 0;
  // Size of every entry, its line end included, in a byte, in blocks of
  // kEntradasPorBloco that are kept between batches; kTamanhoLongo marks one
  // whose size is in tamanhosLongos_ (entry, size), in entry order.
  static constexpr std::uint8_t kTamanhoLongo = 255;
  static constexpr std::size_t kBitsBloco = 12;
  static constexpr std::size_t kEntradasPorBloco = std::size_t{1} << kBitsBloco;
  std::vector<std::unique_ptr<std::uint8_t[]>> tamanhos_;
  std::size_t entradas_ = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> tamanhosLongos_;
  // Where every kEntradasPorMarco-th entry begins, so an entry is found
  // adding up at most that many sizes.
  static constexpr std::size_t kEntradasPorMarco = 64;
  std::vector<std::uint32_t> marcos_;
  mutable AnsiString texto_;
  std::string_view quebra_ = kQuebraLista;
};

template <typename Escritor>
int TPexETQCmdList::Escrever(Escritor&& escrever) {
  Pagina& pagina = PaginaParaBloco();
  // A block that throws leaves the entries as they were: its bytes lie past
  // their end.
  TBlocoComandos bloco(pagina.bytes, pagina.usados, quebra_);
  escrever(bloco);
  return Fechar(bloco);
}

}  // namespace etq
