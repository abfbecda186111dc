/*
 * Builds the designer's preview: the design's bytes for the sample products are rendered, the
 * first picture is kept, and the self-check is added; any exception becomes the error text
 * instead.
 */
#include "nucleo/PreviaModelo.h"

#include <exception>

#include "nucleo/PreviaImpressao.h"

namespace etiquetas {

PreviaModelo GerarPreviaModelo(const ModeloEtiqueta& modelo, etq::TPexETQModelo linguagem) {
  PreviaModelo previa;
  try {
    const std::string bytes = BytesDoModelo(modelo, linguagem, ProdutosDeAmostra());
    const std::vector<QImage> figuras = FigurasDosBytes(bytes, LinerDoEstoque(modelo.estoque));
    if (!figuras.empty()) previa.figura = figuras.front();
    previa.achados = ConferirModelo(modelo, linguagem);
  } catch (const std::exception& erro) {
    previa.erro = QString::fromUtf8(erro.what());
  }
  return previa;
}

}  // namespace etiquetas
