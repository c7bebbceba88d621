#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/DeclarationFormat.h"
#include "data/Layouts.h"
#include "data/Workspace.h"

namespace vt::exchange {

// The fields of `dest` that the fields of `layout` carry, by name: entry i
// is the field of `dest` named as field i of the layout, or null. The
// writer reads field i from the record of labelOf(src); the reader stores
// it into any record that has it.
const std::vector<const FieldDef*>& fieldsIn(const LineLayout& layout, Label dest);

// The records a line is written from, one per source; a null record reads
// as cleared.
struct LineSources {
  const char* company = nullptr;
  const char* declaration = nullptr;
  const char* worker = nullptr;
  const char* line = nullptr;
  const char* link = nullptr;
  const char* of(Src s) const;
};

// Writes one line of `layout` into `out` (exactly layout.length bytes).
// Returns false when a value does not fit its field (a number wider than
// its positions, a text holding a line break); `badField` then names the
// first such field and `out` is not to be used.
bool encodeLine(const LineLayout& layout, const LineSources& sources, std::string& out,
                const char** badField = nullptr);

// Stores the fields of a line read from the file into `record` of label
// `dest`: every field of the layout that `dest` has, converted as the file's
// encodings say. With keys false the key fields (PAIS, TIPO, DOCUMENTO, BPS,
// RUT) are left as they are. Positions past the end of the line read as
// blanks, since the record is blank-padded.
void decodeLine(const LineLayout& layout, const ArchivoTXT& line, Label dest, char* record,
                bool keys = true);

// The eight characters of a date field: DDMMYYYY, or "00000000" for 0 or a
// day number outside the years 1 to 9999.
void encodeDate(int32_t dayNumber, char* out);
// A date field read back: 0 for "00000000", blanks, or anything that is not
// a valid date.
int32_t decodeDate(std::string_view eight);
// A number field read back, leading and trailing blanks allowed; 0 when it
// is not a number. `grouped` removes "," separators first.
double decodeAmount(std::string_view text, bool grouped = false);
int64_t decodeWhole(std::string_view text);

// An amount field as written, in whole cents, exactly: leading and
// trailing blanks, an optional leading minus, digits, one point and two
// decimals (with `grouped`, "," between groups of three digits allowed).
// A blank field is 0. Nothing when the field holds anything else.
std::optional<int64_t> amountCents(std::string_view text, bool grouped = false);

// What the reader refuses in one line of a layout, before any field of it
// is taken: the first field that is not as the layout writes it, named with
// its file's prefix ("DTRA:JORNALES"), and why, in plain Spanish. Numbers
// hold only digits and blanks (amounts: see amountCents); dates are real
// dates or the unset form "00000000" (a period whose month positions are
// blank is not read at all); the month of the declaration is 01 to 12 of a
// year 0001 to 9999; text holds no control characters; a BPS or document
// of a key is not blank. Empty when the line can be read.
QString lineProblem(const LineLayout& layout, const ArchivoTXT& line);

// The name of a field of a layout with its file's prefix: "DTRA:JORNALES".
QString prefixedName(const LineField& f);

// True when the Declaracion record buffer holds no declaration (an empty
// list loads none): blank BPS and no month. The actions then tell the user
// and do nothing.
bool noDeclaration(Workspace& ws);

// A month as the messages show it: mm/yyyy.
QString monthText(int32_t month);

// Loads the company of the declaration in the Declaracion record buffer
// (its BPS and RUT) into Empresa, as the actions on a declaration show it;
// Empresa is left clear when the company is not stored or cannot be read.
void loadDeclarationCompany(Workspace& ws);

}  // namespace vt::exchange
