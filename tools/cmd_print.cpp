/*
 * Prints one stored declaration without asking anything, to a PDF file or to a named printer. The
 * options are separated from the declaration's own arguments, the printer is looked up, and then
 * the declaration is loaded, the work files are filled and the report runs over them. Each step
 * depends on the one before, so the first failure ends the command.
 */
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

#include "tools/DeclarationArgs.h"
#include "report/ImprimeDeclaracion.h"
#include "exchange/PrintPreparation.h"
#include "desk/PagePrinting.h"

namespace vt::tool {
namespace {

constexpr const char* kUsage =
    "print BPS MM/YYYY [--bpssub BPS] (--pdf FILE | --printer NAME [--copies N] [--collate])";

// Fills the print work files with one declaration, as "Imprimir" does, and
// writes its report as a PDF file, or prints it on a named printer, without
// questions. A relative FILE is taken in the data folder.
int run(Context& c) {
  QString pdf, printerName;
  int copies = 1;
  bool collate = false;
  QStringList args;
  for (int i = 0; i < c.args.size(); ++i) {
    const QString& s = c.args[i];
    // An option without its value is left among the plain arguments, where the check on rest can
    // refuse it.
    const bool hasValue = i + 1 < c.args.size();
    if (s == QLatin1String("--pdf") && hasValue) pdf = c.args[++i];
    else if (s == QLatin1String("--printer") && hasValue) printerName = c.args[++i];
    else if (s == QLatin1String("--copies") && hasValue) copies = c.args[++i].toInt();
    else if (s == QLatin1String("--collate")) collate = true;
    else args << s;
  }
  const auto a = parseDeclarationArgs(args);
  // The two emptiness tests are equal when both targets are given or neither is, so exactly one
  // must be named. A copy count that is not a number reads as 0 from toInt and is refused here
  // too.
  if (!a || !a->rest.isEmpty() || pdf.isEmpty() == printerName.isEmpty() || copies < 1)
    return usageError(QStringLiteral("usage: ") + QString::fromLatin1(kUsage));

  // The port is built on the printer, so it is declared after it and destroyed before it.
  std::unique_ptr<QPrinter> printer;
  std::unique_ptr<QtPrinterPort> port;
  if (!printerName.isEmpty()) {
    // The name is checked before the workspace is used, so an unknown printer leaves the work
    // files as they were.
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    if (info.isNull()) {
      std::fprintf(c.out, "ERROR\tNo existe la impresora %s\n", printerName.toLocal8Bit().constData());
      return 1;
    }
    printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    printer->setCopyCount(copies);
    printer->setCollateCopies(collate);
    port = std::make_unique<QtPrinterPort>(*printer);
  }

  Workspace ws(c.folder, c.desk, QStringLiteral("Declaracion"));
  if (!loadDeclaration(ws, *a, c.out)) return 1;
  if (!exchange::preparePrint(ws)) return 1;

  ImprimeOptions options;
  options.mode = pdf.isEmpty() ? ImprimeOptions::Mode::Print : ImprimeOptions::Mode::Pdf;
  // main has made the data folder the current one, which is why a relative path lands there.
  options.pdfPath = QFileInfo(pdf).absoluteFilePath();
  // Null when a PDF is written, since no port was made.
  options.printer = port.get();
  ws.setProcedure(QString::fromLatin1(ImprimeDeclaracion::kTitle));
  const ImprimeResult r = ImprimeDeclaracion(ws, options).run();
  if (!r.halt.isEmpty()) {
    std::fprintf(c.out, "HALT\t%s\n", r.halt.toLocal8Bit().constData());
    return 1;
  }
  if (!r.completed) return 1;
  std::fprintf(c.out, "OK\t%d %s\t%s\n", r.pages, r.pages == 1 ? "página" : "páginas",
               (pdf.isEmpty() ? printerName : options.pdfPath).toLocal8Bit().constData());
  return 0;
}

Register r({"print", kUsage, run});

}  // namespace
}  // namespace vt::tool
