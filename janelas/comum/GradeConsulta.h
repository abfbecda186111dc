#pragma once
// A grid over a query: the windows' side of a QueryModel.

#include <QObject>
#include <QPointer>

class QTableView;

namespace etiquetas {

class QueryModel;

// Shows the model in the view, whole rows selected, column widths applied, and
// keeps the view's current row and the query's current row the same. The link
// belongs to the model and goes with it.
void LigarGrade(QueryModel& modelo, QTableView& grade);

class GradeConsulta : public QObject {
  Q_OBJECT

 public:
  GradeConsulta(QueryModel& modelo, QTableView& grade);

 private:
  void AplicarLarguras();
  void SeguirConsulta(int linha);
  void RolarAteAtualDepois();

  QueryModel& modelo_;
  QPointer<QTableView> grade_;
  bool sincronizando_ = false;
  bool rolagemPendente_ = false;
};

}  // namespace etiquetas
