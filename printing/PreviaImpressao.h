#pragma once
// What the print job would print, seen before it is sent: the job's very
// bytes, gathered from a driver whose port only hands them over, rendered
// into pictures at printer dots, and the barcode self-check of them.

#include <QImage>
#include <QRect>
#include <QString>

#include <vector>

#include "printing/TrabalhoImpressao.h"

namespace etiquetas {

// Printed labels the preview keeps as pictures; the self-check still covers the whole job.
constexpr int kLimitePrevia = 500;

// The label stock a layout is drawn on, in millimetres. The barcode path puts
// three labels across: its texts start at 9, 39 and 68 mm and its barcodes are
// about 24 mm wide, so a 100 mm liner of three 33 mm labels; 25 mm high holds
// the two lines and the 6.5 mm bars with their digits. The price table starts
// at 18 mm with 36 characters of the large font and its price rows go down
// from 10 mm: 100 by 30 mm.
struct EstoqueEtiqueta {
  double largura = 100;
  double altura = 25;
  int colunas = 3;  // labels across the liner
};
EstoqueEtiqueta EstoqueDoLayout(int layout);

// A barcode that will not print as sent, or a command the preview could not draw.
struct AchadoImpressao {
  qint64 etiqueta = 0;  // the printed label, counted as the job prints them
  QString produto;      // the text printed beside the barcode, when there is one
  QString mensagem;
  // "etiqueta 3 (ARROZ TIPO 1 5KG): EAN-13 ... não foi lido"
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

// The preview of the job the settings make of the list, read on the calling
// thread as the job reads it; the memo and the message boxes are left alone.
PreviaTrabalho GerarPrevia(Query& qryLista, Query& qryInsert, ConfiguracaoImpressao configuracao,
                           const QString& textoAvanco, int limite = kLimitePrevia);

}  // namespace etiquetas
