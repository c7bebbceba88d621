/*
 * Drives the export of a list from reading its rows to giving the window back. exportList collects
 * all rows under a progress window, turns the list's definition and its current column widths into
 * the parameters and QHL, and hands everything to an ExportLibrary. The window's ExportMemory goes
 * in by reference and carries the file name and format from one export to the next. The shorter
 * overload supplies the Qt dialogs and the program's own component.
 */
#include "export/ExportList.h"

#include <QApplication>
#include <QDir>

#include "export/QtExportDialog.h"

namespace vt {
namespace {

// Makes the remembered folder current again when the export ends, however
// it ends: the data files are found through it.
class FolderKeeper {
 public:
  FolderKeeper() : m_folder(QDir::currentPath()) {}
  ~FolderKeeper() { QDir::setCurrent(m_folder); }
  // Not copyable, since a copy would set the folder back a second time at its own, perhaps later,
  // end.
  FolderKeeper(const FolderKeeper&) = delete;
  FolderKeeper& operator=(const FolderKeeper&) = delete;

 private:
  QString m_folder;
};

}  // namespace

QStringList exportParameters(const ExportListDef& def, const ExportMemory& evo) {
  QString formats;
  // The order matters: NROPAGE is a position in this list, so a kept 5 means XML only as long as
  // XML stays fifth.
  for (const char* f : {"HTML|", "EXCEL|", "WORD|", "ASCII|", "XML|", "PRT|"})
    formats += QLatin1String(f);
  QStringList p;
  // The receiver finds the entries by position alone, so none may be added or left out in the
  // middle. ExportTable reads entry 1 as the column selection and entry 2 as the separator, and
  // ExportComponent reads entry 8 as the formats; they count from 0, so entry 8 is index 7.
  p << QString::fromUtf8(def.selection)   // 1
    << QStringLiteral(";")                // 2
    << QStringLiteral("Spanish")          // 3
    << QString()                          // 4
    << QStringLiteral("1")                // 5
    << evo.FILENAMENUBE.left(799)         // 6
    << QStringLiteral("1")                // 7
    << formats                            // 8
    << QStringLiteral("All")              // 9
    << QStringLiteral(" 0")               // 10
    << QStringLiteral("0")                // 11
    << QStringLiteral("1")                // 12
    << QString() << QString() << QString()  // 13 to 15
    << QStringLiteral("16")               // 16
    << QStringLiteral("1")                // 17
    << QStringLiteral("2")                // 18
    << QStringLiteral("2")                // 19
    << QStringLiteral("12")               // 20
    << QStringLiteral("0")                // 21
    << QString::number(evo.NROPAGE)       // 22
    << QString()                          // 23
    << QStringLiteral("0")                // 24
    << QString()                          // 25: nothing for our component
    << QStringLiteral("vacio") << QStringLiteral("vacio") << QStringLiteral("vacio")  // 26 to 28
    << QStringLiteral("BEXPORT");         // 29
  return p;
}

std::vector<QP2Entry> exportQP2(const ExportListDef& def) {
  std::vector<QP2Entry> qp2;
  qp2.reserve(def.columns.size());
  // The header is cut twice on its way out: to 299 characters here and to 100 in exportQHL; the
  // picture to 99 and then 50.
  for (const ExportColumnDef& c : def.columns)
    qp2.push_back(QP2Entry{QString::fromUtf8(c.header).left(299),
                           QString::fromUtf8(c.picture).left(99), 0});
  return qp2;
}

std::vector<QHLEntry> exportQHL(const std::vector<QP2Entry>& qp2, const std::vector<int>& widths) {
  std::vector<QHLEntry> qhl;
  // A column without a definition has nothing to export: the list's columns
  // and its definitions are declared together, so this only guards.
  const size_t n = std::min(qp2.size(), widths.size());
  qhl.reserve(n);
  // ID counts from 1 while the vectors count from 0. A width of 45 gives LONGITUD 22.
  for (size_t i = 0; i < n; ++i)
    qhl.push_back(QHLEntry{int16_t(i + 1), qp2[i].F2N.left(100), int16_t(widths[i] / 2),
                           qp2[i].F2P.left(50), qp2[i].F2T});
  return qhl;
}

void exportList(ExportSource& source, ExportMemory& evo, Desk& desk, ExportLibrary& library) {
  std::vector<ExportRow> rows;
  bool switched = false;
  {
    desk.setBusy(true);
    std::unique_ptr<Progress> progress = desk.progress(QString(), false);
    progress->setText(QStringLiteral("Preparando datos para Exportacion"),
                      QStringLiteral("Aguarde un instante por Favor..."));
    // Polled once before the reading starts, so that the window can be drawn even if the first
    // rows take long to come.
    progress->poll();
    switched = source.readAllRows(rows, [&](int64_t) { progress->poll(); });
    // The progress window goes away and the busy state ends before the library is called, because
    // the library may open dialogs that wait for the user.
    progress.reset();
    desk.setBusy(false);
  }

  const ExportListDef& def = source.exportDef();
  evo.APP = QStringLiteral("VT");
  evo.PROCEDURE =
      (QString::fromUtf8(def.procedure) + QString::number(def.exportNumber)).left(100);
  // Taken before the call, so entries 6 and 22 hold what the previous export left in EVO.
  const QStringList parameters = exportParameters(def, evo);
  const std::vector<QHLEntry> qhl = exportQHL(exportQP2(def), source.columnWidths());
  const QString title = source.windowTitle().left(100);

  {
    // The inner block puts the folder back before backToPage runs, which may need the data files
    // again.
    FolderKeeper folder;
    library.Exportar(qhl, rows, parameters, 0, title, evo);
  }
  if (switched) source.backToPage();
}

void exportList(ExportSource& source, ExportMemory& evo, Desk& desk) {
  // Asked for before the dialogs exist, so that it is the window the user exported from; it may be
  // null, and the dialogs then have no parent.
  QWidget* parent = QApplication::activeWindow();
  QtExportDialog dialog(desk, parent);
  QtExportPrinter printer(desk, parent);
  // The component keeps only references, so the dialog and the printer are declared before it and
  // outlive it.
  ExportComponent component(desk, dialog, printer);
  exportList(source, evo, desk, component);
}

}  // namespace vt
