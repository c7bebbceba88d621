/*
 * Holds the fixed values offered for some worker fields and matches free text against them. The
 * table is built on first use and never changes afterwards, so the pointers fieldChoices returns
 * stay good. matchChoice folds the given text just as the table's own texts were folded, then
 * returns the stored spelling.
 */
#include "data/Choices.h"

#include <algorithm>
#include <cstring>

namespace vt {

namespace {

Label mainOf(Label l) { return labelDef(l).main; }

// Letters without their accents and case, blanks run together, for
// comparing.
QString folded(const QString& s) {
  // Plain ASCII has no accents to remove, so the costly normalization is skipped with the same
  // result.
  const bool ascii = std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
  if (ascii) return s.toUpper().simplified();
  // Form D splits an accented letter into the letter and a mark, and the loop drops the mark:
  // "Paysandú" becomes "PAYSANDU".
  const QString d = s.normalized(QString::NormalizationForm_D);
  QString out;
  out.reserve(d.size());
  for (QChar c : d)
    if (c.category() != QChar::Mark_NonSpacing) out.append(c.toUpper());
  return out.simplified();
}

const std::vector<FieldChoices>& table() {
  static const std::vector<FieldChoices> t = [] {
    std::vector<FieldChoices> v;
    v.push_back({Label::Trabajadores, "TIPO", {}, {{"DO", "DO-Documento"}, {"PA", "PA-Pasaporte"}},
                 "un tipo de documento (DO o PA)"});
    v.push_back({Label::Trabajadores, "SEXO", {{1, "Masculino"}, {2, "Femenino"}}, {}, "un sexo (1 o 2)"});
    v.push_back({Label::Trabajadores, "NACIONALIDAD", {{1, "Uruguayo"}, {2, "Legalizado"}, {3, "Extranjero"}}, {},
                 "una nacionalidad (1, 2 o 3)"});
    FieldChoices departamentos{Label::Trabajadores, "DEPARTAMENTO", {}, {}, "un departamento de la lista"};
    for (const char* n : {"ARTIGAS", "CANELONES", "CERRO LARGO", "COLONIA", "DURAZNO", "FLORES", "FLORIDA",
                          "LAVALLEJA", "MALDONADO", "MONTEVIDEO", "PAYSANDU", "RIO NEGRO", "RIVERA", "ROCHA",
                          "SALTO", "SAN JOSE", "SORIANO", "TACUAREMBO", "TREINTA Y TRES"})
      departamentos.texts.emplace_back(n, n);
    v.push_back(std::move(departamentos));
    // Runs after every entry is in place and keeps `folded` parallel to `texts`; matchChoice
    // relies on equal indexes.
    for (FieldChoices& c : v)
      for (const auto& text : c.texts) c.folded.push_back(folded(QString::fromLatin1(text.first)));
    return v;
  }();
  return t;
}

}  // namespace

const FieldChoices* fieldChoices(Label l, const char* field) {
  if (!field) return nullptr;
  for (const FieldChoices& c : table())
    if (c.label == mainOf(l) && std::strcmp(c.field, field) == 0) return &c;
  return nullptr;
}

std::optional<const char*> matchChoice(const FieldChoices& c, const QString& value) {
  const QString v = folded(value);
  for (size_t i = 0; i < c.texts.size(); ++i)
    if (c.folded[i] == v) return c.texts[i].first;
  return std::nullopt;
}

// An unknown field gives 0. Aliases of the workers' label get the shorter telephone too, through
// mainOf.
int typedWidth(Label l, const char* field) {
  const LabelDef& d = labelDef(l);
  const int i = d.fieldIndex(field);
  if (i < 0) return 0;
  if (mainOf(l) == Label::Trabajadores && std::strcmp(field, "TELEFONO") == 0) return 20;
  return d.field(i).width;
}

}  // namespace vt
