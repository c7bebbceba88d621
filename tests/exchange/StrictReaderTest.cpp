// The reader refuses what it cannot read as the layout says, adds the
// amounts exactly as written, and stores only what it checked.
#include <gtest/gtest.h>

#include <QProcess>

#include "exchange/DeclarationCodec.h"
#include "core/Picture.h"
#include "exchange/GenerateDeclaration.h"
#include "exchange/Importer.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"
#include "tests/exchange/ThreeWorkerFile.h"
#include "exchange/Verifier.h"

using namespace vt;
using namespace vt::exchange;

namespace {

using sample::put;
using sample::threeWorkerFile;

// Counts the records of one label. EXPECT is used because gtest's ASSERT macros cannot stand in a
// function that returns a value, and n starts at -1 so that a failed count is never mistaken for
// an empty table.
int64_t countOf(Workspace& ws, Label l) {
  int64_t n = -1;
  EXPECT_TRUE(ws.count(l, n));
  return n;
}

// Stops at the first of the five labels that holds a record. A count that failed comes back as -1
// and so also answers false.
bool nothingStored(Workspace& ws) {
  for (Label l : {Label::Empresa, Label::Trabajadores, Label::Declaracion, Label::DeclaraTra, Label::TrabEmpre})
    if (countOf(ws, l) != 0) return false;
  return true;
}

}  // namespace

// One way to spoil the sample file and the message it must bring. The name becomes part of the
// test's name, so it has to be unique and made of letters, digits or underscores.
struct RefusedCase {
  const char* name;
  // A plain function pointer, so the lambdas given here cannot capture anything; what they need
  // must come from the lines themselves.
  void (*change)(std::vector<std::string>&);
  const char* message;  // the reader's message, "ERROR / ..."
};

class Refused : public testing::TestWithParam<RefusedCase> {};

// Runs each spoiled file through both ways in, the check alone and the import, and expects the
// same first message from each. Later messages are left open, since one spoiled line may also
// upset the checks of count and totals.
TEST_P(Refused, isToldWithItsLineAndFieldAndNothingIsStored) {
  std::vector<std::string> lines = threeWorkerFile();
  // The cases pick lines by index, so a sample of another length would spoil the wrong line; the
  // test stops here instead.
  ASSERT_EQ(10u, lines.size());
  GetParam().change(lines);
  test::TestFolder t;
  sample::writeFile(t.file("in.txt"), lines);
  const Verification v = verifyFile(t.desk, t.file("in.txt"));
  EXPECT_GE(v.errors, 1);
  // Must stop the test when nothing was told, because first() on an empty list is undefined.
  ASSERT_FALSE(t.desk.lines().isEmpty());
  EXPECT_EQ(QString::fromUtf8(GetParam().message), t.desk.lines().first());

  // The import gets a folder of its own, so its desk holds no message from the check above and its
  // store starts empty.
  test::TestFolder into;
  auto ws = into.workspace();
  EXPECT_EQ(ImportResult::Outcome::ChecksFailed, importFile(*ws, t.file("in.txt")).outcome);
  EXPECT_EQ(QString::fromUtf8(GetParam().message), into.desk.lines().first());
  EXPECT_TRUE(nothingStored(*ws));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Refused,
    testing::Values(
        RefusedCase{"lettersInANumber", [](auto& l) { put(l[3], 163, " 3a"); },
                    "ERROR / Línea 4: el campo DTRA:JORNALES no es un número: \" 3a\""},
        RefusedCase{"innerBlankInANumber", [](auto& l) { put(l[3], 163, "3 0"); },
                    "ERROR / Línea 4: el campo DTRA:JORNALES no es un número: \"3 0\""},
        RefusedCase{"minusInAnUnsignedCode", [](auto& l) { put(l[3], 157, "-1"); },
                    "ERROR / Línea 4: el campo DTRA:CONCEPTO no es un número: \"-1\""},
        RefusedCase{"lettersInAnAmount", [](auto& l) { put(l[3], 166, "    abc.de"); },
                    "ERROR / Línea 4: el campo DTRA:HABERES no es un importe con dos decimales: \"    abc.de\""},
        RefusedCase{"oneDecimal", [](auto& l) { put(l[3], 176, "    1000.5"); },
                    "ERROR / Línea 4: el campo DTRA:OTROSHABERES no es un importe con dos decimales: \"    1000.5\""},
        RefusedCase{"noPoint", [](auto& l) { put(l[5], 210, "       100"); },
                    "ERROR / Línea 6: el campo DTRA:TOTALTICKETS no es un importe con dos decimales: \"       100\""},
        RefusedCase{"minusInside", [](auto& l) { put(l[3], 166, "   10-0.00"); },
                    "ERROR / Línea 4: el campo DTRA:HABERES no es un importe con dos decimales: \"   10-0.00\""},
        RefusedCase{"separatorsInTheTaxableTotal", [](auto& l) { put(l[2], 72, "       3,031.50"); },
                    "ERROR / Línea 3: el campo DEC:TOTALIMPONIBLE no es un importe con dos decimales: \"       3,031.50\""},
        RefusedCase{"separatorsOutOfPlace", [](auto& l) { put(l[2], 87, "        1,53.00"); },
                    "ERROR / Línea 3: el campo DEC:TOTALAPORTACION no es un importe con dos decimales: \"        1,53.00\""},
        RefusedCase{"impossibleBirthDate", [](auto& l) { put(l[3], 143, "31021975"); },
                    "ERROR / Línea 4: el campo TRA:FECHANAC no es una fecha válida: \"31021975\""},
        RefusedCase{"hiringDateWithLetters", [](auto& l) { put(l[4], 148, "01O22010"); },
                    "ERROR / Línea 5: el campo TEM:INGRESO no es una fecha válida: \"01O22010\""},
        RefusedCase{"monthThirteen", [](auto& l) { put(l[2], 62, "13"); },
                    "ERROR / Línea 3: el campo DEC:MES no es un mes válido: \"132014\""},
        RefusedCase{"monthZero", [](auto& l) { put(l[2], 62, "00"); },
                    "ERROR / Línea 3: el campo DEC:MES no es un mes válido: \"002014\""},
        RefusedCase{"yearZero", [](auto& l) { put(l[2], 64, "0000"); },
                    "ERROR / Línea 3: el campo DEC:MES no es un mes válido: \"050000\""},
        RefusedCase{"nulInsideTheBps", [](auto& l) { l[1][5] = '\0'; },
                    "ERROR / Línea 2: el campo EMP:BPS tiene caracteres de control"},
        RefusedCase{"tabInAName", [](auto& l) { l[3][30] = '\t'; },
                    "ERROR / Línea 4: el campo TRA:APELLIDO1 tiene caracteres de control"},
        RefusedCase{"blankBps", [](auto& l) { put(l[1], 2, std::string(14, ' ')); },
                    "ERROR / Línea 2: el campo EMP:BPS está en blanco"},
        RefusedCase{"blankDocument", [](auto& l) { put(l[5], 7, std::string(16, ' ')); },
                    "ERROR / Línea 6: el campo DTRA:DOCUMENTO está en blanco"},
        RefusedCase{"blankDocumentOfAnAddress", [](auto& l) { put(l[8], 7, std::string(16, ' ')); },
                    "ERROR / Línea 9: el campo DTRA:DOCUMENTO está en blanco"},
        RefusedCase{"tipo4BeforeTipo1", [](auto& l) { std::swap(l[1], l[3]); std::swap(l[2], l[3]); },
                    "ERROR / Línea 2: la línea Tipo4 está antes de las líneas Tipo1 y Tipo2"},
        RefusedCase{"tipo6BeforeTipo2", [](auto& l) { l.insert(l.begin() + 2, l[4]); l.erase(l.begin() + 5); },
                    "ERROR / Línea 3: la línea Tipo6 está antes de las líneas Tipo1 y Tipo2"},
        RefusedCase{"tipo3AfterTheFirstTipo4",
                    [](auto& l) {
                      // A copy of the Tipo1 line keeps the length of a real line; only its type
                      // and its code are then changed. It is taken by value because the insert
                      // below moves the elements.
                      std::string tipo3 = l[1];
                      tipo3[0] = '3';
                      put(tipo3, 2, "555           ");
                      l.insert(l.begin() + 5, tipo3);
                    },
                    "ERROR / Línea 6: la línea Tipo3 está después de la primera línea Tipo4"},
        RefusedCase{"utf8",
                    [](auto& l) {
                      for (std::string& s : l) s = fromCp1252(s).toUtf8().toStdString();
                    },
                    "ERROR / El archivo no está en Windows-1252|Se ve en la línea 2"}),
    [](const testing::TestParamInfo<RefusedCase>& i) { return std::string(i.param.name); });

// A block the file lacks is told by its check alone, not again by every
// later line; of the lines out of the block's order only the first is named.
TEST(StrictReader, aMissingBlockIsToldOnceAndOnlyTheFirstLineOutOfOrder) {
  using Change = void (*)(std::vector<std::string>&);
  const struct {
    const char* name;
    Change change;
    QStringList messages;
  } cases[] = {
      {"no Tipo1", [](auto& l) { l.erase(l.begin() + 1); }, {"ERROR / No encuentro la Línea Tipo1"}},
      {"no Tipo1 nor Tipo2", [](auto& l) { l.erase(l.begin() + 1, l.begin() + 3); },
       {"ERROR / No encuentro la Línea Tipo1", "ERROR / No encuentro la Línea Tipo2",
        "ATENCION / La cantidad de trabajadores declarados difiere del Total",
        "AVISO / En el Total:0 - Cantidad de Trabajadores:3",
        "ATENCION / Los Importes Imponibles declarados difieren del Total",
        "AVISO / En el Total:0 - Suma de Trabajadores:3031.5",
        "ATENCION / Los Importes de Aportes declarados difieren del Total",
        "AVISO / En el Total:0 - Suma de Trabajadores:153"}},
      {"Tipo1 after every worker", [](auto& l) { std::rotate(l.begin() + 1, l.begin() + 2, l.begin() + 9); },
       {"ERROR / Línea 3: la línea Tipo4 está antes de las líneas Tipo1 y Tipo2"}},
      {"two Tipo3 lines after Tipo4 lines",
       [](auto& l) {
         // Copied before the inserts, which move the elements and would leave a reference
         // dangling.
         std::string t = l[1];
         t[0] = '3';
         put(t, 2, "555           ");
         l.insert(l.begin() + 4, t);
         l.insert(l.begin() + 7, t);
       },
       {"ERROR / Línea 5: la línea Tipo3 está después de la primera línea Tipo4", "ERROR / Existe más de una Línea Tipo3"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = threeWorkerFile();
    c.change(lines);
    test::TestFolder t;
    sample::writeFile(t.file("in.txt"), lines);
    verifyFile(t.desk, t.file("in.txt"));
    // Joined into one text, so that order and number of messages count and a failure prints both
    // lists in full.
    EXPECT_EQ(c.messages.join('\n').toStdString(), t.desk.lines().join('\n').toStdString()) << c.name;
  }
}

// What the writer itself puts down is read: the unset date, a negative
// amount or count of days, grouped contribution totals, a period without
// its month, a file in Windows-1252 with accented letters.
TEST(StrictReader, acceptsEveryFormTheWriterUses) {
  using Change = void (*)(std::vector<std::string>&);
  // The changes leave the checks of totals quiet: columns 163 and 176 are not among those added
  // up, which start at 186 and 196, and the contribution is only written again as 153.00, the sum
  // of the lines. In the name, \xF1 and \x80 are single Windows-1252 bytes, ñ and the euro sign,
  // which would not be valid UTF-8.
  const std::pair<const char*, Change> cases[] = {
      {"unset birth date", [](auto& l) { put(l[3], 143, "00000000"); }},
      {"negative days", [](auto& l) { put(l[3], 163, " -8"); }},
      {"negative amount", [](auto& l) { put(l[3], 176, "    -12.50"); }},
      {"blank amount", [](auto& l) { put(l[3], 176, "          "); }},
      {"grouped and ungrouped contribution", [](auto& l) { put(l[2], 87, "         153.00"); }},
      {"accented letters", [](auto& l) { put(l[3], 23, "Mu\xF1oz \x80"); }},
  };
  for (const auto& [name, change] : cases) {
    std::vector<std::string> lines = threeWorkerFile();
    change(lines);
    test::TestFolder t;
    sample::writeFile(t.file("in.txt"), lines);
    // The messages are printed with the case's name, since the number of errors alone would not
    // tell which field was refused.
    EXPECT_EQ(0, verifyFile(t.desk, t.file("in.txt")).errors) << name << "\n"
                                                              << t.desk.lines().join("\n").toStdString();
  }
}

TEST(StrictReader, amountsReadAsWrittenInWholeCents) {
  // An empty optional means the text was refused, which keeps it apart from a blank field, read as
  // 0 cents. Separators must stand at every group of three or nowhere: "1,234,567.80" and
  // "1234567.80" both give 123456780, while "1234,567.00" is refused. Two decimals and a digit
  // before the point are required.
  const std::pair<const char*, std::optional<int64_t>> cases[] = {
      {"   1234.50", 123450},        {"    -12.50", -1250},       {"          ", 0},
      {"   1,234,567.80", 123456780}, {"1234567.80", 123456780}, {"      0.10", 10},
      {"   12.5", std::nullopt},     {"  1.234", std::nullopt},  {" 1 2.00", std::nullopt},
      {"--1.00", std::nullopt},      {"+1.00", std::nullopt},    {".50", std::nullopt},
      {"1,23.00", std::nullopt},     {",123.00", std::nullopt},  {"1234,567.00", std::nullopt},
  };
  for (const auto& [text, cents] : cases) EXPECT_EQ(cents, amountCents(text, true)) << text;
  // With the flag false even well-placed separators are refused, which is how a field written
  // without grouping is read.
  EXPECT_EQ(std::nullopt, amountCents("1,234.00", false));
}

// Sums that double precision gets wrong pass when added as written.
TEST(StrictReader, checksEightAndNineAddExactly) {
  struct Case {
    std::vector<double> amounts;
    double stated;
  };
  // Ten times 0.10 added in doubles gives 0.9999999999999999, whose whole part is 0 and not the 1
  // stated, so a check on whole parts would fail. In cents it is ten times 10, exactly 100.
  const Case cases[] = {
      {{43339.02, 35678.50, 41678.46, 27651.02}, 148347.00},
      {std::vector<double>(10, 0.10), 1.00},
      {std::vector<double>(7, 0.07), 0.49},
  };
  for (const Case& c : cases) {
    test::TestFolder t;
    auto ws = t.workspace();
    sample::Declaration s = sample::simple(int(c.amounts.size()));
    for (size_t i = 0; i < c.amounts.size(); ++i) {
      // The same amount goes into the taxable and the contribution field, so one case puts both
      // sums to the test.
      s.lines[i].HABERES = c.amounts[i];
      s.lines[i].TOTALIMPONIBLE = c.amounts[i];
      s.lines[i].APORTACION = c.amounts[i];
    }
    // The header is filled from the case and not by sample::recount, so that the lines are checked
    // against the stated literal and not against another sum.
    s.head.CANT = uint16_t(c.amounts.size());
    s.head.TOTALIMPONIBLE = c.stated;
    s.head.TOTALAPORTACION = c.stated;
    ASSERT_TRUE(sample::storeDeclaration(*ws, s));
    // generateDeclaration is given no key, only the workspace, so the declaration has to be loaded
    // there first.
    ASSERT_TRUE(sample::load(*ws, s.head));
    // Queued beforehand, because generation asks for confirmation before it writes.
    t.desk.answer(Yes);
    const GenerateResult g = generateDeclaration(*ws, false);
    EXPECT_EQ(GenerateResult::Outcome::Generated, g.outcome) << t.desk.lines().join("\n").toStdString();
    // Checked from another folder, so that other.desk holds the verifier's messages only and not
    // those of the generation.
    test::TestFolder other;
    const Verification v = verifyFile(other.desk, g.path);
    EXPECT_EQ(0, v.errors) << other.desk.lines().join("\n").toStdString();
    // Rounded and not cut off, since a product in doubles can fall just short of the whole cent:
    // 0.29 * 100 gives 28.999999999999996.
    EXPECT_EQ(int64_t(std::llround(c.stated * 100)), v.sumTaxableCents);
    EXPECT_EQ(v.statedContributionCents, v.sumContributionCents);
  }
}

TEST(StrictReader, messagesShowTheExactSums) {
  std::vector<std::string> lines = threeWorkerFile();  // lines sum 3031.50 and 153
  put(lines[2], 72, "        3032.00");
  // One cent is enough here, because contributions are compared to the cent; the taxable total
  // above needs another whole part, 3032 against 3031, to be told.
  put(lines[2], 87, "         153.01");
  // The new taxable amounts add up to 1000.10 + 1010.20 + 1021.19 = 3031.49. The message must show
  // just that, without binary residue and without padding zeros, as in 3032 and 153.
  put(lines[3], 186, "   1000.10");
  put(lines[5], 186, "   1010.20");
  put(lines[7], 186, "   1021.19");
  test::TestFolder t;
  sample::writeFile(t.file("in.txt"), lines);
  verifyFile(t.desk, t.file("in.txt"));
  EXPECT_EQ((QStringList{"ATENCION / Los Importes Imponibles declarados difieren del Total",
                         "AVISO / En el Total:3032 - Suma de Trabajadores:3031.49",
                         "ATENCION / Los Importes de Aportes declarados difieren del Total",
                         "AVISO / En el Total:153.01 - Suma de Trabajadores:153"}),
            t.desk.lines());
}

// A header whose count or totals disagree with its lines (written by
// another client) is found by generation's own checks: the name is left
// empty and the user is told how to mend the declaration.
TEST(SelfCheck, aHeaderThatDisagreesWithItsLinesIsNotHandedOver) {
  struct Case {
    const char* name;
    int lines;
    void (*change)(Declaracion&);
    const char* first;  // the first check message
  };
  // Each change upsets one figure only. The contribution is moved by a single cent, but the
  // taxable total goes to 2000, since a difference within the same whole part would not be told.
  const Case cases[] = {
      {"count", 3, [](Declaracion& d) { d.CANT = 4; }, "ATENCION / La cantidad de trabajadores declarados difiere del Total"},
      {"taxable", 3, [](Declaracion& d) { d.TOTALIMPONIBLE = 2000; },
       "ATENCION / Los Importes Imponibles declarados difieren del Total"},
      {"contribution", 3, [](Declaracion& d) { d.TOTALAPORTACION += 0.01; },
       "ATENCION / Los Importes de Aportes declarados difieren del Total"},
      // Lines read in several batches, written while the next is read.
      {"contribution of many lines", 3000, [](Declaracion& d) { d.TOTALAPORTACION -= 0.01; },
       "ATENCION / Los Importes de Aportes declarados difieren del Total"},
  };
  for (const Case& c : cases) {
    test::TestFolder t;
    {
      // The workspace lives only in this block, so it is closed before the tool's process opens
      // the same folder.
      auto ws = t.workspace();
      sample::Declaration s = sample::simple(c.lines);
      // Recounted before the change, so that the header agrees with its lines in everything except
      // the figure the case alters.
      sample::recount(s);
      c.change(s.head);
      ASSERT_TRUE(sample::storeDeclaration(*ws, s));
    }
    // An earlier file already stands under the name to be written, so the size of 0 below shows
    // that its text did not survive either.
    sample::writeFile(t.file("2143256-052014.txt"), {"an earlier file"});
    QProcess p;
    p.start(QStringLiteral(VANTU_TOOL), {"--dir", t.path(), "generate", "2143256", "05/2014"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(1, p.exitCode()) << c.name;
    const QStringList out = QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // The five lines are the question, the failed check with its AVISO, the advice on mending, and
    // the closing message. The indexes below rely on this order, so another number ends the test.
    ASSERT_EQ(5, out.size()) << out.join("\n").toStdString();
    // The tool prints a tab between caption and text where the desk's lines have " / ".
    EXPECT_EQ(QString(c.first).replace(" / ", "\t"), out[1]) << c.name;
    EXPECT_TRUE(out[3].startsWith("ATENCION\tEl archivo no pasa los controles del fondo y se deja vacío.|"));
    EXPECT_TRUE(out[3].contains("abra la declaración con \"Cambia\" y acéptela, así se recalculan"));
    EXPECT_EQ("ATENCION\tArchivo Generado con Errores", out[4]);
    EXPECT_EQ(0, QFileInfo(t.file("2143256-052014.txt")).size()) << c.name;
  }
}

namespace {

// Changes the file once its first pass has been read to the end.
class ChangeAfterChecks : public Progress {
 public:
  ChangeAfterChecks(QString path, std::vector<std::string> lines) : m_path(std::move(path)), m_lines(std::move(lines)) {}
  // The swap hangs on this exact progress text. If the importer worded it differently, the file
  // would never change and the test would fail on its outcome.
  void setText(const QString& line1, const QString&) override {
    if (!m_done && line1 == "Verificando el archivo") {
      // Set before writing, so that a repeated call with the same text does not write the file
      // again.
      m_done = true;
      sample::writeFile(m_path, m_lines);
    }
  }
  void setPercent(int) override {}
  bool poll() override { return false; }

 private:
  QString m_path;
  std::vector<std::string> m_lines;
  bool m_done = false;
};

}  // namespace

TEST(StrictReader, aFileChangedBetweenThePassesStoresNothing) {
  const std::vector<std::string> lines = threeWorkerFile();
  std::vector<std::string> changed = lines;
  std::string big = lines[3];
  put(big, 186, "9999999.99");
  // The extra Tipo4 goes in with a Tipo6 behind the first worker's pair, so the order of the lines
  // stays right and only the content differs from what was checked. The first worker comes
  // unchanged before it, so an empty store also proves that good lines ahead of the change are not
  // kept.
  changed.insert(changed.begin() + 5, {big, lines[4]});
  test::TestFolder t;
  sample::writeFile(t.file("in.txt"), lines);
  ChangeAfterChecks progress(t.file("in.txt"), changed);
  auto ws = t.workspace();
  const ImportResult r = importFile(*ws, t.file("in.txt"), &progress);
  EXPECT_EQ(ImportResult::Outcome::FileChanged, r.outcome);
  EXPECT_EQ("ERROR / El archivo cambió mientras se importaba|No se importa el archivo; impórtelo otra vez",
            t.desk.lines().last());
  EXPECT_TRUE(nothingStored(*ws));
  // Unchanged, the same file imports.
  sample::writeFile(t.file("in.txt"), lines);
  // Imported into the same workspace, which also shows that the refused attempt left nothing
  // behind to get in the way.
  EXPECT_TRUE(importFile(*ws, t.file("in.txt")).ok());
}

// The writer's numbers are the texts of their pictures, value for value.
TEST(Codec, numbersAreWrittenAsTheirPictures) {
  // The values sit at the edges of rounding and width. For ten columns, 9999999.99 and -999999.99
  // just fit, while 10000000 needs eleven characters with its decimals.
  const double amounts[] = {0,       0.004,     -0.004,    0.005,      0.125,      1.005,     -12.5,
                            1234.5,  123456.785, 9999999.99, 9999999.995, 10000000,  -999999.99, 1234567.8,
                            2.675,   -1e14,      99999999999.99, 0.0005,    0.0049,     9.995,     -99.995,
                            999.999, -0.005,     1e-300,     5e-3,      0.994999,   0.995,     1e12 + 0.5};
  for (double a : amounts) {
    LineSources src;
    DeclaraTra t;
    t.HABERES = a;
    // src keeps bare pointers into t and d, so both records must outlive the calls to encodeLine.
    src.line = reinterpret_cast<const char*>(&t);
    Declaracion d;
    d.TOTALIMPONIBLE = a;
    d.TOTALAPORTACION = a;
    d.MES = sample::month(5, 2014);
    src.declaration = reinterpret_cast<const char*>(&d);
    std::string tipo4, tipo2;
    bool fits = true;
    const QString h = Picture::of("@n_10.2").format(a, &fits);
    // encodeLine has to refuse exactly the values whose picture does not fit; Picture serves as
    // the reference, so no expected text is written out here.
    EXPECT_EQ(fits, encodeLine(kTipo4, src, tipo4)) << a;
    if (fits) {
      // substr counts from 0, so 165 is column 166 of the line, where HABERES starts.
      EXPECT_EQ(h.toStdString(), tipo4.substr(165, 10)) << a;
    }
    bool fits15 = true, fitsGrouped = true;
    const QString i15 = Picture::of("@n_15.2").format(a, &fits15);
    const QString g15 = Picture::of("@n15.2").format(a, &fitsGrouped);
    // Tipo2 holds the amount twice, plain and grouped, and one that does not fit spoils the whole
    // line. 99999999999.99 takes 14 characters plain but 17 with separators, against a width of
    // 15.
    EXPECT_EQ(fits15 && fitsGrouped, encodeLine(kTipo2, src, tipo2)) << a;
    if (fits15 && fitsGrouped) {
      EXPECT_EQ(i15.toStdString(), tipo2.substr(71, 15)) << a;
      EXPECT_EQ(g15.toStdString(), tipo2.substr(86, 15)) << a;
    }
  }
  // The sign takes one of the three columns: 999 and -99 fit, 1000 and -100 do not.
  for (int32_t days : {0, 7, -8, 99, 999, -99, 1000, -100}) {
    LineSources src;
    DeclaraTra t;
    t.JORNALES = days;
    src.line = reinterpret_cast<const char*>(&t);
    std::string tipo4;
    bool fits = true;
    const QString j = Picture::of("@n_3").format(days, &fits);
    EXPECT_EQ(fits, encodeLine(kTipo4, src, tipo4)) << days;
    if (fits) {
      EXPECT_EQ(j.toStdString(), tipo4.substr(162, 3)) << days;
    }
  }
}
