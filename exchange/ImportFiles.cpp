/*
 * Imports declaration files one by one through importFile and turns each import into a row for a
 * table. The paths are first expanded into files and sorted by month, using a short scan of each
 * file. While a file is imported, a gathering desk collects its messages, and these together with
 * the import's outcome decide the row. A refused or failed file lets the run go on, while a
 * cancelled one ends it.
 */
#include "exchange/ImportFiles.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "data/WriterTurn.h"
#include "exchange/DeclarationCodec.h"
#include "exchange/DeclarationReader.h"
#include "exchange/GatheringDesk.h"
#include "exchange/Importer.h"

namespace vt::exchange {
namespace {

// The month of a file's first Tipo2 line; the scan stops there.
class MonthSink : public LineSink {
 public:
  int32_t month = 0;
  bool line(const LineLayout& layout, const ArchivoTXT& text, int64_t) override {
    if (layout.type != '2') return true;
    Declaracion d;
    decodeLine(layout, text, Label::Declaracion, reinterpret_cast<char*>(&d));
    month = d.MES;
    return false;
  }
};

int32_t monthOf(const QString& path) {
  MonthSink sink;
  // The scan's own result is dropped: a file that cannot be read, or has no Tipo2 line, simply
  // gives month 0.
  DeclarationReader(path).scan(sink);
  return sink.month;
}

QString declarationText(const Verification& v) {
  if (v.bps.isEmpty() && v.month == 0) return QString();
  const QString month = v.month ? monthText(v.month) : QStringLiteral("sin mes");
  if (v.bpssub.isEmpty()) return QStringLiteral("%1 %2").arg(v.bps.toQString(), month);
  return QStringLiteral("%1 (contrata %2) %3").arg(v.bps.toQString(), v.bpssub.toQString(), month);
}

}  // namespace

int ImportFilesResult::count(ImportRow::Outcome o) const {
  return int(std::count_if(rows.begin(), rows.end(), [o](const ImportRow& r) { return r.outcome == o; }));
}

QStringList declarationFilesOf(const QStringList& paths, QString& problem) {
  problem.clear();
  QStringList files;
  for (const QString& p : paths) {
    const QFileInfo info(p);
    if (info.isDir()) {
      const QFileInfoList found =
          QDir(p).entryInfoList({QStringLiteral("*.txt")}, QDir::Files | QDir::Readable, QDir::Name);
      if (found.isEmpty()) {
        // One bad path gives up the whole list, including files already collected from earlier
        // paths.
        problem = QStringLiteral("La carpeta %1 no tiene archivos de declaración (*.txt)").arg(p);
        return {};
      }
      for (const QFileInfo& f : found) files << f.filePath();
    } else if (info.isFile()) {
      // Duplicates are kept: a file given both by itself and through its folder is listed twice.
      files << p;
    } else {
      problem = QStringLiteral("No existe el archivo o la carpeta %1").arg(p);
      return {};
    }
  }
  // Oldest month first, so that what later declarations carry (a worker's
  // new address) is what stays; an unreadable month goes last.
  struct Entry {
    int32_t month;
    QString name;
    QString path;
  };
  std::vector<Entry> entries;
  // The month is read once per file here, so that the sort's comparisons open no file.
  for (const QString& f : files) entries.push_back({monthOf(f), QFileInfo(f).fileName(), f});
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    // Month 0 or below counts as INT32_MAX and so sorts after every real month. Files equal in
    // month and name, from different folders, keep the order given.
    const int32_t ma = a.month > 0 ? a.month : INT32_MAX, mb = b.month > 0 ? b.month : INT32_MAX;
    if (ma != mb) return ma < mb;
    return a.name < b.name;
  });
  QStringList out;
  for (const Entry& e : entries) out << e.path;
  return out;
}

ImportRow importOneFile(Workspace& ws, const QString& path, Progress* progress, bool show) {
  GatheringDesk gathered(progress, show ? &ws.desk() : nullptr, &ws.desk());
  ImportResult imported;
  {
    // importFile speaks through the workspace's desk, so the gathering desk must stand in for it
    // during the import; the messages are read after this block.
    DeskInUse use(ws, gathered);
    if (show) imported = importFile(ws, path, progress);
    else imported = importFile(ws, path, gathered.progress(QString(), true).get());
  }
  ImportRow row;
  row.path = path;
  row.messages = gathered.texts();
  row.declaration = declarationText(imported.verification);
  row.lines = imported.verification.workers;
  const QString first = row.messages.isEmpty() ? QString() : row.messages.first();
  switch (imported.outcome) {
    case ImportResult::Outcome::Completed: row.outcome = ImportRow::Outcome::Stored; break;
    case ImportResult::Outcome::ChecksFailed:
      row.outcome = ImportRow::Outcome::Refused;
      // Only the part before the first bar is kept. With 3 errors the detail ends in "(y 2 más)".
      row.detail = first.section(u'|', 0, 0);
      if (imported.verification.errors > 1)
        row.detail += QStringLiteral(" (y %1 más)").arg(imported.verification.errors - 1);
      break;
    case ImportResult::Outcome::AlreadyStored: row.outcome = ImportRow::Outcome::AlreadyStored; break;
    case ImportResult::Outcome::Cancelled:
      // A lock not had says so; a cancel of the user says nothing, or
      // that the user stopped the wait for another station.
      row.outcome = row.messages.isEmpty() || waitCancelled(imported.status) ? ImportRow::Outcome::Cancelled
                                                                             : ImportRow::Outcome::Failed;
      row.detail = first;
      break;
    case ImportResult::Outcome::FileChanged:
    case ImportResult::Outcome::Failed:
      row.outcome = ImportRow::Outcome::Failed;
      row.detail = first;
      break;
  }
  return row;
}

ImportFilesResult importFiles(Workspace& ws, const QStringList& paths, Progress* progress) {
  ImportFilesResult result;
  const QStringList files = declarationFilesOf(paths, result.problem);
  for (qsizetype i = 0; i < files.size(); ++i) {
    const QString& path = files[i];
    if (progress) {
      progress->setText(QStringLiteral("Archivo %1 de %2").arg(i + 1).arg(files.size()), QFileInfo(path).fileName());
      // Counts the files finished before this one: at the third of 5, i is 2 and the bar shows 40.
      progress->setPercent(int(i * 100 / files.size()));
      // A cancel noticed here leaves no row for the file about to start.
      if (progress->poll()) {
        result.cancelled = true;
        break;
      }
    }
    const ImportRow row = importOneFile(ws, path, progress, false);
    // The row is added before the cancel test, so a file cancelled midway still appears in the
    // table.
    result.rows.push_back(row);
    if (row.outcome == ImportRow::Outcome::Cancelled) {
      result.cancelled = true;
      break;
    }
  }
  if (progress) progress->setPercent(100);
  return result;
}

QString importOutcomeText(const ImportRow& row) {
  switch (row.outcome) {
    case ImportRow::Outcome::Stored: return QStringLiteral("Importado");
    case ImportRow::Outcome::Refused: return QStringLiteral("Rechazado: ") + row.detail;
    case ImportRow::Outcome::AlreadyStored: return QStringLiteral("Ya estaba guardada");
    case ImportRow::Outcome::Failed:
      // Works on a copy, since replace changes the string in place and the row keeps its bars:
      // "a|b" is shown as "a - b".
      return QStringLiteral("No importado: ") + QString(row.detail).replace(u'|', QStringLiteral(" - "));
    case ImportRow::Outcome::Cancelled: return QStringLiteral("Cancelado");
  }
  // Reached only by a value outside the enumeration, as every named outcome returns above.
  return QString();
}

}  // namespace vt::exchange
