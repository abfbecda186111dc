#pragma once
// What the print job would print, seen before it is sent: the job's very
// bytes, gathered from a driver whose port only hands them over, rendered
// into pictures at printer dots, and the barcode self-check of them.

#include <QImage>
#include <QRect>
#include <QString>

#include <string>
#include <vector>

#include "nucleo/TrabalhoImpressao.h"

namespace etiquetas {

// Printed labels the preview keeps as pictures; the self-check still covers the whole job.
constexpr int kLimitePrevia = 500;

// Something on a label that will not print as designed (a barcode that does
// not read, a text over another, a field past the edge, ...), or a command
// the preview could not draw.
struct AchadoImpressao {
  qint64 etiqueta = 0;  // the printed label, counted as the job prints them
  QString produto;      // the product of the label it is on, when known
  int linhaLista = 0;   // that product's row in the list, 1 first; 0 when not known
  QString mensagem;
  // "etiqueta 3, linha 2 da lista (ARROZ TIPO 1 5KG): EAN-13 ... não foi lido"
  QString Texto() const;
};

struct MarcaBarras {
  QRect area;  // in dots; it may reach past the label
  bool achado = false;
};

struct PaginaPrevia {
  qint64 numero = 0;
  QImage figura;  // 1 bit, at printer dots
  std::vector<MarcaBarras> barras;
};

struct PreviaTrabalho {
  std::vector<PaginaPrevia> paginas;  // the first printed labels, up to the limit
  qint64 etiquetasImpressas = 0;      // printed labels the job sends
  std::vector<AchadoImpressao> achados;
  EstoqueEtiqueta estoque;
  int dpi = 203;
};

// The self-check of a job after its Preparar: each different printed label is
// rendered once and its barcodes read back. Opens no port.
std::vector<AchadoImpressao> ConferirTrabalho(const TrabalhoImpressao& preparado);

// True when the job may go out: no findings, or the clerk, shown them, chose
// to print anyway.
bool ImprimirComAchados(const std::vector<AchadoImpressao>& achados);

// The preview of a job after its Preparar: its first `limite` printed labels
// and the self-check of all of them. Opens no port.
PreviaTrabalho GerarPrevia(const TrabalhoImpressao& preparado, int limite = kLimitePrevia);

// The printed labels `bytes` make on `estoque`, as pictures at printer dots:
// the preview of a design's BytesDoModelo.
std::vector<QImage> FigurasDosBytes(const std::string& bytes, const EstoqueEtiqueta& estoque);

// The preview of the job the settings make of the list, read on the calling
// thread as the job reads it; the price lines and the message boxes are left alone.
PreviaTrabalho GerarPrevia(Query& qryLista, Query& qryInsert, ConfiguracaoImpressao configuracao,
                           const QString& textoAvanco, int limite = kLimitePrevia);

}  // namespace etiquetas
