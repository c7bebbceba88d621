#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "core/Desk.h"
#include "export/ExportSource.h"

namespace vt {

// An entry of the column definitions QP2.
struct QP2Entry {
  QString F2N;  // header, up to 299 characters
  QString F2P;  // picture, up to 99 characters
  uint8_t F2T = 0;
};

// An entry of the column list QHL handed to the export component.
struct QHLEntry {
  int16_t ID = 0;        // column number, 1 for the first
  QString NOMBRE;        // header, up to 100 characters
  int16_t LONGITUD = 0;  // half the column's width on screen, dialog units
  QString PICT;          // picture, up to 50 characters
  uint8_t TOT = 0;       // 1 asks for a total; 0 in every list
};

// The export component's one operation, Exportar: the column list, every
// row of the list, the 29 parameters, a flag (always 0), the window's title
// and the window's EVO, which it may change. Nothing is returned.
class ExportLibrary {
 public:
  virtual ~ExportLibrary() = default;
  virtual void Exportar(const std::vector<QHLEntry>& QHL, const std::vector<ExportRow>& rows,
                        const QStringList& parameters, int16_t flag, const QString& title,
                        ExportMemory& EVO) = 0;
};

// The 29 parameters for a list and the current EVO.
QStringList exportParameters(const ExportListDef& def, const ExportMemory& evo);
// QP2 of a list.
std::vector<QP2Entry> exportQP2(const ExportListDef& def);
// QHL from QP2 and the widths of the list's columns (dialog units): one
// entry per column the list control has, LONGITUD half its width (rounded
// down).
std::vector<QHLEntry> exportQHL(const std::vector<QP2Entry>& qp2, const std::vector<int>& widths);

// "E&xportar" of a list: shows the progress window while every row of the
// list is read, sets EVO's APP and PROCEDURE, builds the parameters, QP2 and
// QHL, calls `library`, switches the list back to a page and makes the
// current folder the one it was before the call, whatever the library did.
// Shows no message of its own.
void exportList(ExportSource& source, ExportMemory& evo, Desk& desk, ExportLibrary& library);

// The same through the program's own export component (format and file
// dialog, writers, opening the file written); needs the QApplication. This
// is what the "E&xportar" button and the "Exportar" entry of the four
// exporting lists call.
void exportList(ExportSource& source, ExportMemory& evo, Desk& desk);

}  // namespace vt
