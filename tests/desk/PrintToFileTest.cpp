// A print sent to a file (a PDF, from the print dialog or the companion) is
// its user's alone, whatever the umask, as everything the program makes;
// a file printed over keeps its mode.
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "desk/PagePrinting.h"

namespace vt {
namespace {

class OnePage : public PageSet {
 public:
  int pageCount() const override { return 1; }
  QSizeF pageSizeInches() const override { return {8.5, 11}; }
  void drawPage(int, QPainter& p) const override { p.drawLine(500, 500, 4000, 500); }
};

mode_t modeOf(const QString& path) {
  struct stat st;
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 07777;
}

TEST(PrintToFile, aNewPdfIsTheOwnersAloneAndOnePrintedOverKeepsItsMode) {
  QTemporaryDir dir;
  const mode_t before = ::umask(022);
  const QString made = dir.filePath(QStringLiteral("nuevo.pdf"));
  const QString kept = dir.filePath(QStringLiteral("viejo.pdf"));
  {
    QFile old(kept);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  }
  ::chmod(QFile::encodeName(kept).constData(), 0640);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  for (const QString& path : {made, kept}) {
    printer.setOutputFileName(path);
    QtPrinterPort port(printer);
    EXPECT_TRUE(printPages(OnePage(), port, QStringLiteral("Declaración"))) << path.toStdString();
  }
  EXPECT_TRUE(writePdf(OnePage(), dir.filePath(QStringLiteral("directo.pdf")), QStringLiteral("Declaración")));
  ::umask(before);
  EXPECT_EQ(0600u, modeOf(made));
  EXPECT_EQ(0640u, modeOf(kept));
  EXPECT_EQ(0600u, modeOf(dir.filePath(QStringLiteral("directo.pdf"))));
  EXPECT_GT(QFile(made).size(), 0);
}

}  // namespace
}  // namespace vt
