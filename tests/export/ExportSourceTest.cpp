/*
 * Follows list data from stored records to the texts an export shows. The first tests convert
 * single fields and build rows for declarations and their lines, then pass these through the
 * column definitions to a table. The others store 500 companies in a test workspace and read them
 * back through a cursor, once whole and once as a range of the key.
 */
#include <gtest/gtest.h>

#include "core/Dates.h"
#include "export/ExportList.h"
#include "export/ExportSource.h"
#include "export/ExportTable.h"
#include "tests/export/ExportTestSupport.h"
#include "tests/support/TestFolder.h"

namespace vt {
namespace {

// Values are compared with their type: a month, a flag or a country code must arrive as a double
// and not as an integer, and an unset text as an empty string.
TEST(ExportSource, FieldsOfARecordBecomeTextsAndNumbers) {
  Declaracion d;
  d.MES = *makeMonth(3, 2024);
  d.BPS = "00000000012345";
  d.CONTRATISTA = 1;
  d.TOTALIMPONIBLE = 1234.56;
  Trabajadores t;
  t.PAIS = 858;
  t.APELLIDO1.setText(u"Núñez");
  // exportField works on the raw bytes of a record, with the label definition telling where each
  // field lies, so the structs are passed as plain memory.
  const char* dr = reinterpret_cast<const char*>(&d);
  const char* tr = reinterpret_cast<const char*>(&t);
  const LabelDef& dec = labelDef(Label::Declaracion);
  const LabelDef& tra = labelDef(Label::Trabajadores);
  EXPECT_EQ(exportField(dec, dec.fieldIndex("MES"), dr), ExportValue(double(d.MES)));
  EXPECT_EQ(exportField(dec, dec.fieldIndex("BPS"), dr), ExportValue(QString("00000000012345")));
  EXPECT_EQ(exportField(dec, dec.fieldIndex("CONTRATISTA"), dr), ExportValue(1.0));
  EXPECT_EQ(exportField(dec, dec.fieldIndex("TOTALIMPONIBLE"), dr), ExportValue(1234.56));
  EXPECT_EQ(exportField(tra, tra.fieldIndex("PAIS"), tr), ExportValue(858.0));
  EXPECT_EQ(exportField(tra, tra.fieldIndex("APELLIDO1"), tr), ExportValue(QString("Núñez")));
  EXPECT_EQ(exportField(tra, tra.fieldIndex("APELLIDO2"), tr), ExportValue(QString()));
}

// The row builders and the column selections are written separately. Comparing the displayed texts
// catches a field added to one and not to the other.
TEST(ExportSource, DeclarationAndLineRowsMatchTheirColumnSelections) {
  Declaracion d;
  d.MES = *makeMonth(5, 2024);
  d.BPS = "00000000012345";
  d.RUT = "210000000017";
  d.CONTRATISTA = 1;
  d.BPSSUB = "00000000054321";
  d.RUTSUB = "219999999911";
  Empresa e;
  e.BPS = d.BPS;
  e.RUT = d.RUT;
  e.NOMBRE.setText(u"Compañía");
  const std::vector<ExportRow> decl{declarationsRow(d, e)};
  const ExportListDef& dd = exportDeclaraciones();
  // The width of 40 is arbitrary; it affects LONGITUD but not the texts compared here.
  const auto qd = exportQHL(exportQP2(dd), std::vector<int>(dd.columns.size(), 40));
  const ExportTable td(qd, decl, exportParameters(dd, ExportMemory()), "Declaraciones");
  QStringList shown;
  for (size_t c = 0; c < td.columnCount(); ++c) shown << td.text(0, c);
  EXPECT_EQ(shown, (QStringList{"05/2024", "00000000012345", "210000000017", "Compañía", "1",
                                "00000000054321", "219999999911"}));

  // The values cover a negative count, a zero amount, thousands and a third decimal.
  DeclaraTra l;
  l.PAIS = 858;
  l.TIPO = "DO";
  l.DOCUMENTO = "01234567";
  l.CONCEPTO = 1;
  l.JORNALES = -2;
  l.HABERES = 1500.5;
  l.OTROSHABERES = 10;
  l.TOTALTICKETS = 0;
  l.TOTALIMPONIBLE = 1510.5;
  l.TIPOAPORTACION = 2;
  l.APORTACION = 75.525;
  l.FECHABAJA = *makeDate(30, 4, 2024);
  l.CODBAJA = 3;
  Trabajadores t;
  t.APELLIDO1.setText(u"Núñez");
  const std::vector<ExportRow> lines{declarationLinesRow(l, t)};
  const ExportListDef& dl = exportLineasDeclaracion();
  const auto ql = exportQHL(exportQP2(dl), std::vector<int>(dl.columns.size(), 40));
  const ExportTable tl(ql, lines, exportParameters(dl, ExportMemory()), "Ficha");
  shown.clear();
  for (size_t c = 0; c < tl.columnCount(); ++c) shown << tl.text(0, c);
  // Amounts are grouped and rounded to two decimals, so 1500.5 shows as 1,500.50 and 75.525 as
  // 75.53, while the country code and the count stay whole.
  EXPECT_EQ(shown, (QStringList{"858", "DO", "01234567", "Núñez", "1", "-2", "1,500.50", "10.00",
                                "0.00", "1,510.50", "2", "75.53", "30/04/2024", "3"}));
}

// Each test gets its own folder and workspace, so the stored companies are the only ones the
// cursors meet.
struct Companies : ::testing::Test {
  test::TestFolder folder;
  std::unique_ptr<Workspace> ws = folder.workspace(QStringLiteral("Empresas"));
  const LabelDef& emp = labelDef(Label::Empresa);

  void SetUp() override {
    Transaction tx(*ws, {Label::Empresa}, 1, true);
    ASSERT_TRUE(tx.ok());
    // Company 0 is named Empresa 999 and company 499 Empresa 500. All name numbers have three
    // digits, so their text order is also their number order.
    for (int i = 0; i < 500; ++i) {
      ws->clear(Label::Empresa);
      Empresa& e = ws->rec<Label::Empresa>();
      e.BPS = QStringLiteral("%1").arg(i, 14, 10, QLatin1Char('0')).toStdString();
      e.RUT = "21";
      // Names in the reverse order of the numbers.
      e.NOMBRE = QStringLiteral("Empresa %1").arg(999 - i).toStdString();
      ASSERT_TRUE(ws->add(Label::Empresa));
    }
    ASSERT_TRUE(tx.commit());
  }
  // Takes the first three fields of the record, BPS, RUT and NOMBRE, in the order the tests index
  // them.
  ExportRow row(const Row& r) {
    return {exportField(emp, 0, r.record.data()), exportField(emp, 1, r.record.data()),
            exportField(emp, 2, r.record.data())};
  }
};

// With neither a start key nor a range condition the cursor runs through the whole key. The first
// row by name is the company stored last, which shows that the order comes from the key and not
// from the numbers.
TEST_F(Companies, EveryRowIsReadInTheOrderOfTheKey) {
  auto cursor = ws->cursor(Label::Empresa, Empresa::CLAVENOMBREEMPRESA);
  std::vector<ExportRow> rows;
  std::vector<int64_t> progress;
  const Status s = readCursorRows(*cursor, nullptr, nullptr, [&](const Row& r) { return row(r); },
                                  rows, [&](int64_t n) { progress.push_back(n); });
  ASSERT_TRUE(s.ok()) << s.text.toStdString();
  ASSERT_EQ(rows.size(), 500u);
  EXPECT_EQ(std::get<QString>(rows.front()[2]), QStringLiteral("Empresa 500"));
  EXPECT_EQ(std::get<QString>(rows.front()[0]), QStringLiteral("00000000000499"));
  EXPECT_EQ(std::get<QString>(rows.back()[2]), QStringLiteral("Empresa 999"));
  ASSERT_FALSE(progress.empty());
  // Only the last report is fixed, at the total; how many come before it is left open.
  EXPECT_EQ(progress.back(), 500);
}

// Only BPS is set in the start record. The condition is true while a row is inside the range, and
// the first row outside it ends the reading without being kept, so 100 to 109 give ten rows.
TEST_F(Companies, ARangeStartsAtItsKeyAndEndsWithIt) {
  auto cursor = ws->cursor(Label::Empresa, Empresa::CLAVEBPSRUT);
  Empresa from;
  from.BPS = "00000000000100";
  std::vector<ExportRow> rows;
  const Status s = readCursorRows(
      *cursor, reinterpret_cast<const char*>(&from),
      [&](const Row& r) { return fieldText(r.record.data(), emp.field(0)) < "00000000000110"; },
      [&](const Row& r) { return row(r); }, rows, nullptr);
  ASSERT_TRUE(s.ok());
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(std::get<QString>(rows.front()[0]), QStringLiteral("00000000000100"));
  EXPECT_EQ(std::get<QString>(rows.back()[0]), QStringLiteral("00000000000109"));
}

}  // namespace
}  // namespace vt
