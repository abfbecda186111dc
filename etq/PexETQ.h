#pragma once
// The label driver: turns printer-independent drawing calls into the command
// language of the chosen printer model, gathers the commands of any number of
// labels and sends them to the port in one send.
//
// Texts handed in (texts to print, fonts, barcode type names, file and port
// names) are UTF-8; commands are Windows-1252 bytes. Every failure is raised
// as EPexETQ with the exact message.

#include <cstdint>
#include <deque>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "PexDevice.h"
#include "PexETQClass.h"
#include "PexETQCmdList.h"
#include "PexETQTypes.h"

namespace etq {

// Log event: the line (UTF-8) and Tratado, false on entry; setting it true
// keeps the line out of the log file.
using TPexGravarLog = std::function<void(const std::string& ALogLine, bool& Tratado)>;

class TPexETQ {
 public:
  TPexETQ();
  ~TPexETQ();
  TPexETQ(const TPexETQ&) = delete;
  TPexETQ& operator=(const TPexETQ&) = delete;

  // Properties held by the current writer.
  TPexETQUnidade Unidade() const { return fsETQ->Unidade(); }
  void Unidade(TPexETQUnidade v) { fsETQ->Unidade(v); }
  TPexETQBackFeed BackFeed() const { return fsETQ->BackFeed(); }
  void BackFeed(TPexETQBackFeed v) { fsETQ->BackFeed(v); }
  bool LimparMemoria() const { return fsETQ->LimparMemoria(); }
  void LimparMemoria(bool v) { fsETQ->LimparMemoria(v); }
  int Temperatura() const { return fsETQ->Temperatura(); }
  void Temperatura(int v) { fsETQ->Temperatura(v); }
  int Velocidade() const { return fsETQ->Velocidade(); }
  void Velocidade(int v) { fsETQ->Velocidade(v); }
  TPexETQOrigem Origem() const { return fsETQ->Origem(); }
  void Origem(TPexETQOrigem v) { fsETQ->Origem(v); }
  TPexETQDPI DPI() const { return fsETQ->DPI(); }
  void DPI(TPexETQDPI v) { fsETQ->DPI(v); }
  int Avanco() const { return fsETQ->Avanco(); }
  void Avanco(int v) { fsETQ->Avanco(v); }

  // Writing the model replaces the writer, carrying the settings over;
  // refused while active.
  TPexETQModelo Modelo() const { return fsModelo; }
  void Modelo(TPexETQModelo v);

  // Added to every horizontal coordinate before it reaches the writer.
  int MargemEsquerda() const { return fsMargemEsquerda; }
  void MargemEsquerda(int v) { fsMargemEsquerda = v; }

  const TPexGravarLog& OnGravarLog() const { return fsOnGravarLog; }
  void OnGravarLog(TPexGravarLog v) { fsOnGravarLog = std::move(v); }
  // Log file; empty means none.
  const std::string& ArqLOG() const { return fsArqLOG; }
  void ArqLOG(const std::string& v) { fsArqLOG = v; }

  // The port component's port name ("LPT1" on creation).
  const std::string& Porta() const { return fsDevice->Porta(); }
  void Porta(const std::string& v) { fsDevice->Porta(v); }

  bool Ativo() const { return fsAtivo; }
  void Ativo(bool v) { v ? Ativar() : Desativar(); }

  TPexDevice& Device() { return *fsDevice; }
  TPexETQClass& ETQ() { return *fsETQ; }
  const TPexETQCmdList& ListaCmd() const { return fsListaCmd; }
  const std::string& ModeloStr() const { return fsETQ->ModeloStr(); }
  bool EtqFinalizada() const { return fsEtqFinalizada; }
  bool EtqInicializada() const { return fsEtqInicializada; }

  void Ativar();
  void Desativar();

  void IniciarEtiqueta();
  void FinalizarEtiqueta(int Copias, int AvancoEtq);
  // Completes the pending label and sends the whole list in one send (the
  // list's pages one after another); the list is emptied and the framing
  // reset even when this fails.
  void Imprimir(int Copias, int AvancoEtq);
  // Drops whatever was gathered and not sent and resets the framing, so a
  // job that stopped halfway leaves nothing for the next one.
  void DescartarComandos();

  void ImprimirTexto(TPexETQOrientacao Orientacao, std::string_view Fonte, int MultiplicadorH, int MultiplicadorV,
                     int Vertical, int Horizontal, std::string_view Texto, int SubFonte, bool ImprimirReverso);
  // Font 0 to 9 is the digit, 10 and above "A", "B", ...
  void ImprimirTexto(TPexETQOrientacao Orientacao, int Fonte, int MultiplicadorH, int MultiplicadorV, int Vertical,
                     int Horizontal, std::string_view Texto, int SubFonte, bool ImprimirReverso);

  void ImprimirBarras(TPexETQOrientacao Orientacao, std::string_view TipoBarras, int LarguraBarraLarga,
                      int LarguraBarraFina, int Vertical, int Horizontal, std::string_view Texto, int AlturaCodBarras,
                      TPexETQBarraExibeCodigo ExibeCodigo);
  // The writer names the barcode type.
  void ImprimirBarras(TPexETQOrientacao Orientacao, TPexTipoCodBarra TipoBarras, int LarguraBarraLarga,
                      int LarguraBarraFina, int Vertical, int Horizontal, std::string_view Texto, int AlturaCodBarras,
                      TPexETQBarraExibeCodigo ExibeCodigo);
  // Widths as text: digits give their value, anything else its first
  // character's code minus 55 ("A" is 10); empty counts as "A".
  void ImprimirBarras(TPexETQOrientacao Orientacao, std::string_view TipoBarras, std::string_view LarguraBarraLarga,
                      std::string_view LarguraBarraFina, int Vertical, int Horizontal, std::string_view Texto,
                      int AlturaCodBarras, TPexETQBarraExibeCodigo ExibeCodigo);

  void ImprimirLinha(int Vertical, int Horizontal, int Largura, int Altura);
  void ImprimirCaixa(int Vertical, int Horizontal, int Largura, int Altura, int EspessuraVertical,
                     int EspessuraHorizontal);
  void ImprimirImagem(int MultiplicadorImagem, int Vertical, int Horizontal, std::string_view NomeImagem);

  // Sends the image to the printer's memory at once; the list is not touched.
  void CarregarImagem(std::istream& aStream, const std::string& NomeImagem, bool Flipped, const std::string& Tipo);
  // Reads the file; its extension (with the dot) is the type.
  // Only a regular file of at most kTamanhoMaximoImagem bytes is read.
  void CarregarImagem(const std::string& ArquivoImagem, const std::string& NomeImagem, bool Flipped);
  static constexpr std::size_t kTamanhoMaximoImagem = 16 * 1024 * 1024;

  // One log line; with Traduz, bytes outside 32..126 are written as names
  // ("[STX]") or decimal values ("[233]").
  void GravarLog(const AnsiString& aString, bool Traduz = false);

 private:
  bool LogAtivo() const { return fsOnGravarLog || !fsArqLOG.empty(); }
  // What every overload of ImprimirTexto and ImprimirBarras comes to. The
  // texts by reference: a view passed on by value goes through the stack,
  // where reading it whole right after it was stored in halves stalls.
  void EscreverTexto(TPexETQOrientacao Orientacao, const std::string_view& Fonte, int MultiplicadorH,
                     int MultiplicadorV, int Vertical, int Horizontal, const std::string_view& Texto, int SubFonte,
                     bool ImprimirReverso);
  void EscreverBarras(TPexETQOrientacao Orientacao, const std::string_view& TipoBarras, int LarguraBarraLarga,
                      int LarguraBarraFina, int Vertical, int Horizontal, const std::string_view& Texto,
                      int AlturaCodBarras, TPexETQBarraExibeCodigo ExibeCodigo);
  void GravarLogTexto(const std::string& aTexto);
  // Labels of the list whose every byte was among the first `entregues` sent.
  int EtiquetasInteiras(std::size_t entregues) const;

  int fsMargemEsquerda = 0;
  bool fsEtqFinalizada = false;
  bool fsEtqInicializada = false;
  TPexGravarLog fsOnGravarLog;
  TPexETQModelo fsModelo = TPexETQModelo::etqNenhum;
  TPexETQCmdList fsListaCmd;
  // How many entries the list held after each label closing, to tell how
  // many whole labels a send that stopped midway delivered. A deque: it
  // grows with the job without ever being copied.
  std::deque<std::uint32_t> fsFimEtiquetas;
  std::unique_ptr<TPexDevice> fsDevice;
  std::unique_ptr<TPexETQClass> fsETQ;
  std::string fsArqLOG;
  bool fsAtivo = false;
};

}  // namespace etq
