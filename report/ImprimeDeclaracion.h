#pragma once

#include <QString>

#include "data/Workspace.h"

namespace vt {

class PrinterPort;

// How a run of the declaration report is driven.
struct ImprimeOptions {
  enum class Mode {
    Ask,      // the preview question decides between preview and printing
    Preview,  // preview, printing from it when the user asks
    Print,    // straight to the printer, no question
    Pdf,      // to the PDF file `pdfPath`, no question
  };
  Mode mode = Mode::Ask;
  QString pdfPath;
  // The printer for direct printing and for printing from the preview, with
  // its copies and collation as the user set them; reportPrinter() when
  // null. Not owned.
  PrinterPort* printer = nullptr;
  // The file of the display strings, looked for in the data folder.
  QString stringsFile = QStringLiteral("CPCSRPTS.INI");
};

// How a run ended. `completed` when the pages were printed (or written) to
// the end, or printed from the preview; false when cancelled at any point,
// when there was nothing to print, or when printing failed. A non-empty
// `halt` means that a work file could not be opened and the program must
// end with that text, as the opening of the report's files says.
struct ImprimeResult {
  bool completed = false;
  QString halt;
  int pages = 0;  // pages of the report that was shown or printed
};

// Imprime:Declaracion, the sworn-declaration document of the declaration
// held in the print work files AuxDC and AuxDT (filled beforehand by the
// print preparation). It reads only those files, joined to Empresa and
// Trabajadores; it computes each line's contribution and the totals in
// memory, never writing them back, and then previews, prints or writes a
// PDF from those rows. Questions, the progress window and the preview go
// through the workspace's desk. Files that were open before the run stay
// open; the others are closed again, and the current folder is the one in
// effect before the run.
class ImprimeDeclaracion {
 public:
  explicit ImprimeDeclaracion(Workspace& ws, ImprimeOptions options = {});
  ImprimeResult run();

  // The rows are processed this many at a time between window events.
  static constexpr int kStep = 25;
  static constexpr const char* kTitle = "Imprime:Declaracion";
  // The document's title, as its pages carry it: the preview's title.
  static constexpr const char* kDocumentTitle = "Declaración Jurada";

 private:
  Workspace& m_ws;
  ImprimeOptions m_options;
};

}  // namespace vt
