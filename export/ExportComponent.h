#pragma once

#include <optional>
#include <vector>

#include "core/Desk.h"
#include "export/ExportList.h"
#include "export/ExportTable.h"

namespace vt {

// What the user chose in the export dialog.
struct ExportChoice {
  ExportFormat format = ExportFormat::Html;
  QString path;  // empty for PRT
};

// The export dialog: offers `formats` in their order with `current`
// chosen, and a file name starting from `fileName`. Nothing when the user
// cancelled. Tests script it; the program shows QtExportDialog.
class ExportDialog {
 public:
  virtual ~ExportDialog() = default;
  virtual std::optional<ExportChoice> choose(const QString& title,
                                             const std::vector<ExportFormat>& formats,
                                             ExportFormat current, const QString& fileName) = 0;
};

// Prints pages after their preview, through the printer dialog.
class ExportPrinter {
 public:
  virtual ~ExportPrinter() = default;
  virtual void print(const PageSet& pages, const QString& title) = 0;
};

// The program's own export component, in the place of the external export
// library: it takes the same hand-over, asks for a format and a file name,
// writes the file and opens it with its application, or previews and prints
// the table. EVO keeps the file name written (FILENAMENUBE) and the
// position of the format chosen in parameter entry 8 (NROPAGE), so that
// the next export of the window starts from them.
class ExportComponent : public ExportLibrary {
 public:
  ExportComponent(Desk& desk, ExportDialog& dialog, ExportPrinter& printer)
      : m_desk(desk), m_dialog(dialog), m_printer(printer) {}

  void Exportar(const std::vector<QHLEntry>& QHL, const std::vector<ExportRow>& rows,
                const QStringList& parameters, int16_t flag, const QString& title,
                ExportMemory& EVO) override;

  // The file name the dialog starts from: the one EVO keeps, else the
  // title made a file name in the current folder, with the format's suffix.
  static QString startingName(const ExportMemory& evo, const QString& title, ExportFormat format);

 private:
  Desk& m_desk;
  ExportDialog& m_dialog;
  ExportPrinter& m_printer;
};

}  // namespace vt
