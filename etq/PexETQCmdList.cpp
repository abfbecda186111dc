#include "PexETQCmdList.h"

#include <algorithm>
#include <limits>

namespace etq {

namespace {

constexpr std::size_t kLimiteBuffer = std::numeric_limits<std::uint32_t>::max();

}  // namespace

int TPexETQCmdList::Add(std::string_view ACmd) {
  return Escrever([&](TBlocoComandos& bloco) { AnexarComQuebras(bloco.cmd, ACmd, bloco.quebra); });
}

void TPexETQCmdList::Insert(int Index, std::string_view ACmd) {
  if (ACmd.empty()) return;
  if (Index < 0 || Index > Count()) throw EPexETQ("Índice fora dos limites da lista (" + std::to_string(Index) + ")");
  if (Index == Count()) {
    Add(ACmd);
    return;
  }
  AnsiString bloco;
  AnexarComQuebras(bloco, ACmd, fQuebra);
  bloco += fQuebra;
  Reservar(fBuffer.size() + bloco.size());
  ReservarIndice();
  const std::uint32_t posicao = fInicios[static_cast<std::size_t>(Index)];
  fBuffer.insert(posicao, bloco);
  for (auto it = fInicios.begin() + Index; it != fInicios.end(); ++it) *it += static_cast<std::uint32_t>(bloco.size());
  fInicios.insert(fInicios.begin() + Index, posicao);
}

int TPexETQCmdList::Fechar(std::size_t aInicio) {
  if (fBuffer.size() == aInicio) return -1;
  if (fBuffer.size() + fQuebra.size() > kLimiteBuffer) {
    fBuffer.resize(aInicio);
    throw EPexETQ("Lista de comandos excede o limite de 4 GiB");
  }
  fBuffer += fQuebra;
  fInicios.push_back(static_cast<std::uint32_t>(aInicio));
  return Count() - 1;
}

void TPexETQCmdList::Clear() {
  fBuffer.clear();
  fInicios.clear();
}

AnsiString TPexETQCmdList::operator[](int Index) const {
  if (Index < 0 || Index >= Count()) throw EPexETQ("Índice fora dos limites da lista (" + std::to_string(Index) + ")");
  const auto i = static_cast<std::size_t>(Index);
  const std::size_t inicio = fInicios[i];
  const std::size_t fim = (i + 1 < fInicios.size() ? fInicios[i + 1] : fBuffer.size()) - fQuebra.size();
  const std::string_view bytes = std::string_view(fBuffer).substr(inicio, fim - inicio);
  if (fQuebra == kQuebraLista) return AnsiString(bytes);
  // Inside an entry the line end stands only where its lines break.
  AnsiString bloco;
  AnexarComQuebras(bloco, bytes, kQuebraLista);
  return bloco;
}

void TPexETQCmdList::QuebraDeLinha(std::string_view aQuebra) {
  if (aQuebra == fQuebra) return;
  TPexETQCmdList nova;
  nova.fQuebra = aQuebra;
  for (int i = 0; i < Count(); ++i) nova.Add((*this)[i]);
  *this = std::move(nova);
}

// Grows by half rather than doubling, with an exact reservation on a fresh
// string (reserving on the old one would double it), so a big batch keeps
// little slack.
void TPexETQCmdList::Reservar(std::size_t aTamanho) {
  if (aTamanho <= fBuffer.capacity()) return;
  if (aTamanho > kLimiteBuffer + kFolgaBloco) throw EPexETQ("Lista de comandos excede o limite de 4 GiB");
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
