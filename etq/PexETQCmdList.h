#pragma once
// The driver's ordered list of command blocks. Each entry is one block of
// command bytes (it may hold several lines separated by CR LF).
//
// Entries live in one contiguous buffer, each followed by CR LF, in list
// order, with an index of where each begins: the joined text the driver sends
// is the buffer itself, so joining costs nothing and no entry is a heap
// string of its own.

#include <cstdint>
#include <string_view>
#include <vector>

#include "PexETQTypes.h"

namespace etq {

class TPexETQCmdList {
 public:
  // Appends a block and returns its index; an empty block adds nothing and
  // gives -1.
  int Add(std::string_view ACmd);
  // Puts a block at position Index (0 to Count); an empty block adds nothing.
  void Insert(int Index, std::string_view ACmd);
  // Empties the list; its memory is kept for the next batch, whose pages are
  // then already in place.
  void Clear();

  int Count() const { return static_cast<int>(fInicios.size()); }
  bool Empty() const { return fInicios.empty(); }
  // The block at Index, without its CR LF.
  std::string_view operator[](int Index) const;

  // Every entry followed by CR LF, in order.
  const AnsiString& Text() const { return fBuffer; }

 private:
  void Reservar(std::size_t aTamanho);
  void ReservarIndice();

  AnsiString fBuffer;
  // Offsets into fBuffer; 32 bits keep the index small beside the bytes.
  std::vector<std::uint32_t> fInicios;
};

}  // namespace etq
