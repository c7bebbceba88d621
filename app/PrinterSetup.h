#pragma once

class QPrinter;
class QWidget;

namespace vt {

// "Configurar Impresora": the printer set-up of the frame's menu. Chooses
// the printer that every print of the program uses (the declaration and the
// printed lists, both on the report's printer) and its settings: the
// printer, its page (the system's page set-up), copies and collation. It
// prints nothing and names no output file. `printer` changes only on
// "&Aceptar"; returns true then.
bool setUpPrinter(QPrinter& printer, QWidget* parent);

}  // namespace vt
