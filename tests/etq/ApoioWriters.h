#pragma once
// Support of the writer tests: refusals with their exact message, files read
// back whole, and small image files made in memory for the uploads.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "etq/PexETQ.h"
#include "ferramentas/etq/EtqScript.h"

namespace etq_teste {

inline void EsperarErro(const std::function<void()>& f, const std::string& mensagem,
                        etq::TPexETQFalha falha = etq::TPexETQFalha::flValorRecusado) {
  try {
    f();
    ADD_FAILURE() << "nothing raised, expected: " << mensagem;
  } catch (const etq::EPexETQ& e) {
    EXPECT_EQ(e.what(), mensagem);
    EXPECT_EQ(e.Falha(), falha) << mensagem;
  }
}

inline std::string LerArquivo(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::filesystem::path ArquivoTemporario(const std::string& nome) {
  return std::filesystem::temp_directory_path() / ("etq-" + std::to_string(::getpid()) + '-' + nome + ".prn");
}

// The worked label of every language: a text and an EAN-13 barcode framed and
// printed through a driver of the model, sent to the port.
inline void EnviarExemplo(etq::TPexETQModelo modelo, const std::string& porta) {
  etq::TPexETQ etq;
  etq.Modelo(modelo);
  etq.Porta(porta);
  etq.Ativar();
  etq.IniciarEtiqueta();
  etq.ImprimirTexto(etq::TPexETQOrientacao::orNormal, 1, 1, 1, 20, 90, "ARROZ TIPO 1 5KG", 0, false);
  etq.ImprimirBarras(etq::TPexETQOrientacao::orNormal, etq::TPexTipoCodBarra::barEAN13, 2, 2, 50, 90, "2000000000015",
                     65, etq::TPexETQBarraExibeCodigo::becSIM);
  etq.FinalizarEtiqueta(1, 600);
  etq.Imprimir(1, 600);
}

// The worked label sent to a file port; returns the bytes that reached the file.
inline std::string ImprimirExemplo(etq::TPexETQModelo modelo) {
  const auto arquivo = ArquivoTemporario("exemplo-" + etq::NomeMembro(modelo));
  EnviarExemplo(modelo, arquivo.string());
  std::string bytes = LerArquivo(arquivo);
  std::filesystem::remove(arquivo);
  return bytes;
}

// Runs an etq script whose port is a file ("Porta = \"FILE:...\""), with that
// file moved to the temporary folder; returns the bytes the label printed.
inline std::string ImprimirScript(const std::filesystem::path& arquivoScript) {
  std::string script = LerArquivo(arquivoScript);
  const std::string chave = "Porta = \"FILE:";
  const auto inicio = script.find(chave);
  if (inicio == std::string::npos) {
    ADD_FAILURE() << arquivoScript << " names no file port";
    return {};
  }
  const auto fim = script.find('"', inicio + chave.size());
  const auto saida = ArquivoTemporario(arquivoScript.stem().string());
  script.replace(inicio + chave.size(), fim - inicio - chave.size(), saida.string());
  std::istringstream entrada(script);
  std::ostringstream mensagens, erros;
  etq::TPexETQ etq;
  EXPECT_EQ(etq::script::ExecutarScript(entrada, etq, mensagens, erros), 0) << erros.str();
  std::string bytes = LerArquivo(saida);
  std::filesystem::remove(saida);
  return bytes;
}

inline void Poe16(std::string& s, std::size_t pos, std::uint16_t v) {
  s[pos] = static_cast<char>(v & 0xFF);
  s[pos + 1] = static_cast<char>(v >> 8);
}

inline void Poe32(std::string& s, std::size_t pos, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[pos + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A BMP with the given rows (top row first, each the bytes that carry its
// pixels); rows are stored bottom-up, padded to four bytes, as Windows does.
inline std::string Bmp(int largura, const std::vector<std::string>& linhas, std::uint16_t bitsPorPixel = 1) {
  const std::size_t bytesLinha = (static_cast<std::size_t>(largura) * bitsPorPixel + 31) / 32 * 4;
  const std::size_t inicioPixels = 14 + 40 + 8;
  std::string s(inicioPixels, '\0');
  s[0] = 'B';
  s[1] = 'M';
  Poe32(s, 2, static_cast<std::uint32_t>(inicioPixels + bytesLinha * linhas.size()));
  Poe32(s, 10, static_cast<std::uint32_t>(inicioPixels));
  Poe32(s, 14, 40);
  Poe32(s, 18, static_cast<std::uint32_t>(largura));
  Poe32(s, 22, static_cast<std::uint32_t>(linhas.size()));
  Poe16(s, 26, 1);
  Poe16(s, 28, bitsPorPixel);
  Poe32(s, 34, static_cast<std::uint32_t>(bytesLinha * linhas.size()));
  Poe32(s, 58, 0x00FFFFFF);  // palette: black, then white
  for (auto it = linhas.rbegin(); it != linhas.rend(); ++it) {
    std::string linha = *it;
    linha.resize(bytesLinha, '\0');
    s += linha;
  }
  return s;
}

// A PCX of one row of 40 dots (5 bytes) whose run-length data a printer
// takes as it is (zero bytes and line breaks included).
inline std::string Pcx(std::uint8_t bitsPorPixel = 1, std::uint8_t planos = 1) {
  std::string s(128, '\0');
  s[0] = 10;
  s[1] = 5;
  s[2] = 1;
  s[3] = static_cast<char>(bitsPorPixel);
  Poe16(s, 8, 39);  // right edge; the window starts at 0, 0 and is one row high
  s[65] = static_cast<char>(planos);
  Poe16(s, 66, 5);
  s += std::string("\xC1\xFF\x00\r\n\x1A", 6);
  return s;
}

}  // namespace etq_teste
