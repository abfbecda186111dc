#include "PexETQCmdList.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace etq {

namespace {

constexpr std::size_t kLimiteBuffer = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t kPaginaMinima = 64 * 1024;

// A big batch is written once from end to end, and each page the system
// maps on first touch costs more than writing it: a piece of 2 MiB on a
// 2 MiB boundary asks to be one page of the system, hundreds of times fewer
// first touches where the system grants them.
char* NovoTrecho(std::size_t aTamanho) {
#ifdef __linux__
  const std::size_t mapeado = 2 * aTamanho;
  void* p = mmap(nullptr, mapeado, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  // The boundary inside the mapping; the rest around it goes back.
  const auto inicio = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t alinhado = (inicio + aTamanho - 1) & ~(aTamanho - 1);
  if (alinhado > inicio) munmap(p, alinhado - inicio);
  if (const std::uintptr_t fim = alinhado + aTamanho; fim < inicio + mapeado)
    munmap(reinterpret_cast<void*>(fim), inicio + mapeado - fim);
  madvise(reinterpret_cast<void*>(alinhado), aTamanho, MADV_HUGEPAGE);
  return reinterpret_cast<char*>(alinhado);
#else
  return std::make_unique_for_overwrite<char[]>(aTamanho).release();
#endif
}

}  // namespace

int TPexETQCmdList::Add(std::string_view ACmd) {
  return Escrever([&](TBlocoComandos& bloco) { AnexarComQuebras(bloco, ACmd); });
}

// Rare (drawing calls made before the label's opening): the list is written
// again with the block in its place.
void TPexETQCmdList::Insert(int Index, std::string_view ACmd) {
  if (ACmd.empty()) return;
  if (Index < 0 || Index > Count()) throw EPexETQ("Índice fora dos limites da lista (" + std::to_string(Index) + ")");
  if (Index == Count()) {
    Add(ACmd);
    return;
  }
  TPexETQCmdList nova;
  nova.quebra_ = quebra_;
  auto copiar = [&](std::size_t i) { nova.Escrever([&](TBlocoComandos& bloco) { bloco += BytesEntrada(i); }); };
  for (std::size_t i = 0; i < static_cast<std::size_t>(Index); ++i) copiar(i);
  nova.Add(ACmd);
  for (std::size_t i = static_cast<std::size_t>(Index); i < entradas_; ++i) copiar(i);
  *this = std::move(nova);
}

TPexETQCmdList::Pagina& TPexETQCmdList::ProximaPagina() {
  if (!paginas_.empty()) ++atual_;
  if (atual_ == paginas_.size()) paginas_.push_back(NovaPagina());
  Pagina& pagina = paginas_[atual_];
  pagina.usados = 0;
  pagina.inicio = tamanho_;
  return pagina;
}

void TPexETQCmdList::LiberarTrecho::operator()(char* aTrecho) const {
#ifdef __linux__
  munmap(aTrecho, kTrecho);
#else
  delete[] aTrecho;
#endif
}

// Pages grow with the batch, an eighth of what it holds, so the last one's
// free room stays small beside it, up to a whole piece. A piece's end too
// small for a page is left unused.
TPexETQCmdList::Pagina TPexETQCmdList::NovaPagina() {
  std::size_t capacidade = std::clamp(tamanho_ / 8, kPaginaMinima, kTrecho);
  if (livreTrecho_ < capacidade) {
    if (livreTrecho_ >= kPaginaMinima) {
      capacidade = livreTrecho_;
    } else {
      trechos_.emplace_back(NovoTrecho(kTrecho));
      livreTrecho_ = kTrecho;
    }
  }
  Pagina pagina;
  pagina.bytes = TAreaBytes(trechos_.back().get() + (kTrecho - livreTrecho_), capacidade);
  livreTrecho_ -= capacidade;
  return pagina;
}

int TPexETQCmdList::Fechar(TBlocoComandos& aBloco) {
  Pagina& pagina = paginas_[atual_];
  const std::size_t inicio = pagina.usados;
  if (aBloco.Tamanho() == inicio) return -1;
  aBloco.AnexarQuebra();
  const std::size_t tamanho = aBloco.Tamanho() - inicio;
  if (tamanho_ + tamanho > kLimiteBuffer) throw EPexETQ("Lista de comandos excede o limite de 4 GiB");
  const std::size_t indice = entradas_;
  if (indice % kEntradasPorBloco == 0 && indice / kEntradasPorBloco == tamanhos_.size())
    tamanhos_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(kEntradasPorBloco));
  if (indice % kEntradasPorMarco == 0) marcos_.push_back(static_cast<std::uint32_t>(tamanho_));
  std::uint8_t& tamanhoIndice = tamanhos_[indice >> kBitsBloco][indice & (kEntradasPorBloco - 1)];
  if (tamanho < kTamanhoLongo) {
    tamanhoIndice = static_cast<std::uint8_t>(tamanho);
  } else {
    tamanhosLongos_.emplace_back(static_cast<std::uint32_t>(indice), static_cast<std::uint32_t>(tamanho));
    tamanhoIndice = kTamanhoLongo;
  }
  ++entradas_;
  pagina.usados += tamanho;
  tamanho_ += tamanho;
  return static_cast<int>(indice);
}

void TPexETQCmdList::Clear() {
  atual_ = 0;
  tamanho_ = 0;
  for (Pagina& pagina : paginas_) pagina.usados = 0;
  entradas_ = 0;
  tamanhosLongos_.clear();
  marcos_.clear();
  AnsiString().swap(texto_);
}

std::size_t TPexETQCmdList::TamanhoEntrada(std::size_t aIndice) const {
  const std::uint8_t tamanho = tamanhos_[aIndice >> kBitsBloco][aIndice & (kEntradasPorBloco - 1)];
  if (tamanho != kTamanhoLongo) return tamanho;
  const auto longo = std::lower_bound(tamanhosLongos_.begin(), tamanhosLongos_.end(),
                                      std::pair<std::uint32_t, std::uint32_t>(static_cast<std::uint32_t>(aIndice), 0));
  return longo->second;
}

std::size_t TPexETQCmdList::InicioEntrada(std::size_t aIndice) const {
  std::size_t inicio = marcos_[aIndice / kEntradasPorMarco];
  for (std::size_t i = aIndice / kEntradasPorMarco * kEntradasPorMarco; i < aIndice; ++i) inicio += TamanhoEntrada(i);
  return inicio;
}

std::string_view TPexETQCmdList::BytesEntrada(std::size_t aIndice) const {
  const std::size_t inicio = InicioEntrada(aIndice);
  // The last page beginning at or before the entry: entries never straddle
  // pages.
  const auto fimPaginas = paginas_.begin() + static_cast<std::ptrdiff_t>(atual_) + 1;
  const auto pagina = std::prev(std::upper_bound(paginas_.begin(), fimPaginas, inicio,
                                                 [](std::size_t v, const Pagina& p) { return v < p.inicio; }));
  return {pagina->bytes.Dados() + (inicio - pagina->inicio), TamanhoEntrada(aIndice) - quebra_.size()};
}

void TPexETQCmdList::VerificarIndice(int Index) const {
  if (Index < 0 || Index >= Count()) throw EPexETQ("Índice fora dos limites da lista (" + std::to_string(Index) + ")");
}

AnsiString TPexETQCmdList::operator[](int Index) const {
  VerificarIndice(Index);
  const std::string_view bytes = BytesEntrada(static_cast<std::size_t>(Index));
  if (quebra_ == kQuebraLista) return AnsiString(bytes);
  // Inside an entry the line end stands only where its lines break.
  AnsiString bloco;
  TBlocoComandos escrita(bloco, 0, kQuebraLista);
  AnexarComQuebras(escrita, bytes);
  escrita.Aparar();
  return bloco;
}

std::size_t TPexETQCmdList::FimDaEntrada(int Index) const {
  VerificarIndice(Index);
  const auto i = static_cast<std::size_t>(Index);
  return InicioEntrada(i) + TamanhoEntrada(i);
}

void TPexETQCmdList::QuebraDeLinha(std::string_view aQuebra) {
  if (aQuebra == quebra_) return;
  TPexETQCmdList nova;
  nova.quebra_ = aQuebra;
  for (int i = 0; i < Count(); ++i) nova.Add((*this)[i]);
  *this = std::move(nova);
}

std::vector<std::string_view> TPexETQCmdList::Partes() const {
  std::vector<std::string_view> partes;
  if (tamanho_ == 0) return partes;
  partes.reserve(atual_ + 1);
  for (std::size_t i = 0; i <= atual_; ++i)
    if (paginas_[i].usados > 0) partes.emplace_back(paginas_[i].bytes.Dados(), paginas_[i].usados);
  return partes;
}

const AnsiString& TPexETQCmdList::Text() const {
  texto_.clear();
  texto_.reserve(tamanho_);
  for (const std::string_view parte : Partes()) texto_ += parte;
  return texto_;
}

}  // namespace etq
