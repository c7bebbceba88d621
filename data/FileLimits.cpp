#include "data/FileLimits.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "data/DeclarationFormat.h"

namespace vt {

namespace {

// What a number field of `width` positions holds as the layout writes it:
// whole numbers in every position, a signed one giving the first to its
// minus; amounts with their point and two decimals, the minus taking one of
// the positions before the point.
std::optional<FileLimit> limitOf(const LineField& f, bool isSigned) {
  const double all = std::pow(10.0, f.width) - 1;
  const double lessOne = std::pow(10.0, f.width - 1) - 1;
  switch (f.enc) {
    case Enc::Zero2:
    case Enc::Num2:
    case Enc::Num3:
    case Enc::Num4: return FileLimit{isSigned ? -lessOne : 0, all};
    case Enc::Amount10: {
      // In cents, then divided once, so the limit is the double nearest
      // to its decimal value (9999999.99).
      const double cents = std::pow(10.0, f.width - 1);
      return FileLimit{-(cents / 10 - 1) / 100, (cents - 1) / 100};
    }
    default: return std::nullopt;  // text, dates, months; the header's sums have rules of their own
  }
}

// The labels a field of the layout is the limit of: its source's, and for
// the worker's key on a line (country, type, document) the worker's and its
// links' too, which hold the same key.
bool limits(const LineField& f, Label l) {
  const DiskFile file = labelDef(l).file;
  if (labelDef(labelOf(f.src)).file == file) return true;
  return f.key && f.src == Src::Line &&
         (file == labelDef(Label::Trabajadores).file || file == labelDef(Label::TrabEmpre).file);
}

// The limit of field `index` of `l`, from the layouts.
std::optional<FileLimit> limitFromLayouts(Label l, int index) {
  const FieldDef& field = labelDef(l).field(index);
  const bool isSigned = field.type == FieldType::Long || field.type == FieldType::Real;
  for (const LineLayout* layout : kLayouts) {
    for (const LineField& f : layout->fields) {
      if (std::string_view(f.field) != field.name || !limits(f, l)) continue;
      if (const std::optional<FileLimit> lim = limitOf(f, isSigned)) return lim;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<FileLimit> fileLimit(Label l, const char* field) {
  if (!field) return std::nullopt;
  const LabelDef& def = labelDef(l);
  const int index = def.fieldIndex(field);
  if (index < 0) return std::nullopt;
  // Worked out once for every field: a loader asks it for each cell.
  static const std::vector<std::vector<std::optional<FileLimit>>> table = [] {
    std::vector<std::vector<std::optional<FileLimit>>> t(kLabelCount);
    for (int i = 0; i < kLabelCount; ++i)
      for (int f = 0; f < labelDef(Label(i)).fieldCount(); ++f) t[size_t(i)].push_back(limitFromLayouts(Label(i), f));
    return t;
  }();
  return table[size_t(l)][size_t(index)];
}

bool withinFileLimit(Label l, const char* field, double value) {
  const std::optional<FileLimit> f = fileLimit(l, field);
  return !f || (value >= f->min && value <= f->max);
}

}  // namespace vt
