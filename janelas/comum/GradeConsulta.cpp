#include "janelas/comum/GradeConsulta.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <QTimer>

#include <algorithm>

#include "dados/QueryModel.h"

namespace etiquetas {

void LigarGrade(QueryModel& modelo, QTableView& grade) { new GradeConsulta(modelo, grade); }

GradeConsulta::GradeConsulta(QueryModel& modelo, QTableView& grade)
    : QObject(&modelo), modelo_(modelo), grade_(&grade) {
  grade.setModel(&modelo);
  grade.setSelectionBehavior(QAbstractItemView::SelectRows);
  grade.setSelectionMode(QAbstractItemView::SingleSelection);
  grade.setEditTriggers(QAbstractItemView::NoEditTriggers);
  AplicarLarguras();
  // A reset may bring the view's default widths back.
  connect(&modelo, &QAbstractItemModel::modelReset, this, &GradeConsulta::AplicarLarguras);
  // The selection model is replaced with the model; follow the one the view has now.
  connect(grade.selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& atual) {
    if (!sincronizando_ && atual.isValid()) modelo_.query().SetCurrentRow(atual.row());
  });
  connect(&modelo.query(), &Query::CurrentRowChanged, this, &GradeConsulta::SeguirConsulta);
  SeguirConsulta(modelo.query().CurrentRow());
}

void GradeConsulta::AplicarLarguras() {
  if (!grade_) return;
  const auto& colunas = modelo_.columns();
  for (int c = 0; c < colunas.size(); ++c)
    if (colunas[c].width >= 0) grade_->setColumnWidth(c, colunas[c].width);
}

void GradeConsulta::SeguirConsulta(int linha) {
  if (!grade_ || !grade_->selectionModel()) return;
  const int expostas = modelo_.rowCount();
  if (linha >= expostas) modelo_.ExporAte(std::max(linha + 1, expostas + QueryModel::kChunk));
  sincronizando_ = true;
  // A loop walking the query (export, print job) would otherwise scroll the
  // view at every row, which costs more than the walk: the view scrolls once,
  // to the row the query is on when the program next yields.
  const bool rolagemAutomatica = grade_->hasAutoScroll();
  grade_->setAutoScroll(false);
  if (linha >= 0 && linha < modelo_.rowCount()) {
    const QModelIndex indice = modelo_.index(linha, std::max(0, grade_->currentIndex().column()));
    grade_->selectionModel()->setCurrentIndex(indice, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  } else {
    grade_->selectionModel()->clearCurrentIndex();
  }
  grade_->setAutoScroll(rolagemAutomatica);
  sincronizando_ = false;
  if (rolagemAutomatica) RolarAteAtualDepois();
}

void GradeConsulta::RolarAteAtualDepois() {
  if (rolagemPendente_) return;
  rolagemPendente_ = true;
  QTimer::singleShot(0, this, [this] {
    rolagemPendente_ = false;
    if (grade_ && grade_->currentIndex().isValid()) grade_->scrollTo(grade_->currentIndex());
  });
}

}  // namespace etiquetas
