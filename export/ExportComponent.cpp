/*
 * Runs one export from the hand-over to the opened document. Exportar settles which formats to
 * offer, asks the dialog for a format and a file name, builds one ExportTable and then takes
 * either the print path or the file path. What it writes back into EVO steers the next call,
 * through startingName and the format preselected.
 */
#include "export/ExportComponent.h"

#include <QDir>
#include <QFileInfo>

#include "export/ExportPages.h"

namespace vt {

QString ExportComponent::startingName(const ExportMemory& evo, const QString& title,
                                      ExportFormat format) {
  const QString kept = evo.FILENAMENUBE.trimmed();
  if (!kept.isEmpty()) return kept;
  QString base;
  for (QChar c : title.trimmed()) {
    // Characters other than these and the blank are dropped, so "Lista: A/B" becomes "Lista_AB"
    // and no path separator gets in.
    if (c.isLetterOrNumber() || c == u'-' || c == u'_') base.push_back(c);
    else if (c == u' ') base.push_back(u'_');
  }
  if (base.isEmpty()) base = QStringLiteral("Exportacion");
  return QDir::current().filePath(base + formatSuffix(format));
}

void ExportComponent::Exportar(const std::vector<QHLEntry>& QHL,
                               const std::vector<ExportRow>& rows, const QStringList& parameters,
                               int16_t, const QString& title, ExportMemory& EVO) {
  std::vector<ExportFormat> formats = parseFormats(parameters.value(7));
  if (formats.empty()) formats = parseFormats(QStringLiteral("HTML|EXCEL|WORD|ASCII|XML|PRT|"));
  const int last = EVO.NROPAGE;
  // NROPAGE counts from 1: with the full list 2 preselects EXCEL, while 0 or a number past the end
  // gives the first format.
  const ExportFormat current =
      last >= 1 && last <= int(formats.size()) ? formats[size_t(last - 1)] : formats.front();

  const std::optional<ExportChoice> choice =
      m_dialog.choose(title, formats, current, startingName(EVO, title, current));
  if (!choice) return;
  for (size_t i = 0; i < formats.size(); ++i) {
    if (formats[i] == choice->format) EVO.NROPAGE = int32_t(i + 1);
  }

  const ExportTable table(QHL, rows, parameters, title);
  if (choice->format == ExportFormat::Prt) {
    const ExportPages pages(table);
    if (m_desk.preview(pages, title)) m_printer.print(pages, title);
    return;
  }

  // Made absolute before it is kept, so that the remembered name still means the same file if a
  // later export starts in another folder.
  const QString path = QDir::current().absoluteFilePath(choice->path);
  const ExportOutcome outcome = writeExport(choice->format, table, path);
  if (!outcome.ok()) {
    m_desk.tell(QStringLiteral("ATENCION"), outcome.error);
    return;
  }
  // A name longer than the field holds is not kept cut: the next export
  // then starts from the title again.
  if (path.size() <= 200) EVO.FILENAMENUBE = path;
  openDocumentOrTell(m_desk, path);
}

}  // namespace vt
