// The virtual printer over whole connections: any bytes, in reads of any size,
// under caps of the job and of the memory the input chooses, with silences
// ("\xFF\xFE") that end a job; every job it keeps is drawn as it would draw it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ferramentas/etq/ImpressoraVirtual.h"
#include "visualizacao/Renderizador.h"

namespace {

void Desenhar(const etq::script::TrabalhoRecebido& trabalho) {
  visualizacao::Renderizar(trabalho.Bytes, etq::script::ParametrosPara(trabalho.Bytes, {}),
                           [](visualizacao::Etiqueta&&) {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t maximo = 1 + std::size_t(data[0]) * 1024;
  const std::size_t leitura = 1 + data[1];
  std::size_t livre = 1 + std::size_t(data[2]) * 2048;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 3, size - 3);
  etq::script::Recepcao recepcao(maximo);
  while (!bytes.empty()) {
    const std::size_t silencio = bytes.find("\xFF\xFE");
    std::string_view parte = bytes.substr(0, std::min(silencio, leitura));
    const std::size_t antes = recepcao.Tamanho();
    recepcao.Receber(parte, livre);
    livre -= recepcao.Tamanho() - antes;
    bytes.remove_prefix(parte.size());
    if (parte.size() == silencio) {
      bytes.remove_prefix(2);
      if (const auto trabalho = recepcao.Terminar()) Desenhar(*trabalho);
    }
  }
  if (const auto trabalho = recepcao.Terminar()) Desenhar(*trabalho);
  return 0;
}
