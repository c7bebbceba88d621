// Writing the declaration report of a 10,000-line declaration to PDF, against
// drawing the same strings, rules and logo at the same places with bare
// QPainter calls on a QPdfWriter.
#include <benchmark/benchmark.h>

#include "bench/BenchRatios.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>

#include "core/Dates.h"
#include "report/DeclarationReport.h"
#include "desk/PagePrinting.h"

namespace {

constexpr int kLines = 10000;

struct Declaration {
  std::unique_ptr<vt::DeclarationReport> report;
  QTemporaryDir dir;

  explicit Declaration(int lines = kLines) {
    vt::ReportHeader h;
    h.dc.MES = *vt::makeMonth(3, 2014);
    h.dc.BPS = "2100345";
    h.dc.RUT = "210034500018";
    h.dc.CANT = uint16_t(lines);
    h.NOMBRE = "CONSTRUCTORA DEL SUR";
    h.runAt = QDateTime::currentDateTime();
    report = std::make_unique<vt::DeclarationReport>(h);
    for (int i = 0; i < lines; ++i) {
      vt::ReportLine l;
      l.aux.BPS = h.dc.BPS;
      l.aux.MES = h.dc.MES;
      l.aux.PAIS = 1;
      l.aux.TIPO = "DO";
      l.aux.DOCUMENTO = std::to_string(40000000 + i);
      l.aux.DECLARA = 1 + i % 2;
      l.aux.JORNALES = 30;
      l.aux.TOTALIMPONIBLE = 20000 + i;
      l.aux.TOTALTICKETS = i % 3 == 0 ? 1500 : 0;
      l.aux.TIPOAPORTACION = uint16_t(1 + i % 3);
      l.aux.FECHABAJA = i % 50 == 0 ? *vt::makeDate(15, 3, 2014) : 0;
      l.APELLIDO1 = "RODRIGUEZ";
      l.NOMBRE1 = "MARIA";
      report->addLine(l);
    }
    report->finish();
  }
  QString path(const char* name) const { return QDir(dir.path()).filePath(QString::fromLatin1(name)); }
};

Declaration& declaration() {
  static Declaration d;
  return d;
}

// Resident memory of the process in kB: now, and its peak since the last
// reset of the peak.
long statusKb(const char* field) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(int(std::strlen(field))).trimmed().split(' ').first().toLong();
  return -1;
}

// Memory taken while a report is written to PDF, above what the process
// held before: the rows are already made, so what is left is what the
// writing keeps per page (none when the peak stays below what was held
// before, as when the writing frees more than it takes). Nothing when the
// system cannot tell.
std::optional<long> pdfPeakGrowthKb(const vt::DeclarationReport& report, const QString& path) {
  QFile reset(QStringLiteral("/proc/self/clear_refs"));
  if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1) return std::nullopt;
  reset.close();
  const long before = statusKb("VmRSS:");
  vt::writePdf(report, path, QStringLiteral("Imprime:Declaracion"));
  return std::max(0L, statusKb("VmHWM:") - before);
}

void BM_ReportPdf(benchmark::State& state) {
  Declaration& d = declaration();
  const QString path = d.path("report.pdf");
  for (auto _ : state) {
    if (!vt::writePdf(*d.report, path, QStringLiteral("Imprime:Declaracion")))
      state.SkipWithError("report failed");
  }
  state.counters["pages"] = d.report->pageCount();
}

// The same items, resolved beforehand, painted with nothing in between.
void BM_BarePdf(benchmark::State& state) {
  Declaration& d = declaration();
  std::vector<std::vector<vt::DrawItem>> pages(size_t(d.report->pageCount()));
  for (int p = 0; p < d.report->pageCount(); ++p) d.report->resolvePage(p, pages[size_t(p)]);
  const QImage& logo = vt::DeclarationReport::logo();
  const QString path = d.path("bare.pdf");
  for (auto _ : state) {
    QPdfWriter writer(path);
    writer.setResolution(1000);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape,
                                     QMarginsF(0, 0, 0, 0)));
    QPainter painter(&writer);
    const QFont fonts[] = {vt::DeclarationReport::font(vt::report::FontRole::Page, 1000),
                           vt::DeclarationReport::font(vt::report::FontRole::Title, 1000),
                           vt::DeclarationReport::font(vt::report::FontRole::Body, 1000),
                           vt::DeclarationReport::font(vt::report::FontRole::Heading, 1000)};
    painter.setPen(QPen(Qt::black, 10));
    for (size_t p = 0; p < pages.size(); ++p) {
      if (p > 0) writer.newPage();
      int current = -1;
      for (const vt::DrawItem& it : pages[p]) {
        switch (it.kind) {
          case vt::DrawItem::Kind::Text:
          case vt::DrawItem::Kind::CheckBox:
            if (int(it.font) != current) {
              current = int(it.font);
              painter.setFont(fonts[current]);
            }
            painter.drawText(it.rect, it.flags, it.text);
            break;
          case vt::DrawItem::Kind::Rule:
            painter.drawLine(it.rect.topLeft(), it.rect.topLeft() + QPointF(it.rect.width(), 0));
            break;
          case vt::DrawItem::Kind::Image:
            painter.drawImage(it.rect, logo);
            break;
        }
      }
    }
    painter.end();
  }
}

BENCHMARK(BM_ReportPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BarePdf)->Unit(benchmark::kMillisecond)->Iterations(3);


}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Ten times the pages should not take ten times the memory: pages are
  // drawn one at a time from the rows and none is kept.
  Declaration small(kLines / 10);
  Declaration& big = declaration();
  pdfPeakGrowthKb(*small.report, small.path("warm.pdf"));  // fonts and caches loaded once
  const std::optional<long> smallKb = pdfPeakGrowthKb(*small.report, small.path("small.pdf"));
  const std::optional<long> bigKb = pdfPeakGrowthKb(*big.report, big.path("big.pdf"));
  std::fprintf(stderr, "peak growth writing the PDF: %ld kB for %d pages, %ld kB for %d pages\n",
               smallKb.value_or(-1), small.report->pageCount(), bigKb.value_or(-1), big.report->pageCount());
  vt::bench::RatioReporter reporter;
  // A growth the system cannot tell is no measure: it prints as over.
  reporter.ratio("report_pdf_memory_10x_pages",
                 smallKb && bigKb ? double(std::max(*bigKb, 1L)) : std::numeric_limits<double>::quiet_NaN(),
                 double(std::max(smallKb.value_or(0), 256L)), 2.0);
  reporter.ratio("report_pdf_10000_lines", "BM_ReportPdf", "BM_BarePdf", 2.0);
  benchmark::Shutdown();
  return reporter.exitCode();
}
