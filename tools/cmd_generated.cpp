/*
 * Registers a command that lists the stored register of generated files, optionally narrowed to
 * one month and one BPS number. The arguments are checked before the Workspace is built, so a bad
 * command line ends without opening the data set. The rows then come back in one vector and are
 * turned into text cells for a single table. A failed read ends with status 1, while an empty
 * result has its own sentence and counts as success.
 */
#include "core/Picture.h"
#include "data/GeneratedFiles.h"
#include "data/Workspace.h"
#include "tools/TextTable.h"
#include "tools/Tool.h"

namespace vt::tool {
namespace {

QString amount(double v) { return Picture::of("@n-15.2").format(v).trimmed(); }

// The register of generated files as a table: a row per file generated, in
// the order of declaration and date, or of month, company and date for one
// month.
int run(Context& c) {
  QString monthText, bps;
  // The option consumes the argument after it, so "--bps 123 03/2024" gives bps 123 and month text
  // 03/2024. A second month, or an option at the end without its value, falls through to the usage
  // error.
  for (int i = 0; i < c.args.size(); ++i) {
    const QString& a = c.args[i];
    if (a == QLatin1String("--bps") && i + 1 < c.args.size() && bps.isEmpty()) bps = c.args[++i];
    else if (!a.startsWith(QLatin1String("--")) && monthText.isEmpty()) monthText = a;
    else return usageError(QStringLiteral("usage: generated [MM/YYYY] [--bps BPS]"));
  }
  // Zero means that no month was given, so a month text that parses to 0 is refused below rather
  // than taken for no filter.
  int32_t month = 0;
  if (!monthText.isEmpty()) {
    const auto m = Picture::of("@d14").parseDate(monthText);
    if (!m || *m == 0) return usageError(QStringLiteral("month must be MM/YYYY"));
    month = *m;
  }
  if (!bps.isEmpty() && !toCp1252(bps)) return usageError(QStringLiteral("BPS must be Windows-1252 text"));

  Workspace ws(c.folder, c.desk, QStringLiteral("Generados"));
  std::vector<Generados> rows;
  if (Status s = generatedRows(ws, month, bps, rows); !s) {
    ws.message(QStringLiteral("ATENCION"),
               QStringLiteral("No se pudo leer el registro de archivos generados: %1").arg(s.said()));
    return 1;
  }
  if (rows.empty()) {
    std::fprintf(c.out, "No hay archivos generados%s\n",
                 month || !bps.isEmpty() ? " que coincidan con lo pedido" : "");
    return 0;
  }
  const Picture day = Picture::of("@d6");
  const Picture mes = Picture::of("@d14");
  TextTable t{{"Declaración", "Fecha", "Hora", "Archivo", "Tamaño", "Líneas", "Imponible", "Aporte", "Resultado"},
              {false, false, false, false, true, true, true, true, false},
              {}};
  for (const Generados& g : rows) {
    // The contracting company appears only when there is one: BPS 123 with BPSSUB 45 for March
    // 2024 reads "123/45 03/2024".
    QString declaration = g.BPS.toQString();
    if (!g.BPSSUB.isEmpty()) declaration += u'/' + g.BPSSUB.toQString();
    declaration += u' ' + mes.formatDate(g.MES);
    t.rows.push_back({declaration, day.formatDate(g.FECHA), g.HORA.toQString(), g.ARCHIVO.toQString(),
                      QString::number(g.TAMANO), QString::number(g.CANT), amount(g.TOTALIMPONIBLE),
                      amount(g.TOTALAPORTACION), generatedOutcomeText(g.RESULTADO)});
  }
  t.print(c.out);
  return 0;
}

Register r({"generated", "generated [MM/YYYY] [--bps BPS]", run});

}  // namespace
}  // namespace vt::tool
