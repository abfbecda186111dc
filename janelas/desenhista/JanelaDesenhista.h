#pragma once
// "DESENHAR ETIQUETA": the shop's own label designs. The label at its true
// size on a millimetre grid, elements added from the palette, moved and sized
// with the mouse and the arrow keys, their properties on the side, undo and
// redo; below, the labels as the renderer draws the bytes the chosen printer
// language would receive, and the design's self-check, its findings listed
// and framed in red on the canvas. Designs are saved in the database and
// travel as JSON files.

#include <QDialog>

#include <memory>

#include "etq/PexETQTypes.h"
#include "nucleo/EdicaoModelo.h"
#include "nucleo/PreviaModelo.h"

namespace Ui {
class TfrmDesenhista;
}

// Its controls are its own; tests find them by their object names. The
// design, its history and its rules are EdicaoModelo's.
class TfrmDesenhista : public QDialog {
  Q_OBJECT

 public:
  // `conexao`: the Qt SQL connection the designs are saved on.
  explicit TfrmDesenhista(QString conexao, QWidget* parent = nullptr);
  ~TfrmDesenhista() override;

  const etiquetas::ModeloEtiqueta& Modelo() const { return edicao_.Modelo(); }
  // What the preview and the check show now.
  const etiquetas::PreviaModelo& Previa() const { return previa_; }
  etq::TPexETQModelo Linguagem() const;

  void Novo();
  // SALVAR: the design in the database under its name; saving over another
  // design of that name is asked first.
  void Salvar();
  // ABRIR: a saved design, or one of the program's own to start from.
  void AbrirSalvo(const QString& nome);
  // What IMPORTAR..., EXPORTAR... and IMAGEM... do with the file chosen.
  void Importar(const QString& arquivo);
  void Exportar(const QString& arquivo);
  void AcrescentarImagem(const QString& arquivo);

 protected:
  // Unsaved changes are not lost without asking.
  void done(int resultado) override;

 private:
  // The design as it is now: name, stock, element list, side panel, canvas
  // and preview.
  void Mostrar();
  void MostrarPropriedades();
  void MostrarPrevia();
  void MostrarFiguraPrevia();
  void ListarSalvos();
  // The side panel's values on the selected element, as one change.
  void AlterarPropriedades();
  void AlterarEstoque();
  void Desfazer();
  void Refazer();
  // A picture file the clerk chooses; empty when none.
  QString EscolherImagem();
  // Unsaved changes saved when the clerk says so, before they go; a save
  // that fails stops what was going on.
  void OferecerSalvar();

  std::unique_ptr<Ui::TfrmDesenhista> ui;
  const QString conexao_;
  etiquetas::EdicaoModelo edicao_;
  etiquetas::PreviaModelo previa_;
  // The name the design on screen has in the database; empty when it is not there.
  QString nomeSalvo_;
  // The panels are being filled from the design: their signals are no change.
  bool mostrando_ = false;
};
