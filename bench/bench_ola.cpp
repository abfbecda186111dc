// The yardstick of the start-up: a Qt "hello" window, the least a Qt Widgets
// program loads and does before its first window has painted. Started by
// bench_inicio; prints the clock once its window has painted, and ends.

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

class Ola : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* evento) override {
    QLabel::paintEvent(evento);
    if (pintada_) return;
    pintada_ = true;
    QTimer::singleShot(0, [] {
      timespec agora{};
      clock_gettime(CLOCK_MONOTONIC, &agora);
      std::printf("%lld\n", agora.tv_sec * 1'000'000'000LL + agora.tv_nsec);
      std::fflush(stdout);
      std::_Exit(0);
    });
  }

 private:
  bool pintada_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication aplicacao(argc, argv);
  Ola ola(QStringLiteral("Olá"));
  ola.show();
  return QApplication::exec();
}
