#include "PexETQCmdList.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace etq {

namespace {

constexpr std::string_view kFimDeLinha = "\r\n";
constexpr std::size_t kLimiteBuffer = std::numeric_limits<std::uint32_t>::max();

}  // namespace

int TPexETQCmdList::Add(std::string_view ACmd) {
  if (ACmd.empty()) return -1;
  Reservar(fBuffer.size() + ACmd.size() + kFimDeLinha.size());
  ReservarIndice();
  fInicios.push_back(static_cast<std::uint32_t>(fBuffer.size()));
  fBuffer.append(ACmd);
  fBuffer.append(kFimDeLinha);
  return Count() - 1;
}

void TPexETQCmdList::Insert(int Index, std::string_view ACmd) {
  if (ACmd.empty()) return;
  if (Index < 0 || Index > Count()) throw EPexETQ("Índice fora dos limites da lista (" + std::to_string(Index) + ")");
  if (Index == Count()) {
    Add(ACmd);
    return;
  }
  const std::size_t tamanho = ACmd.size() + kFimDeLinha.size();
  Reservar(fBuffer.size() + tamanho);
  ReservarIndice();
  const std::uint32_t posicao = fInicios[static_cast<std::size_t>(Index)];
  fBuffer.insert(posicao, tamanho, '\0');
  std::memcpy(fBuffer.data() + posicao, ACmd.data(), ACmd.size());
  std::memcpy(fBuffer.data() + posicao + ACmd.size(), kFimDeLinha.data(), kFimDeLinha.size());
  for (auto it = fInicios.begin() + Index; it != fInicios.end(); ++it) *it += static_cast<std::uint32_t>(tamanho);
  fInicios.insert(fInicios.begin() + Index, posicao);
}

void TPexETQCmdList::Clear() {
  fBuffer.clear();
  fInicios.clear();
}

std::string_view TPexETQCmdList::operator[](int Index) const {
  if (Index < 0 || Index >= Count()) throw EPexETQ("Índice fora dos limites da lista (" + std::to_string(Index) + ")");
  const auto i = static_cast<std::size_t>(Index);
  const std::size_t inicio = fInicios[i];
  const std::size_t fim = (i + 1 < fInicios.size() ? fInicios[i + 1] : fBuffer.size()) - kFimDeLinha.size();
  return std::string_view(fBuffer).substr(inicio, fim - inicio);
}

// Grows by half rather than doubling, with an exact reservation on a fresh
// string (reserving on the old one would double it), so a big batch keeps
// little slack beside the text the writer derives from it at send time.
void TPexETQCmdList::Reservar(std::size_t aTamanho) {
  if (aTamanho > kLimiteBuffer) throw EPexETQ("Lista de comandos excede o limite de 4 GiB");
  if (aTamanho <= fBuffer.capacity()) return;
  const std::size_t capacidade = std::max({aTamanho, fBuffer.capacity() + fBuffer.capacity() / 2, std::size_t{256}});
  AnsiString novo;
  novo.reserve(capacidade);
  novo.append(fBuffer);
  fBuffer.swap(novo);
}

void TPexETQCmdList::ReservarIndice() {
  if (fInicios.size() < fInicios.capacity()) return;
  fInicios.reserve(std::max(fInicios.capacity() + fInicios.capacity() / 2, std::size_t{16}));
}

}  // namespace etq
