#include "PexETQCmdList.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace etq {

namespace {

constexpr std::size_t kLimiteBuffer = std::numeric_limits<std::uint32_t>::max();

// A big batch is written once from end to end, and each page the system
// maps on first touch costs more than writing it: past 1 MiB the buffer asks
// for 2 MiB pages, a few hundred times fewer first touches where the system
// grants them. Its size is chosen so the allocation, with the allocator's
// 16-byte header and the string's terminator, fills whole 2 MiB pages, which
// the system places on a 2 MiB boundary.
constexpr std::size_t kPaginaGrande = 2 * 1024 * 1024;
constexpr std::size_t kCabecalhoAlocacao = 32;

std::size_t CapacidadeEmPaginasGrandes(std::size_t aCapacidade) {
  if (aCapacidade < kPaginaGrande / 2) return aCapacidade;
  return (aCapacidade + kCabecalhoAlocacao + kPaginaGrande - 1) / kPaginaGrande * kPaginaGrande - kCabecalhoAlocacao;
}

void PedirPaginasGrandes(AnsiString& aBuffer) {
#ifdef __linux__
  if (aBuffer.capacity() < kPaginaGrande / 2) return;
  const auto dados = reinterpret_cast<std::uintptr_t>(aBuffer.data());
  // The boundary just before the data is the allocation's own start when it
  // lies within the header; otherwise only the whole pages inside the data.
  std::uintptr_t inicio = dados & ~(kPaginaGrande - 1);
  if (dados - inicio > kCabecalhoAlocacao) inicio += kPaginaGrande;
  const std::uintptr_t fim = (dados + aBuffer.capacity() + kCabecalhoAlocacao) & ~(kPaginaGrande - 1);
  if (fim > inicio) madvise(reinterpret_cast<void*>(inicio), fim - inicio, MADV_HUGEPAGE);
#else
  (void)aBuffer;
#endif
}

}  // namespace

int TPexETQCmdList::Add(std::string_view ACmd) {
  return Escrever([&](TBlocoComandos& bloco) { AnexarComQuebras(bloco, ACmd); });
}

void TPexETQCmdList::Insert(int Index, std::string_view ACmd) {
  if (ACmd.empty()) return;
  if (Index < 0 || Index > Count()) throw EPexETQ("Índice fora dos limites da lista (" + std::to_string(Index) + ")");
  if (Index == Count()) {
    Add(ACmd);
    return;
  }
  AnsiString bloco;
  TBlocoComandos escrita(bloco, 0, fQuebra);
  AnexarComQuebras(escrita, ACmd);
  escrita += fQuebra;
  escrita.Aparar();
  Reservar(fTamanho + bloco.size());
  ReservarIndice();
  const std::uint32_t posicao = fInicios[static_cast<std::size_t>(Index)];
  fBuffer.resize(fTamanho);
  fBuffer.insert(posicao, bloco);
  fTamanho = fBuffer.size();
  for (auto it = fInicios.begin() + Index; it != fInicios.end(); ++it) *it += static_cast<std::uint32_t>(bloco.size());
  fInicios.insert(fInicios.begin() + Index, posicao);
}

int TPexETQCmdList::Fechar(TBlocoComandos& aBloco) {
  const std::size_t inicio = fTamanho;
  if (aBloco.Tamanho() == inicio) return -1;
  if (aBloco.Tamanho() + fQuebra.size() > kLimiteBuffer) throw EPexETQ("Lista de comandos excede o limite de 4 GiB");
  aBloco += fQuebra;
  fInicios.push_back(static_cast<std::uint32_t>(inicio));
  fTamanho = aBloco.Tamanho();
  return Count() - 1;
}

void TPexETQCmdList::Clear() {
  fTamanho = 0;
  fInicios.clear();
}

const AnsiString& TPexETQCmdList::Text() const {
  fBuffer.resize(fTamanho);
  return fBuffer;
}

AnsiString TPexETQCmdList::operator[](int Index) const {
  if (Index < 0 || Index >= Count()) throw EPexETQ("Índice fora dos limites da lista (" + std::to_string(Index) + ")");
  const auto i = static_cast<std::size_t>(Index);
  const std::size_t inicio = fInicios[i];
  const std::size_t fim = (i + 1 < fInicios.size() ? fInicios[i + 1] : fTamanho) - fQuebra.size();
  const std::string_view bytes = std::string_view(fBuffer).substr(inicio, fim - inicio);
  if (fQuebra == kQuebraLista) return AnsiString(bytes);
  // Inside an entry the line end stands only where its lines break.
  AnsiString bloco;
  TBlocoComandos escrita(bloco, 0, kQuebraLista);
  AnexarComQuebras(escrita, bytes);
  escrita.Aparar();
  return bloco;
}

std::size_t TPexETQCmdList::FimDaEntrada(int Index) const {
  if (Index < 0 || Index >= Count()) throw EPexETQ("Índice fora dos limites da lista (" + std::to_string(Index) + ")");
  const auto proxima = static_cast<std::size_t>(Index) + 1;
  return proxima < fInicios.size() ? fInicios[proxima] : fTamanho;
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
  const std::size_t capacidade =
      CapacidadeEmPaginasGrandes(std::max({aTamanho, fBuffer.capacity() + fBuffer.capacity() / 2, std::size_t{256}}));
  AnsiString novo;
  novo.reserve(capacidade);
  PedirPaginasGrandes(novo);
  novo.append(fBuffer, 0, fTamanho);
  fBuffer.swap(novo);
}

void TPexETQCmdList::ReservarIndice() {
  if (fInicios.size() < fInicios.capacity()) return;
  fInicios.reserve(std::max(fInicios.capacity() + fInicios.capacity() / 2, std::size_t{16}));
}

}  // namespace etq
