#include "nucleo/PreviaModelo.h"

#include <exception>

#include "nucleo/PreviaImpressao.h"
#include "visualizacao/Renderizador.h"

namespace etiquetas {

namespace {

int EmPontos(double mm, int dpi) { return int(mm * dpi / 25.4 + 0.5); }

}  // namespace

PreviaModelo GerarPreviaModelo(const ModeloEtiqueta& modelo, etq::TPexETQModelo linguagem) {
  PreviaModelo previa;
  try {
    const std::string bytes = BytesDoModelo(modelo, linguagem, ProdutosDeAmostra());
    const EstoqueEtiqueta liner = LinerDoEstoque(modelo.estoque);
    visualizacao::Parametros parametros;
    parametros.Comandos = visualizacao::DetectarLinguagem(bytes);
    parametros.Dpi = previa.dpi;
    parametros.Largura = EmPontos(liner.largura, previa.dpi);
    parametros.Altura = EmPontos(liner.altura, previa.dpi);
    const auto resultado = visualizacao::Renderizar(bytes, parametros);
    if (!resultado.Etiquetas.empty() && resultado.Etiquetas.front().Figura)
      previa.figura = FiguraDaEtiqueta(*resultado.Etiquetas.front().Figura);
    previa.achados = ConferirModelo(modelo, linguagem);
  } catch (const std::exception& erro) {
    previa.erro = QString::fromUtf8(erro.what());
  }
  return previa;
}

}  // namespace etiquetas
