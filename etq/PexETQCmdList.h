#pragma once
// The driver's ordered list of command blocks. Each entry is one block of
// command bytes (it may hold several lines).
//
// Entries live in one contiguous buffer, each followed by the list's line
// end, in list order, with an index of where each begins. The driver sets the
// line end of its printer language, and its writers write their commands
// straight onto the end of the buffer with that line end, so the buffer is at
// all times the very bytes the port gets: sending neither joins nor rewrites
// anything, and no entry is a heap string of its own.

#include <cstdint>
#include <string_view>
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
  // buffer, with the list's line end, and returns its index. Nothing is kept
  // when it writes nothing (-1) or throws.
  template <typename Escritor>
  int Escrever(Escritor&& escrever);
  // Empties the list; its memory is kept for the next batch, whose pages are
  // then already in place.
  void Clear();

  int Count() const { return static_cast<int>(fInicios.size()); }
  bool Empty() const { return fInicios.empty(); }
  // The block at Index, its lines separated by CR LF.
  AnsiString operator[](int Index) const;
  // Bytes of the text up to the end of the block at Index, its line end
  // included.
  std::size_t FimDaEntrada(int Index) const;

  // The line end after every entry and between the lines of one (CR LF
  // unless set). Setting it rewrites the entries already in the list.
  std::string_view QuebraDeLinha() const { return fQuebra; }
  void QuebraDeLinha(std::string_view aQuebra);

  // Every entry followed by the line end, in order.
  const AnsiString& Text() const;

 private:
  // Room for the next block: blocks are small, so with this much free the
  // writers' appends never make the string grow on its own (by doubling).
  static constexpr std::size_t kFolgaBloco = 1024;
  void Reservar(std::size_t aTamanho);
  void ReservarIndice();
  // Keeps what a block wrote as the next entry.
  int Fechar(TBlocoComandos& aBloco);

  // The entries, then scratch: the string stays as long as it once was, so
  // writing the next batch over it neither fills it again nor lengthens it.
  // Text() trims it to the entries.
  mutable AnsiString fBuffer;
  std::size_t fTamanho = 0;
  // Offsets into fBuffer; 32 bits keep the index small beside the bytes.
  std::vector<std::uint32_t> fInicios;
  std::string_view fQuebra = kQuebraLista;
};

template <typename Escritor>
int TPexETQCmdList::Escrever(Escritor&& escrever) {
  Reservar(fTamanho + kFolgaBloco);
  ReservarIndice();
  // A block that throws leaves the entries as they were: its bytes lie past
  // their end.
  TBlocoComandos bloco(fBuffer, fTamanho, fQuebra);
  escrever(bloco);
  return Fechar(bloco);
}

}  // namespace etq
