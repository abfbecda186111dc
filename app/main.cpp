// Start-up: the main window is created, the login window shows and, once it
// has painted, the main window prepares everything (configuration,
// connection, schema) while the user types; the login decides who works, and
// only then the main window appears.

#include <QApplication>

#include "nucleo/ActionGuard.h"
#include "janelas/comum/CaixasNaTela.h"
#include "nucleo/Configuracao.h"
#include "nucleo/Registro.h"
#include "nucleo/Sessao.h"
#include "nucleo/Traducoes.h"
#include "janelas/principal/JanelaPrincipal.h"

namespace {

// Last line of defence: an error escaping any event still gets the error box
// and leaves the program running.
class Aplicacao : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* destino, QEvent* evento) override {
    bool tratado = false;
    etiquetas::Guardar([&] { tratado = QApplication::notify(destino, evento); });
    return tratado;
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  // Before anything can go wrong, Qt's own start-up included.
  const etiquetas::Registro registro;
  Aplicacao aplicacao(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Etiquetas"));
  // The shop's language, not the machine's: a fresh machine says C.UTF-8.
  etiquetas::AplicarIdioma(
      QLocale(etiquetas::ConfiguracaoPrograma::Ler(etiquetas::CaminhosPrograma::Padrao().IniLido()).idioma));
  etiquetas::InstalarCaixasNaTela();

  // The login window shows first; the connection opens while it paints.
  TfrmEtiquetas frmEtiquetas(etiquetas::CaminhosPrograma::Padrao(), nullptr, TfrmEtiquetas::Inicio::AoMostrarLogin);
  if (etiquetas::Terminando() || !frmEtiquetas.MostrarLogin()) return 0;

  frmEtiquetas.show();
  return QApplication::exec();
}
