#include <gtest/gtest.h>

#include "Dates.h"
#include "ExportSource.h"
#include "ExportTestSupport.h"
#include "TestFolder.h"

namespace vt {
namespace {

TEST(ExportSource, FieldsOfARecordBecomeTextsAndNumbers) {
  Declaracion d;
  d.MES = *makeMonth(3, 2024);
  d.BPS = "00000000012345";
  d.CONTRATISTA = 1;
  d.TOTALIMPONIBLE = 1234.56;
  Trabajadores t;
  t.PAIS = 858;
  t.APELLIDO1.setText(u"Núñez");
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

struct Companies : ::testing::Test {
  test::TestFolder folder;
  std::unique_ptr<Workspace> ws = folder.workspace(QStringLiteral("Empresas"));
  const LabelDef& emp = labelDef(Label::Empresa);

  void SetUp() override {
    Transaction tx(*ws, {Label::Empresa}, 1, true);
    ASSERT_TRUE(tx.ok());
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
  ExportRow row(const Row& r) {
    return {exportField(emp, 0, r.record.data()), exportField(emp, 1, r.record.data()),
            exportField(emp, 2, r.record.data())};
  }
};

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
  EXPECT_EQ(progress.back(), 500);
}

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
