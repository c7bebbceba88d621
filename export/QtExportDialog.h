#pragma once

#include "export/ExportComponent.h"

class QWidget;

namespace vt {

// The export dialog on screen, in Spanish: the formats as options, the file
// name with "Examinar..." (the desk's file dialog, which leaves the current
// folder alone), "Aceptar" and "Cancelar". Choosing another format gives
// the file name that format's suffix; the printout needs no file.
class QtExportDialog : public ExportDialog {
 public:
  QtExportDialog(Desk& desk, QWidget* parent) : m_desk(desk), m_parent(parent) {}
  std::optional<ExportChoice> choose(const QString& title, const std::vector<ExportFormat>& formats,
                                     ExportFormat current, const QString& fileName) override;

  // The Spanish label of a format's option.
  static QString label(ExportFormat f);
  // `fileName` with the suffix of `f` in place of a known export suffix.
  static QString withSuffix(const QString& fileName, ExportFormat f);

 private:
  Desk& m_desk;
  QWidget* m_parent;
};

// Prints pages after the printer dialog, on the report's printer with the
// report's handling of copies (Qt's own printer when the build has no
// report); a failed job is told through the desk.
class QtExportPrinter : public ExportPrinter {
 public:
  QtExportPrinter(Desk& desk, QWidget* parent) : m_desk(desk), m_parent(parent) {}
  void print(const PageSet& pages, const QString& title) override;

 private:
  Desk& m_desk;
  QWidget* m_parent;
};

}  // namespace vt
