/*
 * Gives the range of values an entry may hold for a number field. entryLimit() starts from the
 * range of the field's storage type and then narrows it with the matching rows of kFileLimits, so
 * a row can tighten a type's range but never widen it.
 */
#include "EntryLimits.h"

#include <algorithm>
#include <cstring>

namespace vt {
namespace {

// The fields the declaration file carries in positions narrower than
// their storage type.
struct FileLimit {
  Label label;
  const char* field;
  double low;
  double high;
};

constexpr double kAmount = 9999999.99;

const FileLimit kFileLimits[] = {
    {Label::Trabajadores, "PAIS", 0, 999},
    {Label::TrabEmpre, "PAIS", 0, 999},
    {Label::DeclaraTra, "PAIS", 0, 999},
    {Label::DeclaraTra, "CODCAT", 0, 99},
    {Label::DeclaraTra, "CODBAJA", 0, 99},
    {Label::DeclaraTra, "JORNALES", -99, 999},
    {Label::DeclaraTra, "HABERES", -kAmount, kAmount},
    {Label::DeclaraTra, "OTROSHABERES", -kAmount, kAmount},
    {Label::DeclaraTra, "TOTALTICKETS", -kAmount, kAmount},
    {Label::DeclaraTra, "TOTALIMPONIBLE", -kAmount, kAmount},
    {Label::DeclaraTra, "APORTACION", -kAmount, kAmount},
};

}  // namespace

std::optional<EntryLimit> entryLimit(Label l, const FieldDef& f) {
  EntryLimit r{0, 0, true};
  switch (f.type) {
    // Texts have no numeric range, so the caller gets no limit at all.
    case FieldType::String: return std::nullopt;
    case FieldType::Byte: r = {0, 255, true}; break;
    case FieldType::UShort: r = {0, 65535, true}; break;
    case FieldType::Long: r = {-2147483648.0, 2147483647.0, true}; break;
    case FieldType::Real: r = {-1e300, 1e300, false}; break;
  }
  // Rows are matched on the main label, so labels that share one share its limits too.
  const Label main = labelDef(l).main;
  for (const FileLimit& x : kFileLimits) {
    if (x.label != main || std::strcmp(x.field, f.name) != 0) continue;
    // The tighter bound wins on each side: a Byte field (0 to 255) with a row of -99 to 999 stays
    // at 0 to 255.
    r.low = std::max(r.low, x.low);
    r.high = std::min(r.high, x.high);
  }
  return r;
}

}  // namespace vt
