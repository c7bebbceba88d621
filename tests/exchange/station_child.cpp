// One station of an office for the several-stations test: station_child
// FOLDER FILE MONTH CODE imports FILE, saves a country of its own (CODE),
// and generates the declaration of MONTH (1-12 of 2014), each retried when
// refused for the lock. It prints "refused import|save MS CAPTION" for
// every refusal, with the time it waited, "generated PATH", then "done".
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "core/Dates.h"
#include "exchange/GenerateDeclaration.h"
#include "exchange/Importer.h"
#include "core/ScriptedDesk.h"

using namespace vt;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 5) return 2;
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const QString file = QString::fromLocal8Bit(argv[2]);
  const int month = std::atoi(argv[3]);
  const int code = std::atoi(argv[4]);
  ScriptedDesk desk;
  Workspace ws(folder, desk, QStringLiteral("Estacion"));
  for (;;) {
    desk.messages.clear();
    QElapsedTimer t;
    t.start();
    const exchange::ImportResult r = exchange::importFile(ws, file);
    if (r.ok()) break;
    if (r.outcome != exchange::ImportResult::Outcome::Cancelled || desk.messages.size() != 1) {
      std::printf("failed import %s\n", desk.lines().join(u'|').toUtf8().constData());
      return 1;
    }
    std::printf("refused import %lld %s\n", t.elapsed(), desk.messages[0].caption.toUtf8().constData());
  }
  for (;;) {
    QElapsedTimer t;
    t.start();
    Transaction tx(ws, {Label::Paises}, 1);
    if (!tx.ok()) {
      if (tx.status().code != err::IsLocked) {
        std::printf("failed save %d\n", tx.status().code);
        return 1;
      }
      std::printf("refused save %lld Transaction cancelled\n", t.elapsed());
      continue;
    }
    ws.clear(Label::Paises);
    ws.rec<Label::Paises>().CODPAIS = uint16_t(code);
    ws.rec<Label::Paises>().PAIS = "Estacion";
    if (!ws.add(Label::Paises) || !tx.commit()) {
      std::printf("failed save\n");
      return 1;
    }
    break;
  }
  ws.clear(Label::Declaracion);
  ws.rec<Label::Declaracion>().BPS = "2143256";
  ws.rec<Label::Declaracion>().MES = *makeMonth(month, 2014);
  if (!ws.fetch(Label::Declaracion, Declaracion::CLAVEBPSBPSSUBMES)) {
    std::printf("failed fetch\n");
    return 1;
  }
  desk.answer(Yes);
  const exchange::GenerateResult g = exchange::generateDeclaration(ws, false);
  if (g.outcome != exchange::GenerateResult::Outcome::Generated) {
    std::printf("failed generate %s\n", desk.lines().join(u'|').toUtf8().constData());
    return 1;
  }
  std::printf("generated %s\ndone\n", g.path.toUtf8().constData());
  return 0;
}
