// Texts, barcodes, lines and boxes with any arguments, through each writer,
// framed in a label and sent. The bytes sent must be the list's entries
// joined and passed through the writer's TratarComandoAntesDeEnviar.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/fuzz/ApoioFuzz.h"

namespace {

using namespace etq;

// The writers a run chooses from. The index is taken in 0..3, so each of the four can be reached.
constexpr TPexETQModelo kModelos[] = {TPexETQModelo::etqPpla, TPexETQModelo::etqZPLII, TPexETQModelo::etqEpl2,
                                      TPexETQModelo::etqPplb};

// Returns one of E's first N enumerators, assuming they are numbered from 0 to N-1.
template <typename E, int N>
E Membro(FuzzedDataProvider& d) {
  return static_cast<E>(d.ConsumeIntegralInRange<int>(0, N - 1));
}

// Mostly small values, as labels use, and now and then any value at all.
int Numero(FuzzedDataProvider& d) {
  // One bool picks the range: label-sized values from -10 to 3000, or any int at all, which
  // reaches overflow and negative extremes.
  return d.ConsumeBool() ? d.ConsumeIntegralInRange<int>(-10, 3000) : d.ConsumeIntegral<int>();
}

// Makes one drawing call chosen by the input. The orientation is consumed before the switch, and
// each argument is then consumed in order, so the same bytes always replay the same call.
void UmaChamada(TPexETQ& etq, FuzzedDataProvider& d) {
  const auto o = Membro<TPexETQOrientacao, 4>(d);
  switch (d.ConsumeIntegralInRange<int>(0, 6)) {
    case 0: {
      const int fonte = Numero(d), mh = Numero(d), mv = Numero(d), v = Numero(d), h = Numero(d), sub = Numero(d);
      etq.ImprimirTexto(o, fonte, mh, mv, v, h, d.ConsumeRandomLengthString(64), sub, d.ConsumeBool());
      break;
    }
    case 1: {
      const std::string fonte = d.ConsumeRandomLengthString(8);
      const int mh = Numero(d), mv = Numero(d), v = Numero(d), h = Numero(d), sub = Numero(d);
      etq.ImprimirTexto(o, fonte, mh, mv, v, h, d.ConsumeRandomLengthString(64), sub, d.ConsumeBool());
      break;
    }
    case 2: {
      const auto tipo = Membro<TPexTipoCodBarra, 11>(d);
      const int larga = Numero(d), fina = Numero(d), v = Numero(d), h = Numero(d), altura = Numero(d);
      const auto exibe = Membro<TPexETQBarraExibeCodigo, 3>(d);
      etq.ImprimirBarras(o, tipo, larga, fina, v, h, d.ConsumeRandomLengthString(48), altura, exibe);
      break;
    }
    case 3: {
      const std::string tipo = d.ConsumeRandomLengthString(16);
      const int larga = Numero(d), fina = Numero(d), v = Numero(d), h = Numero(d), altura = Numero(d);
      const auto exibe = Membro<TPexETQBarraExibeCodigo, 3>(d);
      etq.ImprimirBarras(o, tipo, larga, fina, v, h, d.ConsumeRandomLengthString(48), altura, exibe);
      break;
    }
    // The bar widths are given as strings of up to 3 characters, so text that is not a number
    // reaches the writer too.
    case 4: {
      const std::string tipo = d.ConsumeRandomLengthString(16);
      const std::string larga = d.ConsumeRandomLengthString(3), fina = d.ConsumeRandomLengthString(3);
      const int v = Numero(d), h = Numero(d), altura = Numero(d);
      const auto exibe = Membro<TPexETQBarraExibeCodigo, 3>(d);
      etq.ImprimirBarras(o, tipo, larga, fina, v, h, d.ConsumeRandomLengthString(48), altura, exibe);
      break;
    }
    case 5: {
      const int v = Numero(d), h = Numero(d), largura = Numero(d), altura = Numero(d);
      etq.ImprimirLinha(v, h, largura, altura);
      break;
    }
    default: {
      const int v = Numero(d), h = Numero(d), largura = Numero(d), altura = Numero(d), ev = Numero(d), eh = Numero(d);
      etq.ImprimirCaixa(v, h, largura, altura, ev, eh);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider d(data, size);
  TPexETQ etq;
  etq.Modelo(kModelos[d.ConsumeIntegralInRange<int>(0, 3)]);
  etq_fuzz::PortaEmMemoria(etq);
  // Either no margin or a fuzzed one, possibly negative or huge.
  etq.MargemEsquerda(d.ConsumeBool() ? 0 : Numero(d));
  etq.Ativar();
  etq.IniciarEtiqueta();
  // At most 8 calls, stopping early once the input is used up.
  for (int i = 0; i < 8 && d.remaining_bytes() > 0; ++i) {
    try {
      UmaChamada(etq, d);
    } catch (const EPexETQ&) {
      // Refused with the writer's message; the label goes on.
    }
  }
  AnsiString enviado;
  // The hook is replaced only now, so enviado keeps the last bytes sent from the closing onward,
  // not the label's earlier sends.
  etq.Device().HookEnviaString = [&](const std::string&, const AnsiString& bytes) { enviado = bytes; };
  try {
    etq.FinalizarEtiqueta(1, 0);
  } catch (const EPexETQ&) {
  }
  AnsiString lista;
  // Rebuilds what should be sent: each list entry followed by "\r\n", then the memory-clear
  // command when LimparMemoria is set.
  for (int i = 0; i < etq.ListaCmd().Count(); ++i) lista += etq.ListaCmd()[i] + "\r\n";
  if (etq.LimparMemoria()) lista += etq.ETQ().ComandoLimparMemoria() + "\r\n";
  try {
    etq.Imprimir(1, 0);
  } catch (const EPexETQ&) {
    return 0;  // the closing was refused again: nothing was sent
  }
  // abort is how a fuzz target reports a failure: the bytes sent differ from the writer's
  // treatment of the joined list.
  if (enviado != etq.ETQ().TratarComandoAntesDeEnviar(lista)) std::abort();
  return 0;
}
