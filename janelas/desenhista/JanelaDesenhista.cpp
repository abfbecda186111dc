/*
 * Runs the label designer over an EdicaoModelo that holds the design, its selection and its undo
 * history. Each control's signal makes one change on edicao_, through Guardado, and then calls
 * Mostrar. Mostrar refills every panel from the design, then MostrarPropriedades and MostrarPrevia
 * rebuild the side panel and the printer-language preview with its findings. mostrando_ is raised
 * while panels are filled, so the signals that filling fires are not read back as changes. Designs
 * come from the built-in models, the database on conexao_ or JSON files, and OferecerSalvar runs
 * before any of them replaces unsaved work.
 */
#include "janelas/desenhista/JanelaDesenhista.h"

#include <QFileDialog>
#include <QImage>
#include <QLocale>
#include <QPixmap>
#include <QShortcut>

#include <algorithm>
#include <array>

#include "janelas/comum/CapturaLeituras.h"
#include "nucleo/ActionGuard.h"
#include "nucleo/MessageService.h"
#include "nucleo/ImpressaoModelo.h"
#include "nucleo/ModelosLoja.h"
#include "ui_JanelaDesenhista.h"

namespace {

using etiquetas::CampoEtiqueta;
using etiquetas::ElementoEtiqueta;
using etiquetas::SimbologiaBarras;
using etiquetas::TipoElemento;

// The languages of LINGUAGEM, in its order.
constexpr std::array kLinguagens = {etq::TPexETQModelo::etqPpla, etq::TPexETQModelo::etqEpl2,
                                    etq::TPexETQModelo::etqZPLII};
// ZOOM's steps, in its order; 1 is the true size.
constexpr std::array kZooms = {1.0, 1.5, 2.0, 3.0, 4.0};

// CAMPO's and CÓDIGO's items, in their order.
constexpr std::array kCampos = {CampoEtiqueta::TextoFixo,
                                CampoEtiqueta::Descricao,
                                CampoEtiqueta::Referencia,
                                CampoEtiqueta::CodigoInterno,
                                CampoEtiqueta::CodigoBarras,
                                CampoEtiqueta::PrecoLista,
                                CampoEtiqueta::PrecoComAcrescimo,
                                CampoEtiqueta::Embalagem,
                                CampoEtiqueta::PrecosPorQuantidade,
                                CampoEtiqueta::Loja,
                                CampoEtiqueta::Data};
// SIMBOLOGIA's items, in its order; AlterarPropriedades turns the box's index into a value through
// this array, so the two must list the same entries.
constexpr std::array kSimbologias = {SimbologiaBarras::Ean13, SimbologiaBarras::Ean8, SimbologiaBarras::UpcA,
                                     SimbologiaBarras::Code128, SimbologiaBarras::QrCode};

// The position of valor in lista, or the list's size when it is absent; for example, 5 for a
// symbology that is not in kSimbologias.
template <class Lista, class Valor>
int IndiceDe(const Lista& lista, Valor valor) {
  return int(std::find(lista.begin(), lista.end(), valor) - lista.begin());
}

}  // namespace

// The field and symbology boxes are filled from the arrays above, so a box row equals an array
// index. Then every control is connected, and the saved designs and the starting design are shown.
TfrmDesenhista::TfrmDesenhista(QString conexao, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmDesenhista>()), conexao_(std::move(conexao)) {
  ui->setupUi(this);
  // Keys typed here are the design's own: a burst of them is no scan for the list.
  etiquetas::CapturaLeituras::LeituraPropria(this);
  for (const auto campo : kCampos) ui->cbCampo->addItem(etiquetas::NomeDoCampo(campo));
  for (const auto simbologia : kSimbologias) ui->cbSimbologia->addItem(etiquetas::NomeDaSimbologia(simbologia));
  // The canvas edits this same EdicaoModelo and reports back through its Alterado and Selecionado
  // signals.
  ui->telaModelo->Editar(&edicao_);

  using etiquetas::Guardado;
  // Builds one click handler per element kind. After an element is added the focus goes to the
  // canvas, so the keys reach the new element.
  const auto acrescentar = [this](TipoElemento tipo) {
    return Guardado([this, tipo] {
      edicao_.Acrescentar(tipo);
      Mostrar();
      ui->telaModelo->setFocus();
    });
  };
  connect(ui->btnTexto, &QPushButton::clicked, this, acrescentar(TipoElemento::Texto));
  connect(ui->btnBarras, &QPushButton::clicked, this, acrescentar(TipoElemento::Barras));
  connect(ui->btnLinha, &QPushButton::clicked, this, acrescentar(TipoElemento::Linha));
  connect(ui->btnCaixa, &QPushButton::clicked, this, acrescentar(TipoElemento::Caixa));
  // A cancelled file dialog gives an empty name, and nothing is added.
  connect(ui->btnImagem, &QPushButton::clicked, this, Guardado([this] {
            if (const QString arquivo = EscolherImagem(); !arquivo.isEmpty()) AcrescentarImagem(arquivo);
          }));
  connect(ui->btnExcluir, &QPushButton::clicked, this, Guardado([this] {
            edicao_.RemoverSelecionado();
            Mostrar();
          }));
  connect(ui->btnDesfazer, &QPushButton::clicked, this, Guardado([this] { Desfazer(); }));
  connect(ui->btnRefazer, &QPushButton::clicked, this, Guardado([this] { Refazer(); }));
  // Ctrl+Z and Ctrl+Y wherever the focus is, but in a box with its own undo.
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this), &QShortcut::activated, this,
          Guardado([this] { Desfazer(); }));
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), this), &QShortcut::activated, this,
          Guardado([this] { Refazer(); }));

  connect(ui->btnNovo, &QPushButton::clicked, this, Guardado([this] { Novo(); }));
  connect(ui->btnSalvar, &QPushButton::clicked, this, Guardado([this] { Salvar(); }));
  connect(ui->btnAbrir, &QPushButton::clicked, this, Guardado([this] {
            // The index is -1 while the list is empty, and then nothing is opened.
            if (ui->cbModelosSalvos->currentIndex() >= 0) AbrirSalvo(ui->cbModelosSalvos->currentText());
          }));
  connect(ui->btnImportar, &QPushButton::clicked, this, Guardado([this] {
            const QString arquivo = QFileDialog::getOpenFileName(this, QStringLiteral("Importar modelo"), {},
                                                                 QStringLiteral("Modelos de etiqueta (*.json)"));
            if (!arquivo.isEmpty()) Importar(arquivo);
          }));
  connect(ui->btnExportar, &QPushButton::clicked, this, Guardado([this] {
            // The suggested file name is the design's name with ".json" added.
            const QString arquivo =
                QFileDialog::getSaveFileName(this, QStringLiteral("Exportar modelo"), Modelo().nome + ".json",
                                             QStringLiteral("Modelos de etiqueta (*.json)"));
            if (!arquivo.isEmpty()) Exportar(arquivo);
          }));
  // accept goes through done, so closing here also asks about unsaved changes.
  connect(ui->btnFechar, &QPushButton::clicked, this, &QDialog::accept);

  connect(ui->edtNome, &QLineEdit::editingFinished, this, Guardado([this] {
            // editingFinished also fires when the box is only left, and the comparison keeps an
            // unchanged name from becoming a change.
            if (ui->edtNome->text() == Modelo().nome) return;
            edicao_.Renomear(ui->edtNome->text().trimmed());
            Mostrar();
          }));
  // A change of language rebuilds only the preview; the design itself is untouched.
  connect(ui->cbLinguagem, &QComboBox::currentIndexChanged, this, Guardado([this] { MostrarPrevia(); }));
  connect(ui->cbZoom, &QComboBox::currentIndexChanged, this, Guardado([this] {
            // An index of -1 is clamped to 0, which is true size. Only the figure is rescaled, not
            // regenerated, because its scale follows the canvas's pixels per millimetre.
            ui->telaModelo->Ampliar(kZooms[std::size_t(std::max(0, ui->cbZoom->currentIndex()))]);
            MostrarFiguraPrevia();
          }));
  connect(ui->lstElementos, &QListWidget::currentRowChanged, this, Guardado([this] {
            // Mostrar's clear and setCurrentRow fire this signal too; the flag keeps them from
            // reselecting and redrawing.
            if (mostrando_) return;
            edicao_.Selecionar(ui->lstElementos->currentRow());
            Mostrar();
          }));
  // A finding clicked, or gone to with the keys, selects the element it is about.
  const auto achado = Guardado([this] {
    // The row is -1 once MostrarPrevia clears the list, and the bounds check skips that case.
    const int linha = ui->lstAchados->currentRow();
    if (mostrando_ || linha < 0 || std::size_t(linha) >= previa_.achados.size()) return;
    edicao_.Selecionar(previa_.achados[std::size_t(linha)].elemento);
    // The element list is set under the flag so that its own handler does not call Mostrar, which
    // would rebuild the preview and clear the findings list being browsed.
    mostrando_ = true;
    ui->lstElementos->setCurrentRow(edicao_.Selecionado());
    mostrando_ = false;
    MostrarPropriedades();
    ui->telaModelo->update();
  });
  connect(ui->lstAchados, &QListWidget::currentRowChanged, this, achado);
  // Clicking the finding that is already current fires no currentRowChanged, so the click is
  // connected as well.
  connect(ui->lstAchados, &QListWidget::itemClicked, this, achado);
  connect(ui->telaModelo, &TelaModelo::Alterado, this, Guardado([this] { Mostrar(); }));
  connect(ui->telaModelo, &TelaModelo::ZoomPedido, this, [this](int passos) {
    // Zoom steps requested from the canvas are clamped to the box's entries; for example, index 3
    // plus 2 steps with 5 entries gives 4.
    ui->cbZoom->setCurrentIndex(std::clamp(ui->cbZoom->currentIndex() + passos, 0, ui->cbZoom->count() - 1));
  });
  // A selection made on the canvas changes no data, so only the list and the side panel are
  // updated and the preview is not rebuilt.
  connect(ui->telaModelo, &TelaModelo::Selecionado, this, Guardado([this] {
            mostrando_ = true;
            ui->lstElementos->setCurrentRow(edicao_.Selecionado());
            mostrando_ = false;
            MostrarPropriedades();
          }));

  // Every box of the side panels is a change of the design.
  const auto propriedade = Guardado([this] { AlterarPropriedades(); });
  connect(ui->edtNomeElemento, &QLineEdit::editingFinished, this, propriedade);
  connect(ui->edtTexto, &QLineEdit::editingFinished, this, propriedade);
  connect(ui->cbCampo, &QComboBox::currentIndexChanged, this, propriedade);
  connect(ui->cbRotacao, &QComboBox::currentIndexChanged, this, propriedade);
  connect(ui->cbSimbologia, &QComboBox::currentIndexChanged, this, propriedade);
  connect(ui->chkDigitos, &QCheckBox::toggled, this, propriedade);
  connect(ui->spnLinhas, &QSpinBox::valueChanged, this, propriedade);
  connect(ui->spnColunasPrecos, &QSpinBox::valueChanged, this, propriedade);
  connect(ui->chkDireita, &QCheckBox::toggled, this, propriedade);
  for (QDoubleSpinBox* caixa :
       {ui->spnAlturaFonte, ui->spnEspessura, ui->spnX, ui->spnY, ui->spnLargura, ui->spnAltura})
    connect(caixa, &QDoubleSpinBox::valueChanged, this, propriedade);
  connect(ui->btnTrocarImagem, &QPushButton::clicked, this, Guardado([this] {
            const QString arquivo = EscolherImagem();
            if (arquivo.isEmpty() || !edicao_.ElementoSelecionado()) return;
            // The element is copied, its image swapped, and the copy handed to Alterar as a single
            // change.
            ElementoEtiqueta e = *edicao_.ElementoSelecionado();
            e.imagem = etiquetas::EdicaoModelo::PngDaImagem(arquivo);
            edicao_.Alterar(std::move(e));
            Mostrar();
          }));
  connect(ui->chkSemAcentos, &QCheckBox::toggled, this, Guardado([this] {
            // Mostrar sets this box from the design, and the flag keeps that from counting as a
            // change.
            if (mostrando_) return;
            edicao_.ImprimirSemAcentos(ui->chkSemAcentos->isChecked());
            Mostrar();
          }));
  // Any one of the six stock boxes rebuilds the whole stock from all six in AlterarEstoque.
  const auto estoque = Guardado([this] { AlterarEstoque(); });
  connect(ui->spnColunas, &QSpinBox::valueChanged, this, estoque);
  for (QDoubleSpinBox* caixa :
       {ui->spnLarguraEstoque, ui->spnAlturaEstoque, ui->spnEspaco, ui->spnMargemEsquerda, ui->spnMargemTopo})
    connect(caixa, &QDoubleSpinBox::valueChanged, this, estoque);

  // The saved list is filled before Mostrar, which reads only the design.
  ListarSalvos();
  Mostrar();
}

TfrmDesenhista::~TfrmDesenhista() = default;

etq::TPexETQModelo TfrmDesenhista::Linguagem() const {
  // A box with no current entry (-1) gives the first language.
  return kLinguagens[std::size_t(std::max(0, ui->cbLinguagem->currentIndex()))];
}

void TfrmDesenhista::Mostrar() {
  // The setValue and setChecked calls below fire the stock and accent handlers, which return early
  // while this flag is up.
  mostrando_ = true;
  const etiquetas::ModeloEtiqueta& modelo = Modelo();
  setWindowTitle(QStringLiteral("DESENHAR ETIQUETA - ") + modelo.nome +
                 (edicao_.Modificado() ? QStringLiteral(" *") : QString()));
  if (ui->edtNome->text() != modelo.nome) ui->edtNome->setText(modelo.nome);
  const auto& s = modelo.estoque;
  ui->spnLarguraEstoque->setValue(s.largura);
  ui->spnAlturaEstoque->setValue(s.altura);
  ui->spnColunas->setValue(s.colunas);
  ui->spnEspaco->setValue(s.espaco);
  ui->spnMargemEsquerda->setValue(s.margemEsquerda);
  ui->spnMargemTopo->setValue(s.margemTopo);
  ui->chkSemAcentos->setChecked(modelo.semAcentos);
  ui->lstElementos->clear();
  for (const auto& e : modelo.elementos) {
    const QString tipo = etiquetas::NomeDoTipo(e.tipo);
    // An element whose name equals its kind's name is listed by the kind alone; otherwise as "name
    // (kind)".
    ui->lstElementos->addItem(e.nome == tipo ? tipo : e.nome + QStringLiteral(" (") + tipo + u')');
  }
  ui->lstElementos->setCurrentRow(edicao_.Selecionado());
  ui->btnDesfazer->setEnabled(edicao_.PodeDesfazer());
  ui->btnRefazer->setEnabled(edicao_.PodeRefazer());
  ui->btnExcluir->setEnabled(edicao_.ElementoSelecionado());
  // The flag is dropped before MostrarPropriedades, which raises and lowers it again itself.
  mostrando_ = false;
  MostrarPropriedades();
  // The canvas size follows the stock, which may just have changed.
  ui->telaModelo->AjustarTamanho();
  MostrarPrevia();
}

// With nothing selected, a default element's values are shown in a disabled group, so the boxes
// hold no stale values.
void TfrmDesenhista::MostrarPropriedades() {
  mostrando_ = true;
  const ElementoEtiqueta* e = edicao_.ElementoSelecionado();
  ui->grpPropriedades->setEnabled(e);
  const ElementoEtiqueta vazio;
  const ElementoEtiqueta& v = e ? *e : vazio;
  const bool texto = v.tipo == TipoElemento::Texto, barras = v.tipo == TipoElemento::Barras;
  ui->edtNomeElemento->setText(v.nome);
  ui->cbCampo->setCurrentIndex(IndiceDe(kCampos, v.campo));
  ui->edtTexto->setText(v.texto);
  ui->spnAlturaFonte->setValue(v.alturaFonte);
  ui->spnLinhas->setValue(v.linhas);
  ui->spnColunasPrecos->setValue(v.colunas);
  ui->chkDireita->setChecked(v.alinharDireita);
  ui->cbRotacao->setCurrentIndex(v.rotacao);
  ui->cbSimbologia->setCurrentIndex(IndiceDe(kSimbologias, v.simbologia));
  ui->chkDigitos->setChecked(v.digitos);
  ui->spnEspessura->setValue(v.espessura);
  ui->spnX->setValue(v.x);
  ui->spnY->setValue(v.y);
  ui->spnLargura->setValue(v.largura);
  ui->spnAltura->setValue(v.altura);
  // Only what the kind has; a text's height is its lines of its font.
  ui->cbCampo->setEnabled(texto || barras);
  ui->edtTexto->setEnabled(texto || barras);
  ui->spnAlturaFonte->setEnabled(texto);
  ui->spnLinhas->setEnabled(texto);
  ui->spnColunasPrecos->setEnabled(texto && v.campo == CampoEtiqueta::PrecosPorQuantidade);
  ui->chkDireita->setEnabled(texto);
  ui->cbRotacao->setEnabled(texto || barras);
  ui->cbSimbologia->setEnabled(barras);
  ui->chkDigitos->setEnabled(barras);
  ui->spnEspessura->setEnabled(v.tipo == TipoElemento::Linha || v.tipo == TipoElemento::Caixa);
  // A text's height comes from its lines and font, so at an even rotation only its width can be
  // edited; at an odd one the axes swap, and rotacao 1 enables height and disables width.
  ui->spnAltura->setEnabled(!texto || v.rotacao % 2);
  ui->spnLargura->setEnabled(!texto || v.rotacao % 2 == 0);
  ui->btnTrocarImagem->setEnabled(v.tipo == TipoElemento::Imagem);
  mostrando_ = false;
}

// The whole preview and check are regenerated from the design, in the chosen language.
void TfrmDesenhista::MostrarPrevia() {
  previa_ = etiquetas::GerarPreviaModelo(Modelo(), Linguagem());
  const QLocale local;
  MostrarFiguraPrevia();
  ui->lblPrevia->setText(QStringLiteral("PRÉVIA EM %1 (%2 dpi, produtos de amostra)")
                             .arg(ui->cbLinguagem->currentText())
                             .arg(previa_.dpi));
  // clear and addItem fire currentRowChanged, and the flag keeps the finding handler from
  // selecting elements while the list is filled.
  mostrando_ = true;
  ui->lstAchados->clear();
  std::vector<int> marcados;
  for (const auto& achado : previa_.achados) {
    ui->lstAchados->addItem(achado.mensagem);
    // Each finding's element index goes to the canvas, which frames those elements.
    marcados.push_back(achado.elemento);
  }
  mostrando_ = false;
  // An error from the preview takes the place of the findings count.
  if (!previa_.erro.isEmpty())
    ui->lblConferencia->setText(QStringLiteral("CONFERÊNCIA: ") + previa_.erro);
  else if (previa_.achados.empty())
    ui->lblConferencia->setText(QStringLiteral("CONFERÊNCIA: nenhum problema"));
  else
    ui->lblConferencia->setText(
        QStringLiteral("CONFERÊNCIA: %1 problema(s)").arg(local.toString(qlonglong(previa_.achados.size()))));
  ui->telaModelo->MarcarAchados(std::move(marcados));
}

void TfrmDesenhista::MostrarFiguraPrevia() {
  if (previa_.figura.isNull()) {
    ui->lblFiguraPrevia->clear();
    return;
  }
  // As large as the canvas, so the two are seen side by side at one scale.
  const double escala = ui->telaModelo->PixelsPorMm() * 25.4 / previa_.dpi;
  ui->lblFiguraPrevia->setPixmap(
      QPixmap::fromImage(previa_.figura.convertToFormat(QImage::Format_RGB32)
                             .scaled(previa_.figura.size() * escala, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TfrmDesenhista::AlterarPropriedades() {
  // Every box is read, including disabled ones, and the result goes to Alterar as a single
  // undoable change.
  if (mostrando_ || !edicao_.ElementoSelecionado()) return;
  ElementoEtiqueta e = *edicao_.ElementoSelecionado();
  e.nome = ui->edtNomeElemento->text().trimmed();
  // A combo box with no current entry (-1) gives the first item, through max(0, …).
  e.campo = kCampos[std::size_t(std::max(0, ui->cbCampo->currentIndex()))];
  e.texto = ui->edtTexto->text();
  e.alturaFonte = ui->spnAlturaFonte->value();
  e.linhas = ui->spnLinhas->value();
  e.colunas = ui->spnColunasPrecos->value();
  e.alinharDireita = ui->chkDireita->isChecked();
  e.rotacao = std::max(0, ui->cbRotacao->currentIndex());
  e.simbologia = kSimbologias[std::size_t(std::max(0, ui->cbSimbologia->currentIndex()))];
  e.digitos = ui->chkDigitos->isChecked();
  e.espessura = ui->spnEspessura->value();
  e.x = ui->spnX->value();
  e.y = ui->spnY->value();
  e.largura = ui->spnLargura->value();
  e.altura = ui->spnAltura->value();
  edicao_.Alterar(std::move(e));
  Mostrar();
}

void TfrmDesenhista::AlterarEstoque() {
  // The stock is built anew from the six boxes on each change.
  if (mostrando_) return;
  etiquetas::EstoqueModelo s;
  s.largura = ui->spnLarguraEstoque->value();
  s.altura = ui->spnAlturaEstoque->value();
  s.colunas = ui->spnColunas->value();
  s.espaco = ui->spnEspaco->value();
  s.margemEsquerda = ui->spnMargemEsquerda->value();
  s.margemTopo = ui->spnMargemTopo->value();
  edicao_.TrocarEstoque(s);
  Mostrar();
}

void TfrmDesenhista::Desfazer() {
  edicao_.Desfazer();
  Mostrar();
}

void TfrmDesenhista::Refazer() {
  edicao_.Refazer();
  Mostrar();
}

void TfrmDesenhista::Novo() {
  // The question comes first, before the design is replaced; nomeSalvo_ is cleared because a new
  // design is not in the database yet.
  OferecerSalvar();
  edicao_.Abrir(etiquetas::EdicaoModelo::NovoModelo());
  nomeSalvo_.clear();
  Mostrar();
}

QString TfrmDesenhista::EscolherImagem() {
  return QFileDialog::getOpenFileName(this, QStringLiteral("Imagem"), {},
                                      QStringLiteral("Imagens (*.png *.bmp *.jpg *.jpeg)"));
}

void TfrmDesenhista::AcrescentarImagem(const QString& arquivo) {
  edicao_.Acrescentar(etiquetas::EdicaoModelo::NovaImagem(arquivo, Modelo().estoque));
  Mostrar();
}

void TfrmDesenhista::OferecerSalvar() {
  // Nothing is asked when there are no changes; a No answer leaves the changes to be dropped.
  if (!edicao_.Modificado()) return;
  const auto resposta = etiquetas::MessageService::Mostrar(
      QStringLiteral("O modelo \"%1\" foi alterado. Salvar as alterações?").arg(Modelo().nome),
      QStringLiteral("Atenção"), etiquetas::MsgIcon::Pergunta, etiquetas::MsgButtons::SimNao);
  if (resposta == etiquetas::MsgResult::Sim) Salvar();
}

void TfrmDesenhista::done(int resultado) {
  // The close comes in the same step, after the question, so anything that ends that step early in
  // OferecerSalvar keeps the dialog open.
  etiquetas::Guardar([&] {
    OferecerSalvar();
    QDialog::done(resultado);
  });
}

void TfrmDesenhista::ListarSalvos() {
  // The previous choice is kept by its text; when it is gone, findText gives -1 and max picks the
  // first entry.
  const QString atual = ui->cbModelosSalvos->currentText();
  ui->cbModelosSalvos->clear();
  // The program's own designs too, to start from.
  for (int i = 0; i < etiquetas::kModelosEmbutidos; ++i)
    ui->cbModelosSalvos->addItem(etiquetas::ModeloEmbutido(i).nome);
  ui->cbModelosSalvos->addItems(etiquetas::ModelosLoja(conexao_).Nomes());
  ui->cbModelosSalvos->setCurrentIndex(std::max(0, ui->cbModelosSalvos->findText(atual)));
}

void TfrmDesenhista::Salvar() {
  // The name as typed, even when its box was not left.
  if (const QString nome = ui->edtNome->text().trimmed(); nome != Modelo().nome) edicao_.Renomear(nome);
  const etiquetas::ModelosLoja modelos(conexao_);
  const QString nome = Modelo().nome;
  // The overwrite question comes only when the name differs, ignoring case, from the name it was
  // saved under and matches a database name, ignoring case. For example, a design saved as
  // "Gondola" and renamed "gondola" is not asked about. A No answer reaches Abortar before Gravar.
  if (nome.compare(nomeSalvo_, Qt::CaseInsensitive) != 0 && modelos.Nomes().contains(nome, Qt::CaseInsensitive) &&
      !etiquetas::MessageService::Perguntar(
          QStringLiteral("Já existe um modelo chamado \"%1\". Substituí-lo por este?").arg(nome),
          QStringLiteral("Atenção")))
    etiquetas::Abortar();
  modelos.Gravar(Modelo());
  edicao_.MarcarSalvo();
  nomeSalvo_ = nome;
  ListarSalvos();
  // The list is rebuilt first, so the name just saved can be found and selected.
  ui->cbModelosSalvos->setCurrentIndex(ui->cbModelosSalvos->findText(nome));
  Mostrar();
}

void TfrmDesenhista::AbrirSalvo(const QString& nome) {
  etiquetas::ModeloEtiqueta modelo;
  bool daLoja = true;
  // A built-in design with this name wins, and the database is not read. nomeSalvo_ stays empty
  // for it, so saving it checks for clashing names.
  for (int i = 0; i < etiquetas::kModelosEmbutidos; ++i)
    if (etiquetas::ModeloEmbutido(i).nome == nome) {
      modelo = etiquetas::ModeloEmbutido(i);
      daLoja = false;
    }
  if (daLoja) modelo = etiquetas::ModelosLoja(conexao_).Ler(nome);
  // The design is read before the question, and the edit is replaced after it.
  OferecerSalvar();
  edicao_.Abrir(std::move(modelo));
  nomeSalvo_ = daLoja ? nome : QString();
  Mostrar();
}

void TfrmDesenhista::Importar(const QString& arquivo) {
  // The file is read before the question; nomeSalvo_ is cleared so the first save checks for
  // clashing names.
  etiquetas::ModeloEtiqueta modelo = etiquetas::ModelosLoja::Importar(arquivo);
  OferecerSalvar();
  // Not in the database until saved.
  edicao_.Abrir(std::move(modelo), false);
  nomeSalvo_.clear();
  Mostrar();
}

// Writes the design on screen to the file, apart from the database.
void TfrmDesenhista::Exportar(const QString& arquivo) { etiquetas::ModelosLoja::Exportar(Modelo(), arquivo); }
