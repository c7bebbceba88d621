/*
 * Turns stored records into the rows an export carries. readCursorRows walks a cursor in batches
 * and lets its caller's functions decide where to stop and how a record becomes a row; the row
 * builders and exportField give the values as text or double.
 */
#include "export/ExportSource.h"

namespace vt {

ExportValue exportField(const LabelDef& label, int field, const char* record) {
  const FieldDef& f = label.field(field);
  switch (f.type) {
    case FieldType::String: return fromCp1252(fieldText(record, f));
    case FieldType::Real: return fieldReal(record, f);
    case FieldType::Byte:
    case FieldType::UShort:
    case FieldType::Long: return double(fieldInt(record, f));
  }
  // Reached only by a type the switch does not name; the field then shows as an empty text.
  return QString();
}

ExportRow declarationsRow(const Declaracion& d, const Empresa& e) {
  // The order is a contract: the column selection picks these fields by number, so moving one
  // shifts what the columns show.
  return {double(d.MES),        d.BPS.toQString(),    d.RUT.toQString(),
          e.NOMBRE.toQString(), double(d.CONTRATISTA), d.CONTRATISTA == 1 ? 1.0 : 0.0,
          d.BPSSUB.toQString(), d.RUTSUB.toQString(), e.BPS.toQString(),
          e.RUT.toQString()};
}

ExportRow declarationLinesRow(const DeclaraTra& l, const Trabajadores& t) {
  return {double(l.PAIS),         l.TIPO.toQString(),     l.DOCUMENTO.toQString(),
          t.APELLIDO1.toQString(), double(l.CONCEPTO),     double(l.JORNALES),
          l.HABERES,              l.OTROSHABERES,         l.TOTALTICKETS,
          l.TOTALIMPONIBLE,       double(l.TIPOAPORTACION), l.APORTACION,
          double(l.FECHABAJA),    double(l.CODBAJA)};
}

Status readCursorRows(Cursor& cursor, const char* from,
                      const std::function<bool(const Row&)>& inRange,
                      const std::function<ExportRow(const Row&)>& toRow,
                      std::vector<ExportRow>& rows,
                      const std::function<void(int64_t rowsRead)>& progress) {
  constexpr int kBatch = 256;
  std::vector<Row> batch;
  Status s = from ? cursor.seek(from, kBatch, batch) : cursor.forward(nullptr, kBatch, batch);
  int64_t read = 0;
  while (s.ok() && !batch.empty()) {
    for (const Row& r : batch) {
      // Rows come in cursor order, so the first one out of range ends the read as a normal finish,
      // without a progress call for that batch.
      if (inRange && !inRange(r)) return Status{};
      rows.push_back(toRow(r));
    }
    read += int64_t(batch.size());
    if (progress) progress(read);
    // The last row is moved out before the batch is cleared, because the next read continues after
    // it.
    const Row last = std::move(batch.back());
    batch.clear();
    s = cursor.forward(&last, kBatch, batch);
  }
  return s;
}

}  // namespace vt
