/*
 * Turns one stored field of a record into an export value: texts decoded from CP1252 without
 * trailing blanks, the number types as double.
 */
#include "ExportSource.h"

#include <cstring>

namespace vt {

ExportValue exportField(const LabelDef& label, int field, const char* record) {
  const FieldDef& f = label.field(field);
  const char* p = record + f.offset;
  switch (f.type) {
    case FieldType::String:
      return fromCp1252(rtrim(std::string_view(p, f.width)));
    case FieldType::Byte:
      return double(uint8_t(*p));
    case FieldType::UShort: {
      uint16_t v;
      // Copied bytewise, since a field's offset need not be aligned for its type.
      std::memcpy(&v, p, sizeof v);
      return double(v);
    }
    case FieldType::Long: {
      int32_t v;
      std::memcpy(&v, p, sizeof v);
      return double(v);
    }
    case FieldType::Real: {
      double v;
      std::memcpy(&v, p, sizeof v);
      return v;
    }
  }
  return QString();
}

}  // namespace vt
