/*
 * Follows CSV input from header to stored record: readHeader matches column names to fields,
 * readRow checks each cell and writes it into the record its column belongs to, and problems are
 * collected with their line numbers. readHeader has to come before readRow and copyPresent, which
 * go by the columns it found. A table of single cells covers the checks per field, and further
 * tests cover missing values, odd headers, partial updates, quoting and the cap on kept problems.
 * The form's lists of choices and typed widths are checked last.
 */
#include "data/CsvColumns.h"

#include <gtest/gtest.h>

#include "core/Dates.h"
#include "data/Choices.h"
#include "tests/support/CodeRecords.h"
#include "tests/support/TestFolder.h"

using namespace vt;

// Has to be in the global namespace, where QString lives, for GoogleTest to find it by argument
// lookup.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The worker's columns as a loader of workers and links declares them.
std::vector<CsvColumn> workerColumns() {
  // INGRESO belongs to another label than the rest, so one row can fill two records. TOTAL is
  // accepted in a header but stored nowhere.
  constexpr Label T = Label::Trabajadores;
  return {{"PAIS", ColumnUse::Required, T},          {"TIPO", ColumnUse::Required, T},
          {"DOCUMENTO", ColumnUse::Required, T},     {"APELLIDO1", ColumnUse::Required, T},
          {"FECHANAC", ColumnUse::Optional, T},      {"SEXO", ColumnUse::Optional, T},
          {"NACIONALIDAD", ColumnUse::Optional, T},  {"DOMICILIO", ColumnUse::Optional, T},
          {"DEPARTAMENTO", ColumnUse::Optional, T},  {"TELEFONO", ColumnUse::Optional, T},
          {"INGRESO", ColumnUse::Optional, Label::TrabEmpre}, {"TOTAL", ColumnUse::Ignored, T}};
}

// A row states either a problem or a stored value; when `problem` is given, `stored` is not looked
// at.
struct CellCase {
  const char* column;
  QString cell;
  QString problem;  // empty: the cell is taken
  QString stored;   // what the field holds then, as dump shows it: text, or the day number
};

[[maybe_unused]] void PrintTo(const CellCase& c, std::ostream* os) {
  *os << c.column << " " << c.cell.left(60).toStdString();
}

class CsvCell : public testing::TestWithParam<CellCase> {};

// Every cell is read and checked by what its field is, with the messages
// of the loaders.
TEST_P(CsvCell, isCheckedByItsField) {
  // Starts from a row that is good in its four required columns and changes one thing: the tested
  // cell replaces its column there or is appended as a fifth. A problem can therefore only come
  // from that cell.
  const CellCase& c = GetParam();
  test::TestFolder t;
  auto ws = t.workspace();
  // The only stored country, so 1 passes and 5 is refused as unknown.
  ASSERT_NO_FATAL_FAILURE(test::addCodes(*ws, Label::Paises, {{1, "Uruguay"}}));
  CsvColumns columns(workerColumns(), QStringLiteral("un campo del trabajador"));
  columns.lookUpCodesIn(ws.get());
  CsvProblems problems;
  QStringList header{"pais", "tipo", "documento", "apellido1"};
  CsvRow row{7, {"1", "DO", "123", "Perez"}};
  // The base header is in lower case while an appended column keeps its upper case, so both
  // spellings are read.
  const qsizetype at = header.indexOf(QString::fromLatin1(c.column).toLower());
  if (at < 0) {
    header << QString::fromLatin1(c.column);
    row.fields << c.cell;
  } else {
    row.fields[at] = c.cell;
  }
  columns.readHeader(header, 1, problems);
  ASSERT_TRUE(problems.empty()) << problems.texts().join(u'\n').toStdString();
  Trabajadores w;
  TrabEmpre link;
  bool good = false;
  // readRow returns true for a refused cell as well; whether the row can be used is told by
  // `good`. The callback hands out the record for each column's label, here a link or a worker.
  ASSERT_TRUE(columns.readRow(row, u';',
                              [&](Label l) {
                                return l == Label::TrabEmpre ? reinterpret_cast<char*>(&link)
                                                             : reinterpret_cast<char*>(&w);
                              },
                              problems, &good));
  if (!c.problem.isEmpty()) {
    EXPECT_FALSE(good);
    // Compares the whole list, so a second message about the same cell would fail too.
    EXPECT_EQ(QStringList{QStringLiteral("Línea 7: ") + QString::fromLatin1(c.column) + ": " + c.problem},
              problems.texts());
    return;
  }
  EXPECT_TRUE(good) << problems.texts().join(u'\n').toStdString();
  const bool onLink = QLatin1String(c.column) == QLatin1String("INGRESO");
  const LabelDef& d = labelDef(onLink ? Label::TrabEmpre : Label::Trabajadores);
  const char* rec = onLink ? reinterpret_cast<const char*>(&link) : reinterpret_cast<const char*>(&w);
  // Text is turned back from Windows-1252, and other types are read as integers, which gives dates
  // as day numbers.
  const FieldDef& f = d.field(d.fieldIndex(c.column));
  const QString got = f.type == FieldType::String ? fromCp1252(fieldText(rec, f)) : QString::number(fieldInt(rec, f));
  EXPECT_EQ(c.stored, got);
}

// QString shares its data between copies, so passing this case around does not copy ten million
// characters.
const QString kLong = QString(10'000'000, u'x');

// An empty optional cell is taken and leaves 0, although a typed 0 is refused for NACIONALIDAD.
// PAIS 1000 fails on its range and 5 on the lookup, while 0 passes without being stored in Paises.
// The index in each test name keeps names unique, as several cases share a column.
INSTANTIATE_TEST_SUITE_P(
    Cells, CsvCell,
    testing::Values(
        // Choices of the form, in any letter case (and without accents for
        // a department), stored as the form stores them.
        CellCase{"DEPARTAMENTO", "treinta y tres", "", "TREINTA Y TRES"},
        CellCase{"DEPARTAMENTO", QStringLiteral(u"Paysandú"), "", "PAYSANDU"},
        CellCase{"DEPARTAMENTO", "Buenos Aires", "\"Buenos Aires\" no es un departamento de la lista", ""},
        CellCase{"SEXO", "2", "", "2"},
        CellCase{"SEXO", "3", "3 no es un sexo (1 o 2)", ""},
        CellCase{"NACIONALIDAD", "0", "0 no es una nacionalidad (1, 2 o 3)", ""},
        CellCase{"NACIONALIDAD", "", "", "0"},
        // Dates as spreadsheets write them; an impossible one refused.
        CellCase{"FECHANAC", "31/12/1980", "", QString::number(*makeDate(31, 12, 1980))},
        CellCase{"FECHANAC", "1980-12-31", "", QString::number(*makeDate(31, 12, 1980))},
        CellCase{"FECHANAC", "29/02/1981", "\"29/02/1981\" no es una fecha (dd/mm/aaaa o aaaa-mm-dd)", ""},
        CellCase{"INGRESO", "2014-3-1", "", QString::number(*makeDate(1, 3, 2014))},
        // Numbers: whole, within what the declaration file carries, and
        // a country other than 0 among the stored ones.
        CellCase{"PAIS", "1000", "1000 está fuera de lo que el archivo admite (0 a 999)", ""},
        CellCase{"PAIS", "5", "5 no está en Paises", ""},
        CellCase{"PAIS", "0", "", "0"},
        CellCase{"SEXO", "1.0", "\"1.0\" no es un número entero", ""},
        // Texts: Windows-1252, one line, no wider than the form takes.
        CellCase{"DOMICILIO", QStringLiteral(u"Peñarol 1 € "), "", QStringLiteral(u"Peñarol 1 €")},
        CellCase{"DOMICILIO", QStringLiteral(u"名"), QStringLiteral(u"\"名\" tiene un carácter que no se puede guardar: \"名\""), ""},
        CellCase{"DOMICILIO", "Calle 1\nApto 2", "\"Calle 1 Apto 2\" tiene un salto de línea u otro carácter de control", ""},
        CellCase{"TELEFONO", QString(21, u'9'), "\"999999999999999999999\" tiene 21 caracteres y caben 20", ""},
        CellCase{"TELEFONO", QString(20, u'9'), "", QString(20, u'9')},
        // A huge cell is quoted by its beginning only.
        CellCase{"DOMICILIO", kLong, "\"" + QString(40, u'x') + QChar(0x2026) + "\" tiene 10000000 caracteres y caben 80", ""},
        CellCase{"APELLIDO1", "", "falta el valor", ""}),
    [](const testing::TestParamInfo<CellCase>& i) { return std::to_string(i.index) + "_" + i.param.column; });

// A cell of blanks counts as missing, and the row is read to its end, so both gaps are reported in
// column order.
TEST(CsvColumns, aRequiredValueMustBeGiven) {
  CsvColumns columns(workerColumns(), QStringLiteral("un campo del trabajador"));
  CsvProblems problems;
  columns.readHeader({"PAIS", "TIPO", "DOCUMENTO", "APELLIDO1"}, 1, problems);
  Trabajadores w;
  bool good = true;
  ASSERT_TRUE(columns.readRow({3, {"", "DO", "1", " "}}, u';', [&](Label) { return reinterpret_cast<char*>(&w); },
                              problems, &good));
  EXPECT_FALSE(good);
  EXPECT_EQ(QStringList({"Línea 3: PAIS: falta el valor", "Línea 3: APELLIDO1: falta el valor"}), problems.texts());
}

// The header names the columns in any order and letter case; what it
// cannot name, repeats or leaves out is a problem of its own line.
TEST(CsvColumns, theHeaderIsReadByFieldNames) {
  CsvColumns columns(workerColumns(), QStringLiteral("un campo del trabajador"));
  CsvProblems problems;
  // The byte order mark before the first name and the blanks around tipo are dropped, and an empty
  // name is no problem in itself. Unknown and repeated columns are told in header order, missing
  // ones after them.
  columns.readHeader({QStringLiteral(u"\uFEFFDocumento"), " tipo ", "Pais", "Apellido", "TIPO", "", "total"}, 2,
                     problems);
  EXPECT_EQ(QStringList({"Línea 2: la columna \"Apellido\" no es un campo del trabajador",
                         "Línea 2: la columna TIPO está repetida", "Línea 2: falta la columna APELLIDO1"}),
            problems.texts());
  // An ignored column still counts as present.
  EXPECT_TRUE(columns.has("DOCUMENTO") && columns.has("PAIS") && columns.has("TOTAL"));
  EXPECT_FALSE(columns.has("SEXO"));

  // A value under a column without a name, or past the header's columns,
  // stands under no field; empty cells there are a spreadsheet's.
  CsvColumns plain({{"A", ColumnUse::Optional, Label::Trabajadores, "DOMICILIO"}}, QStringLiteral("A"));
  CsvProblems rows;
  plain.readHeader({"a", ""}, 1, rows);
  Trabajadores w;
  auto rec = [&](Label) { return reinterpret_cast<char*>(&w); };
  ASSERT_TRUE(plain.readRow({2, {"x", "", "", ""}}, u';', rec, rows));
  ASSERT_TRUE(plain.readRow({3, {"x", "y"}}, u';', rec, rows));
  ASSERT_TRUE(plain.readRow({4, {"x", "", "z"}}, u';', rec, rows));
  EXPECT_EQ(QStringList({"Línea 3: la columna 2 no tiene nombre y tiene el valor \"y\"",
                         "Línea 4: tiene 3 campos y la cabecera 2"}),
            rows.texts());
}

TEST(CsvColumns, aStoredRecordTakesOnlyTheColumnsTheFileHas) {
  CsvColumns columns(workerColumns(), QStringLiteral("un campo del trabajador"));
  CsvProblems problems;
  columns.readHeader({"PAIS", "TIPO", "DOCUMENTO", "APELLIDO1", "DOMICILIO"}, 1, problems);
  Trabajadores fromFile;
  fromFile.APELLIDO1 = "Nuevo";
  fromFile.DOMICILIO = "Calle nueva";
  // Filled in but absent from the header, so the stored telephone must survive.
  fromFile.TELEFONO = "no se copia";
  Trabajadores stored;
  stored.APELLIDO1 = "Viejo";
  stored.TELEFONO = "099123456";
  columns.copyPresent(Label::Trabajadores, reinterpret_cast<const char*>(&fromFile), reinterpret_cast<char*>(&stored));
  EXPECT_EQ("Nuevo", stored.APELLIDO1.str());
  EXPECT_EQ("Calle nueva", stored.DOMICILIO.str());
  EXPECT_EQ("099123456", stored.TELEFONO.str());
}

TEST(CsvColumns, quotedCellsStayShortAndOnOneLine) {
  // Each control character becomes one blank, so the carriage return and tab leave two.
  EXPECT_EQ("\"a b  c\"", quoteCell("a\nb\r\tc"));
  // Only the 41st character brings the cut to 40 and the ellipsis.
  EXPECT_EQ("\"" + QString(40, u'x') + QChar(0x2026) + "\"", quoteCell(QString(41, u'x')));
  EXPECT_EQ("\"" + QString(40, u'x') + "\"", quoteCell(QString(40, u'x')));
}

// Problems past those kept are only counted, and told as such.
TEST(CsvColumns, problemsPastTheKeptOnesAreCounted) {
  CsvProblems p(3);
  for (int i = 2; i < 12; ++i) p.add(i, QStringLiteral("mal"));
  p.add(0, QStringLiteral("del archivo"));
  EXPECT_EQ(11, p.count());
  EXPECT_EQ(QStringList({"Línea 2: mal", "Línea 3: mal", "Línea 4: mal"}), p.texts());
  EXPECT_EQ(QStringList({"Línea 2: mal", "Línea 3: mal", "(y 9 problemas más)"}), p.listed(2));
  EXPECT_EQ(QStringList({"Línea 2: mal", "Línea 3: mal", "Línea 4: mal", "(y 8 problemas más)"}), p.listed());
}

TEST(Choices, theFormsChoicesAreFoundByField) {
  const FieldChoices* d = fieldChoices(Label::Trabajadores, "DEPARTAMENTO");
  ASSERT_TRUE(d);
  // Stops here on a wrong size, before front and back are read.
  ASSERT_EQ(19u, d->texts.size());
  EXPECT_STREQ("ARTIGAS", d->texts.front().first);
  EXPECT_STREQ("TREINTA Y TRES", d->texts.back().first);
  EXPECT_EQ(nullptr, fieldChoices(Label::Empresa, "DEPARTAMENTO"));  // free text there
  // The width goes by label and field: the same field name takes 20 characters for a worker and 15
  // for a company.
  EXPECT_EQ(20, typedWidth(Label::Trabajadores, "TELEFONO"));
  EXPECT_EQ(15, typedWidth(Label::Empresa, "TELEFONO"));
}

}  // namespace
