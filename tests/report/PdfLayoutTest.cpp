#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "desk/PagePrinting.h"
#include "tests/report/ReportSupport.h"

namespace vt {
namespace {

struct Word {
  QString text;
  double x, y;  // left and top, in thousandths of an inch
};

// The words of a PDF with their boxes, as pdftotext -bbox reports them.
std::vector<Word> wordsOf(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  p.waitForFinished(30000);
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  static const QRegularExpression re(
      QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
  std::vector<Word> words;
  for (auto it = re.globalMatch(out); it.hasNext();) {
    const auto m = it.next();
    words.push_back({m.captured(3), m.captured(1).toDouble() * 1000 / 72,
                     m.captured(2).toDouble() * 1000 / 72});
  }
  return words;
}

ReportHeader seededHeader() {
  ReportHeader h;
  h.dc.MES = test::month(3, 2014);
  h.dc.BPS = "2100345";
  h.dc.RUT = "210034500018";
  h.dc.CANT = 3;
  h.dc.TOTALIMPONIBLE = 3000;
  h.dc.TOTALAPORTACION = 65;
  h.dc.CONTRATISTA = 1;
  h.dc.BPSSUB = "7788";
  h.dc.RUTSUB = "778800011";
  h.NOMBRE = "CONSTRUCTORA DEL SUR";
  h.runAt = QDateTime(QDate(2024, 4, 2), QTime(10, 30));
  return h;
}

// The texts of a written report stand where the layout puts them, with the
// fonts the program installs.
TEST(PdfLayout, textsStandAtTheirLayoutPositions) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("declaracion.pdf"));
  DeclarationReport report(seededHeader());
  report.addLine({test::auxLine(1, test::month(3, 2014), 1000, 0, 50, 1, "40123456"), "RODRIGUEZ", "MARTA", 0, 0});
  report.addLine({test::auxLine(2, test::month(3, 2014), 1000, 0, 5, 1, "3987654"), "SOSA", "LUIS", 0, 0});
  report.addLine({test::auxLine(3, test::month(3, 2014), 1000, 100, 10, 1, "4555666"), "PEREZ", "ANA", 0, 0});
  report.finish();
  ASSERT_TRUE(writePdf(report, pdf, QStringLiteral("Imprime:Declaracion")));

  const std::vector<Word> words = wordsOf(pdf);
  ASSERT_FALSE(words.empty());
  auto find = [&](const QString& text, const QString& next = QString()) -> const Word* {
    for (size_t i = 0; i < words.size(); ++i)
      if (words[i].text == text && (next.isEmpty() || (i + 1 < words.size() && words[i + 1].text == next)))
        return &words[i];
    return nullptr;
  };
  struct Expect {
    const char* text;
    const char* next;
    double x, y;  // layout place on the page
  };
  const Expect expects[] = {
      {"Declaración", "Jurada", 500 + 4063, 500 + 104},
      {"MES:", "", 500 + 365, 1500},
      {"40123456", "", 500 + 625, 1500 + 750},
      {"Total", ":", 500 + 1875, 1500 + 750 + 3 * 177 + 823},
      {"VANTU", "", 500 + 8229, 7750},
  };
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.text);
    const Word* w = find(QString::fromUtf8(e.text), QString::fromUtf8(e.next));
    ASSERT_NE(nullptr, w);
    EXPECT_NEAR(e.x, w->x, 15);
    // A word's box starts at the top of its line, a little under the
    // item's top (the font's internal leading).
    EXPECT_NEAR(e.y, w->y, 60);
  }
}

}  // namespace
}  // namespace vt
