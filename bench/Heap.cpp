/*
 * Replaces the global operator new and delete with wrappers around malloc and free. While counting
 * is on, each block's usable size is added on allocation and subtracted on release, and the peak
 * of that running total is kept. Contar resets both totals before it turns counting on.
 */
#include "bench/Heap.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Atomic: the program under measure may allocate on more than one thread.
std::atomic<bool> gContando{false};
std::atomic<long long> gEmUso{0};
std::atomic<long long> gPico{0};

void* Alocar(std::size_t tamanho) {
  // A zero-byte request asks malloc for one byte, so new still returns a distinct non-null block.
  void* bloco = std::malloc(tamanho ? tamanho : 1);
  if (bloco && gContando.load(std::memory_order_relaxed)) {
    // The usable size, not the requested size, is counted, so the release subtracts exactly what
    // was added.
    const long long emUso = gEmUso += static_cast<long long>(malloc_usable_size(bloco));
    long long pico = gPico.load(std::memory_order_relaxed);
    // The compare-exchange loop raises the peak only while this total is higher; a failed exchange
    // reloads the peak and checks again.
    while (emUso > pico && !gPico.compare_exchange_weak(pico, emUso)) {
    }
  }
  return bloco;
}

void Liberar(void* bloco) noexcept {
  // A block allocated before Contar but freed while counting is still subtracted, so the total in
  // use can fall below zero.
  if (bloco && gContando.load(std::memory_order_relaxed)) gEmUso -= static_cast<long long>(malloc_usable_size(bloco));
  std::free(bloco);
}

}  // namespace

namespace bench::heap {

void Contar() {
  gEmUso = 0;
  gPico = 0;
  gContando = true;
}

void Parar() { gContando = false; }

long long Pico() { return gPico; }

}  // namespace bench::heap

void* operator new(std::size_t tamanho) {
  if (void* bloco = Alocar(tamanho)) return bloco;
  throw std::bad_alloc();
}
void* operator new[](std::size_t tamanho) {
  if (void* bloco = Alocar(tamanho)) return bloco;
  throw std::bad_alloc();
}
void* operator new(std::size_t tamanho, const std::nothrow_t&) noexcept { return Alocar(tamanho); }
void* operator new[](std::size_t tamanho, const std::nothrow_t&) noexcept { return Alocar(tamanho); }
void operator delete(void* bloco) noexcept { Liberar(bloco); }
void operator delete[](void* bloco) noexcept { Liberar(bloco); }
// The sized forms ignore the given size and go through the same usable-size accounting.
void operator delete(void* bloco, std::size_t) noexcept { Liberar(bloco); }
void operator delete[](void* bloco, std::size_t) noexcept { Liberar(bloco); }
