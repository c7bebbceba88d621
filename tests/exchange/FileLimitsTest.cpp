#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/Contribution.h"
#include "data/FileLimits.h"
#include "exchange/DeclarationCodec.h"
#include "data/DeclarationFormat.h"

using namespace vt;
using namespace vt::exchange;

namespace {

bool numeric(Enc e) {
  return e == Enc::Num2 || e == Enc::Num3 || e == Enc::Num4 || e == Enc::Zero2 || e == Enc::Amount10 ||
         e == Enc::Amount15 || e == Enc::Grouped15;
}

void setNumber(char* rec, const FieldDef& f, double v) {
  switch (f.type) {
    case FieldType::Byte: { const uint8_t x = uint8_t(v); std::memcpy(rec + f.offset, &x, 1); break; }
    case FieldType::UShort: { const uint16_t x = uint16_t(v); std::memcpy(rec + f.offset, &x, 2); break; }
    case FieldType::Long: { const int32_t x = int32_t(v); std::memcpy(rec + f.offset, &x, 4); break; }
    case FieldType::Real: std::memcpy(rec + f.offset, &v, 8); break;
    case FieldType::String: FAIL() << f.name;
  }
}

// Encodes one line of `layout` with the field `field` of the source's record
// set to `v`; true when the file can carry it.
bool carries(const LineLayout& layout, const LineField& field, double v) {
  const Label label = labelOf(field.src);
  const LabelDef& def = labelDef(label);
  std::vector<char> rec(def.size, 0);
  for (int i = 0; i < def.fieldCount(); ++i)
    if (def.field(i).type == FieldType::String) std::memset(rec.data() + def.field(i).offset, ' ', def.field(i).width);
  const int j = def.fieldIndex(field.field);
  EXPECT_GE(j, 0) << field.field;
  if (j < 0) return false;
  setNumber(rec.data(), def.field(j), v);
  LineSources src;
  switch (field.src) {
    case Src::Company: src.company = rec.data(); break;
    case Src::Declaration: src.declaration = rec.data(); break;
    case Src::Worker: src.worker = rec.data(); break;
    case Src::Line: src.line = rec.data(); break;
    case Src::Link: src.link = rec.data(); break;
  }
  std::string out;
  const char* bad = nullptr;
  const bool ok = encodeLine(layout, src, out, &bad);
  if (!ok) {
    EXPECT_STREQ(field.field, bad);
  }
  return ok;
}

}  // namespace

// Every number that a line, a worker or a header gives the file has a
// limit, every value inside the limit fits its positions, and the next
// value outside it does not: the limits and the file layout never drift.
TEST(FileLimits, fitTheDeclarationFileFields) {
  int checked = 0;
  for (const LineLayout* layout : kLayouts) {
    for (const LineField& f : layout->fields) {
      if (!numeric(f.enc) || f.src == Src::Company) continue;
      const Label label = labelOf(f.src);
      const std::optional<FileLimit> lim = fileLimit(label, f.field);
      const bool amount = f.enc == Enc::Amount10 || f.enc == Enc::Amount15 || f.enc == Enc::Grouped15;
      if (f.src == Src::Declaration && amount) continue;  // the header's sums are checked by their own rules
      SCOPED_TRACE(std::string(1, layout->type) + " " + f.field);
      ASSERT_TRUE(lim.has_value());
      const double step = amount ? 0.01 : 1;
      EXPECT_TRUE(carries(*layout, f, lim->max));
      EXPECT_TRUE(carries(*layout, f, lim->min));
      EXPECT_FALSE(carries(*layout, f, lim->max + step));
      const bool isSigned = labelDef(label).field(labelDef(label).fieldIndex(f.field)).type == FieldType::Long ||
                            labelDef(label).field(labelDef(label).fieldIndex(f.field)).type == FieldType::Real;
      if (isSigned) {
        EXPECT_FALSE(carries(*layout, f, lim->min - step));
      }
      ++checked;
    }
  }
  // Lines: PAIS three times, seven codes, days and five amounts; workers: two
  // codes; the header: the count.
  EXPECT_EQ(3 + 7 + 1 + 5 + 2 + 1, checked);
}
