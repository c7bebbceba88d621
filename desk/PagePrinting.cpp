/*
 * Sends a page set to a printer or a PDF file. For a printer, planCopies turns the requested
 * copies into a page sequence and driver settings, and printPages plays that sequence through a
 * PrinterPort: begin, one printPage per sheet, end. QtPrinterPort keeps the painter of the running
 * job between these calls. Both outputs share layoutFor and let the page set draw in thousandths
 * of an inch.
 */
#include "desk/PagePrinting.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include "core/FileModes.h"

namespace vt {

// For 3 pages in 2 copies, collated gives 0 1 2 0 1 2 and uncollated without driver copies gives 0
// 0 1 1 2 2. A driver that makes copies gets 0 1 2 and a count of 2, but only when uncollated. A
// count below 1 is treated as 1.
CopyPlan planCopies(int pageCount, int copies, bool collate, bool driverPrintsCopies) {
  CopyPlan plan;
  copies = std::max(copies, 1);
  if (copies == 1 || (driverPrintsCopies && !collate)) {
    for (int p = 0; p < pageCount; ++p) plan.pages.push_back(p);
    plan.printerCopies = copies;
    return plan;
  }
  if (collate) {
    for (int c = 0; c < copies; ++c)
      for (int p = 0; p < pageCount; ++p) plan.pages.push_back(p);
  } else {
    for (int p = 0; p < pageCount; ++p)
      for (int c = 0; c < copies; ++c) plan.pages.push_back(p);
  }
  // The pages already make every copy: a driver that makes copies too would
  // multiply them.
  plan.printerCopies = 1;
  return plan;
}

bool printPages(const PageSet& pages, PrinterPort& printer, const QString& title) {
  const int copies = printer.copies();
  const bool collate = printer.collateCopies();
  const CopyPlan plan = planCopies(pages.pageCount(), copies, collate, printer.printsCopies());
  printer.setCopies(plan.printerCopies);
  printer.setCollateCopies(plan.printerCollate);
  bool ok = printer.begin(title, pages.pageSizeInches());
  if (ok) {
    for (int p : plan.pages) printer.printPage(pages, p);
    ok = printer.end();
  }
  // Given back after a failed start as well, so the next job finds the user's own settings.
  printer.setCopies(copies);
  printer.setCollateCopies(collate);
  return ok;
}

namespace {

// Qt wants the paper size upright with the orientation apart: 11 x 8.5 inches becomes 8.5 x 11
// turned to landscape.
QPageLayout layoutFor(QSizeF inches) {
  const bool landscape = inches.width() > inches.height();
  const QSizeF portrait = landscape ? inches.transposed() : inches;
  return QPageLayout(QPageSize(portrait, QPageSize::Inch), landscape ? QPageLayout::Landscape
                                                                      : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0));
}

}  // namespace

// ----- QtPrinterPort -----

struct QtPrinterPort::Job {
  QPainter painter;
  bool first = true;
};

QtPrinterPort::QtPrinterPort(QPrinter& printer) : m_printer(printer) {}
QtPrinterPort::~QtPrinterPort() {
  if (m_job) end();
}
int QtPrinterPort::copies() const { return m_printer.copyCount(); }
void QtPrinterPort::setCopies(int n) { m_printer.setCopyCount(n); }
bool QtPrinterPort::collateCopies() const { return m_printer.collateCopies(); }
void QtPrinterPort::setCollateCopies(bool c) { m_printer.setCollateCopies(c); }
bool QtPrinterPort::printsCopies() const { return m_printer.supportsMultipleCopies(); }

bool QtPrinterPort::begin(const QString& title, QSizeF pageInches) {
  // A job still open is ended first, so there is never more than one painter on the printer.
  if (m_job) end();
  // Printed to a file (a PDF): a new one gets the mode of what the program
  // creates; the printer keeps the mode of the file it finds.
  if (const QString out = m_printer.outputFileName(); !out.isEmpty() && !QFileInfo::exists(out))
    createEmptyFile(out, currentDataFolder());
  m_printer.setDocName(title);
  m_printer.setFullPage(true);
  m_printer.setPageLayout(layoutFor(pageInches));
  m_job = new Job;
  if (!m_job->painter.begin(&m_printer)) {
    delete m_job;
    m_job = nullptr;
    return false;
  }
  return true;
}

void QtPrinterPort::printPage(const PageSet& pages, int index) {
  if (!m_job) return;
  // Starting the painter already opened the first sheet; a new page before it would leave a blank
  // one.
  if (!m_job->first) m_printer.newPage();
  m_job->first = false;
  QPainter& p = m_job->painter;
  p.save();
  // At 1200 dots per inch the factor is 1.2, so 1000 units cover one inch. The save and restore
  // around it stop the scale from building up from page to page.
  const double scale = m_printer.resolution() / 1000.0;
  p.scale(scale, scale);
  pages.drawPage(index, p);
  p.restore();
}

bool QtPrinterPort::end() {
  if (!m_job) return false;
  const bool ok = m_job->painter.end();
  delete m_job;
  m_job = nullptr;
  return ok && m_printer.printerState() != QPrinter::Error;
}

QPrinter& reportPrinter() {
  static QPrinter* printer = new QPrinter(QPrinter::HighResolution);  // never destroyed
  return *printer;
}

// ----- PDF -----

bool writePdf(const PageSet& pages, const QString& path, const QString& title) {
  // A new file gets the mode of what the program creates; the writer keeps
  // the mode of the file it finds.
  const bool made = !QFileInfo::exists(path) && createEmptyFile(path, currentDataFolder());
  bool written = false;
  {
    // The inner block destroys the writer before the file's size is looked at below.
    QPdfWriter writer(path);
    writer.setResolution(1000);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("VANTU"));
    writer.setPageLayout(layoutFor(pages.pageSizeInches()));
    QPainter painter;
    if (painter.begin(&writer)) {
      for (int i = 0; i < pages.pageCount(); ++i) {
        if (i > 0) writer.newPage();
        pages.drawPage(i, painter);
      }
      written = painter.end();
    }
  }
  written = written && QFileInfo(path).size() > 0;
  // Only a file created by this call is removed on failure; one that was there before stays in
  // place.
  if (!written && made) QFile::remove(path);
  return written;
}

}  // namespace vt
