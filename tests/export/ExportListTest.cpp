/*
 * Checks what exportList hands to an export library: column entries, rows, the parameter list, the
 * title and the state in evo. A recording library keeps a copy of each call and can change evo or
 * the current folder in return, so the tests see both what goes in and how the caller copes with
 * what comes back. The final tests check the list definitions themselves, without running an
 * export.
 */
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/Dates.h"
#include "export/ExportList.h"
#include "export/ExportTable.h"
#include "tests/export/ExportTestSupport.h"
#include "core/ScriptedDesk.h"

namespace vt {
namespace {

using test::FakeSource;

// Keeps everything the export hands over; may change the current folder
// and EVO as an outside library could.
struct RecordingLibrary : ExportLibrary {
  // Copies everything first and only then changes evo, so the recorded Evo is what the caller
  // passed and not what this call leaves behind.
  void Exportar(const std::vector<QHLEntry>& qhl, const std::vector<ExportRow>& rows,
                const QStringList& parameters, int16_t flag, const QString& title,
                ExportMemory& evo) override {
    ++calls;
    QHL = qhl;
    Rows = rows;
    Parameters = parameters;
    Flag = flag;
    Title = title;
    Evo = evo;
    // The depth is read during the call, because after exportList returns nothing would tell
    // whether the busy cursor was already gone at this moment. Without a desk it records -1, which
    // no test expects.
    busyDuringCall = desk ? desk->busyDepth : -1;
    if (!moveTo.isEmpty()) QDir::setCurrent(moveTo);
    if (!leaveFile.isEmpty()) evo.FILENAMENUBE = leaveFile;
    if (leavePage) evo.NROPAGE = leavePage;
  }
  int calls = 0;
  std::vector<QHLEntry> QHL;
  std::vector<ExportRow> Rows;
  QStringList Parameters;
  // Starts at -1 so that an expected 0 proves the flag was really passed.
  int16_t Flag = -1;
  QString Title;
  ExportMemory Evo;
  ScriptedDesk* desk = nullptr;
  int busyDuringCall = -1;
  QString moveTo;
  // An empty name and a page of 0 leave evo as it came, so a later call can show what an earlier
  // one stored.
  QString leaveFile;
  int32_t leavePage = 0;
};

// Row 7, for example, is "00000000000007", "217", "Empresa 7". The fixed width of the first field
// keeps its leading zeros visible in the checks.
std::vector<ExportRow> companies(int n) {
  std::vector<ExportRow> rows;
  for (int i = 0; i < n; ++i)
    rows.push_back({QStringLiteral("%1").arg(i, 14, 10, QLatin1Char('0')),
                    QStringLiteral("21%1").arg(i), QStringLiteral("Empresa %1").arg(i)});
  return rows;
}

// The library gets a pointer to the fixture's own desk, the one exportList is given, so it sees
// the busy state of the export under test.
struct ExportHandOver : ::testing::Test {
  ScriptedDesk desk;
  ExportMemory evo;
  RecordingLibrary library;
  void SetUp() override { library.desk = &desk; }
};

// Column widths as the user left them, and the LONGITUD expected for each.
struct QhlCase {
  std::vector<int> widths;
  std::vector<int16_t> longitud;
};

class CompaniesQhl : public ExportHandOver, public ::testing::WithParamInterface<QhlCase> {};

// Only the widths vary between cases; IDs count from 1 and the names and pictures come from the
// list definition.
TEST_P(CompaniesQhl, EntriesTakeHalfTheWidthTheUserLeft) {
  FakeSource source(exportEmpresas(), GetParam().widths, companies(2));
  exportList(source, evo, desk, library);
  ASSERT_EQ(library.QHL.size(), 3u);
  const char* names[] = {"BPS", "RUT", "Nombre"};
  const char* pictures[] = {"@s14", "@s14", "@s40"};
  for (size_t i = 0; i < 3; ++i) {
    const QHLEntry& e = library.QHL[i];
    EXPECT_EQ(e.ID, int16_t(i + 1));
    EXPECT_EQ(e.NOMBRE, QString::fromLatin1(names[i]));
    EXPECT_EQ(e.LONGITUD, GetParam().longitud[i]);
    EXPECT_EQ(e.PICT, QString::fromLatin1(pictures[i]));
    EXPECT_EQ(e.TOT, 0);
  }
}

// The halves are whole numbers: 61 gives 30 and 201 gives 100, the same as 60 and 200.
INSTANTIATE_TEST_SUITE_P(Widths, CompaniesQhl,
                         ::testing::Values(QhlCase{{60, 60, 168}, {30, 30, 84}},
                                           QhlCase{{60, 60, 200}, {30, 30, 100}},
                                           QhlCase{{61, 60, 201}, {30, 30, 100}}));

// The fake source answers true from readAllRows, meaning it was holding only a page, and that
// answer is what makes the export call backToPage once.
TEST_F(ExportHandOver, EveryRowIsHandedOverAndTheListGoesBackToAPage) {
  FakeSource source(exportEmpresas(), {60, 60, 168}, companies(500));
  exportList(source, evo, desk, library);
  ASSERT_EQ(library.Rows.size(), 500u);
  EXPECT_EQ(std::get<QString>(library.Rows[0][0]), QStringLiteral("00000000000000"));
  EXPECT_EQ(std::get<QString>(library.Rows[499][2]), QStringLiteral("Empresa 499"));
  EXPECT_EQ(source.backs, 1);
  EXPECT_EQ(library.Flag, 0);
  EXPECT_EQ(library.Title, QStringLiteral("Empresas"));
  // The progress window showed its two lines and was gone, with the normal
  // cursor back, before the call.
  EXPECT_EQ(desk.progressTexts,
            QStringList{"Preparando datos para Exportacion|Aguarde un instante por Favor..."});
  EXPECT_EQ(library.busyDuringCall, 0);
  EXPECT_TRUE(desk.messages.empty());

  // A list that already held every row is not switched back.
  source.holdsPage = false;
  // Now readAllRows answers false, so the count of switches back must stay where the first export
  // left it.
  exportList(source, evo, desk, library);
  EXPECT_EQ(source.backs, 1);
}

// No rows are needed, since the list depends only on the definition and evo. The selection and the
// title-independent entries are compared as one list, so a missing or shifted entry fails too.
TEST_F(ExportHandOver, ParameterListHasItsTwentyNineEntriesInOrder) {
  FakeSource source(exportTrabajadores(), std::vector<int>(13, 40), {});
  exportList(source, evo, desk, library);
  const QStringList expected{"1,2,3,4,5,6,7,8,9,10,11,12,13,",
                             ";", "Spanish", "", "1", "", "1",
                             "HTML|EXCEL|WORD|ASCII|XML|PRT|", "All", " 0", "0", "1", "", "",
                             "", "16", "1", "2", "2", "12", "0", "0", "", "0", "", "vacio",
                             "vacio", "vacio", "BEXPORT"};
  EXPECT_EQ(library.Parameters, expected);
  EXPECT_EQ(library.Evo.PROCEDURE, QStringLiteral("Trabajadores6"));
  EXPECT_EQ(library.Evo.APP, QStringLiteral("VT"));
}

// Entry 5 carries the remembered file name and entry 21 the remembered page. The first call still
// passes the empty name and "0", because the library fills evo only during that call.
TEST_F(ExportHandOver, SecondExportPassesWhatTheFirstLeftInEvo) {
  FakeSource source(exportEmpresas(), {60, 60, 168}, companies(1));
  library.leaveFile = QStringLiteral("/tmp/empresas.xlsx");
  library.leavePage = 2;
  exportList(source, evo, desk, library);
  EXPECT_EQ(library.Parameters[5], QString());
  EXPECT_EQ(library.Parameters[21], QStringLiteral("0"));
  EXPECT_EQ(evo.FILENAMENUBE, QStringLiteral("/tmp/empresas.xlsx"));

  // The library now leaves evo alone, so the values seen in the second call can only come from the
  // first.
  library.leaveFile.clear();
  library.leavePage = 0;
  exportList(source, evo, desk, library);
  EXPECT_EQ(library.Parameters[5], QStringLiteral("/tmp/empresas.xlsx"));
  EXPECT_EQ(library.Parameters[21], QStringLiteral("2"));
  EXPECT_EQ(library.Evo.PROCEDURE, QStringLiteral("Empresas6"));

  // A window that opens clears its group.
  evo.clear();
  // After clear the entries are back to those of a first export, although the same evo object is
  // used.
  exportList(source, evo, desk, library);
  EXPECT_EQ(library.Parameters[5], QString());
  EXPECT_EQ(library.Parameters[21], QStringLiteral("0"));
}

// The library moves to another folder during the call and the export has to move back. Paths are
// compared in canonical form because a temporary folder may be reached through a symbolic link.
TEST_F(ExportHandOver, CurrentFolderIsRestoredAfterTheComponentChangedIt) {
  QTemporaryDir data, elsewhere;
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(data.path()));
  FakeSource source(exportEmpresas(), {60, 60, 168}, companies(1));
  library.moveTo = elsewhere.path();
  exportList(source, evo, desk, library);
  EXPECT_EQ(QDir::current().canonicalPath(), QDir(data.path()).canonicalPath());
  // Leaves the temporary folder before it is deleted at the end of the test.
  QDir::setCurrent(before);
}

// Each row holds ten fields but only seven are exported. The selection skips 6, so column index 5
// of the table must show field 7, "00000000054321", and not the icon number 2.
TEST_F(ExportHandOver, DeclarationsHandSevenColumnsWithTheContractFlagFifth) {
  // Rows as the declarations list holds them: the sixth field is the
  // contract mark's icon number, which is not exported.
  const double march = double(*makeMonth(3, 2024));
  // Months and flags are doubles here, the form in which numbers travel in an ExportRow.
  std::vector<ExportRow> rows{
      {march, "00000000012345", "210000000017", "Acme", 1.0, 2.0, "00000000054321",
       "219999999911", "00000000012345", "210000000017"},
      {march, "00000000067890", "210000000025", "Beta", 0.0, 1.0, "", "", "00000000067890",
       "210000000025"}};
  FakeSource source(exportDeclaraciones(), {40, 56, 56, 160, 12, 56, 56}, rows);
  exportList(source, evo, desk, library);
  ASSERT_EQ(library.QHL.size(), 7u);
  EXPECT_EQ(library.QHL[4].NOMBRE, QString());
  EXPECT_EQ(library.QHL[4].PICT, QStringLiteral("@n3"));
  EXPECT_EQ(library.Parameters[0], QStringLiteral("1,2,3,4,5,7,8,"));
  EXPECT_EQ(library.Evo.PROCEDURE, QStringLiteral("Declaracion5"));

  // Builds the table from what the library received, which shows that the entries, rows and
  // selection fit together as handed over.
  const ExportTable table(library.QHL, library.Rows, library.Parameters, library.Title);
  EXPECT_EQ(table.text(0, 4), QStringLiteral("1"));
  EXPECT_EQ(table.text(1, 4), QStringLiteral("0"));
  EXPECT_EQ(table.text(0, 5), QStringLiteral("00000000054321"));
  EXPECT_EQ(table.text(0, 0), QStringLiteral("03/2024"));
}

// Holds the function that returns the definition, so the definition is fetched when the test runs
// and not when the cases are registered.
struct ListCase {
  const ExportListDef& (*def)();
  const char* procedure;
  int columns;
};

class ListDefs : public ::testing::TestWithParam<ListCase> {};

// Guards the hand-written definitions against drifting apart: a column added without its selection
// number, or with a picture of the wrong kind, fails here.
TEST_P(ListDefs, SelectionAndPicturesAgreeWithTheColumns) {
  const ExportListDef& d = GetParam().def();
  EXPECT_STREQ(d.procedure, GetParam().procedure);
  ASSERT_EQ(int(d.columns.size()), GetParam().columns);
  // The selection ends in a comma, which would otherwise count as one more, empty entry.
  EXPECT_EQ(QString::fromLatin1(d.selection).split(u',', Qt::SkipEmptyParts).size(),
            GetParam().columns);
  for (const ExportColumnDef& c : d.columns) {
    const auto p = Picture::parse(QString::fromLatin1(c.picture));
    ASSERT_TRUE(p) << c.picture;
    // Dates and months are both stored as day numbers and both need a date picture; a text picture
    // is allowed for text fields only, so the remaining kinds must have a numeric one.
    const bool date = c.kind == FieldKind::Date || c.kind == FieldKind::Month;
    EXPECT_EQ(p->kind() == Picture::Kind::Date, date) << c.header;
    EXPECT_EQ(p->kind() == Picture::Kind::Text, c.kind == FieldKind::Text) << c.header;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListDefs,
    ::testing::Values(ListCase{&exportEmpresas, "Empresas", 3},
                      ListCase{&exportTrabajadores, "Trabajadores", 13},
                      ListCase{&exportDeclaraciones, "Declaracion", 7},
                      ListCase{&exportLineasDeclaracion, "FichaDeclaracion", 14}));

}  // namespace
}  // namespace vt
