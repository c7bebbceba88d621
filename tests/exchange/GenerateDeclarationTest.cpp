/*
 * Checks the text file produced from a stored declaration: which lines it holds and in what order,
 * where each value stands, what the user is told, and when the file is left empty or untouched. A
 * test alters a sample declaration in memory, stores it in a folder of its own and loads its
 * header into the workspace record, which generation and the writer work from. From there it runs
 * either the whole generation, with its question and checks, or the writer alone. The lines are
 * then read back from disk and compared by type, position or length, while the scripted desk keeps
 * the messages and opened paths.
 */
#include <gtest/gtest.h>

#include "exchange/DeclarationWriter.h"
#include "exchange/GenerateDeclaration.h"
#include "tests/support/Sample.h"
#include "data/TextLineFile.h"
#include "tests/support/TestFolder.h"

using namespace vt;
using namespace vt::exchange;
using Outcome = GenerateResult::Outcome;

namespace {

// What one run left behind: the returned outcome and path, plus the file as read back from disk,
// so that a test can hold one against the other.
struct Generated {
  GenerateResult result;
  std::vector<std::string> lines;
  bool crlf = false;
};

// The declaration must already be stored, because only its header is passed and loaded here. The
// Yes is scripted before the call, since generation asks its question before it writes. With
// `open` true the finished file is also handed to the desk.
Generated generate(test::TestFolder& t, Workspace& ws, const Declaracion& d, bool open = true) {
  Generated g;
  EXPECT_TRUE(sample::load(ws, d));
  t.desk.answer(Yes);
  g.result = generateDeclaration(ws, open);
  g.lines = sample::fileLines(g.result.path, &g.crlf);
  return g;
}

// What the writer alone puts down for a stored declaration, without the
// checks of generation.
std::vector<std::string> written(test::TestFolder& t, Workspace& ws, const Declaracion& d) {
  EXPECT_TRUE(sample::load(ws, d));
  TextLineFile file(t.file("written.txt"));
  EXPECT_TRUE(file.create());
  // The writer takes its header from the workspace record, so the load above has to come first.
  // The file is closed before it is read back, so that the lines compared are those on disk.
  const DeclarationWriter::Outcome w = DeclarationWriter(ws).write(file, ws.rec<Label::Declaracion>());
  EXPECT_TRUE(w.ok());
  EXPECT_TRUE(file.close());
  return sample::fileLines(t.file("written.txt"));
}

// Shortens a file to one character per line, so that its order can be compared as a single string:
// opening mark, Tipo1, Tipo2 and closing mark give "I12F". An empty line shows as '?' and so
// cannot pass unnoticed.
std::string types(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l == "<VANTUINI>" ? 'I' : l == "<VANTUFIN>" ? 'F' : l.empty() ? '?' : l[0];
  return s;
}

// Positions count from 1 and both ends are included, as in a file layout: at("ABCDE", 2, 4) is
// "BCD". A line that ends before `to` gives "<short>", so the comparison fails with a readable
// value instead of substr throwing.
std::string at(const std::string& line, int from, int to) {
  return line.size() >= size_t(to) ? line.substr(size_t(from - 1), size_t(to - from + 1)) : "<short>";
}

}  // namespace

// One declaration to build and the line types expected of it, in the notation of types().
struct OrderCase {
  int lines;
  bool contract;
  bool leaving;  // the second line has a leaving cause
  const char* types;
};

// Takes its parameter from OrderCase and not from the engine, so its folder is made with the
// default engine.
class LineOrder : public testing::TestWithParam<OrderCase> {};

// These suites run on both engines.
VT_ON_BOTH_ENGINES(Generation);

// Compares the order twice: first from the writer alone, which also works for a declaration
// without lines, then from the whole generation, whose checks refuse that case.
TEST_P(LineOrder, followsTheDeclaration) {
  const OrderCase c = GetParam();
  test::TestFolder t;
  auto ws = t.workspace();
  sample::Declaration s = sample::simple(c.lines);
  if (c.contract) {
    const Empresa sub = sample::company("555", "777", "Contratante S.R.L.");
    ASSERT_TRUE(sample::store(*ws, Label::Empresa, sub));
    s.head.CONTRATISTA = 1;
    s.head.BPSSUB = sub.BPS;
    s.head.RUTSUB = sub.RUT;
    // The contracting company's BPS goes into the header and into each line alike, so that the
    // lines still belong to this declaration.
    for (DeclaraTra& l : s.lines) l.BPSSUB = sub.BPS;
  }
  // 2 is the smallest cause that brings a Tipo5 line by itself; with 1 the sum tested by
  // hasPeriods would stay too low.
  if (c.leaving) s.lines[1].CODBAJA = 2;
  sample::recount(s);
  ASSERT_TRUE(sample::storeDeclaration(*ws, s));
  EXPECT_EQ(c.types, types(written(t, *ws, s.head)));
  if (c.lines == 0) {
    // The fund refuses a file without Tipo4 lines: generation checks it
    // and leaves the file empty.
    const Generated g = generate(t, *ws, s.head);
    EXPECT_EQ(Outcome::GeneratedWithErrors, g.result.outcome);
    EXPECT_TRUE(g.lines.empty());
    EXPECT_TRUE(t.desk.lines().contains("ERROR / No encuentro Líneas Tipo4"));
    EXPECT_EQ("ATENCION / Archivo Generado con Errores", t.desk.lines().last());
    return;
  }
  const Generated g = generate(t, *ws, s.head);
  EXPECT_EQ(Outcome::Generated, g.result.outcome);
  EXPECT_EQ(c.types, types(g.lines));
  EXPECT_TRUE(g.crlf);
  EXPECT_EQ(t.file("2143256-052014.txt"), g.result.path);
  EXPECT_EQ("ATENCION / Archivo Generado", t.desk.lines().last());
  EXPECT_EQ(QStringList{g.result.path}, t.desk.opened);
  for (const std::string& l : g.lines) {
    // Lengths exclude the line end, so the ten characters of "<VANTUINI>" count as 10. Types 1, 3
    // and 4 share the remaining length, 219.
    const size_t expected = l[0] == '2' ? 101 : l[0] == '5' ? 96 : l[0] == '6' ? 155 : l[0] == '<' ? 10 : 219;
    EXPECT_EQ(expected, l.size()) << l;
  }
}

// Each declaration line gives a Tipo4 and a Tipo6, with a Tipo5 between them only when it has
// periods. Three lines with the second one leaving read 46, 456, 46, hence "I124645646F". A
// contract adds one Tipo3 after the Tipo2, even when there are no lines.
INSTANTIATE_TEST_SUITE_P(Declarations, LineOrder,
                         testing::Values(OrderCase{0, false, false, "I12F"}, OrderCase{0, true, false, "I123F"},
                                         OrderCase{3, false, false, "I12464646F"},
                                         OrderCase{3, true, false, "I123464646F"},
                                         OrderCase{3, false, true, "I124645646F"}));

// Calls generateDeclaration directly, because generate() would script a Yes. The earlier file is
// put there first to show that an unconfirmed run leaves its content alone.
TEST_P(Generation, askFirstAndWritesNothingWithoutYes) {
  test::TestFolder t(GetParam());
  auto ws = t.workspace();
  sample::Declaration s = sample::simple(1);
  ASSERT_TRUE(sample::storeDeclaration(*ws, s));
  sample::writeFile(t.file("2143256-052014.txt"), {"earlier"});
  ASSERT_TRUE(sample::load(*ws, s.head));
  EXPECT_EQ(Outcome::NotConfirmed, generateDeclaration(*ws).outcome);
  ASSERT_EQ(1u, t.desk.messages.size());
  const Message& m = t.desk.messages[0];
  EXPECT_EQ("Generacion de Archivo VANTU", m.caption);
  EXPECT_EQ("Desea Generar el archivo 2143256-052014 ?", m.text);
  EXPECT_EQ(Icon::Question, m.icon);
  EXPECT_EQ(Yes | No, m.buttons);
  EXPECT_EQ(No, m.defaultButton);
  EXPECT_EQ(std::vector<std::string>{"earlier"}, sample::fileLines(t.file("2143256-052014.txt")));
}

// Uses values that show width, padding and rounding at once. The 40-character name fills positions
// 30 to 69 exactly, so a shift by one would show in the address that follows.
TEST_P(Generation, fieldsStandAtTheirPositions) {
  test::TestFolder t(GetParam());
  auto ws = t.workspace();
  sample::Declaration s = sample::simple(1, sample::month(3, 2014));
  s.empresa.NOMBRE = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";  // 40 characters
  s.workers[0].DOCUMENTO = "12345678";
  s.links[0].DOCUMENTO = "12345678";
  DeclaraTra& l = s.lines[0];
  // The document number is changed in the worker, the link and the line together, since generation
  // finds the first two through the line's number.
  l.DOCUMENTO = "12345678";
  l.HABERES = 1234.5;
  l.OTROSHABERES = -12.5;
  // 0.125 is exact in binary, so it is a true tie between 0.12 and 0.13 and really tests the
  // rounding rule.
  l.TOTALTICKETS = 0.125;
  l.HASTABSE = sample::date(15, 3, 2014);
  sample::recount(s);
  // Header totals as stored, not as the lines add up: the writer puts down
  // what is stored (generation's checks would refuse this file).
  s.head.TOTALIMPONIBLE = 1234567.8;
  s.head.TOTALAPORTACION = 1234567.8;
  ASSERT_TRUE(sample::storeDeclaration(*ws, s));
  EXPECT_EQ("2143256-032014.txt", declarationFileName(s.head));
  struct {
    std::vector<std::string> lines;
  } g{written(t, *ws, s.head)};
  ASSERT_EQ("I12456F", types(g.lines));
  const std::string& t1 = g.lines[1];
  EXPECT_EQ("2143256       210000000012  ", at(t1, 2, 29));
  EXPECT_EQ("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd", at(t1, 30, 69));
  EXPECT_EQ("Av. 18 de Julio 1234", at(t1, 70, 89));
  const std::string& t2 = g.lines[2];
  EXPECT_EQ("info@empresa.com.uy", at(t2, 2, 20));
  EXPECT_EQ("4321      ", at(t2, 52, 61));
  EXPECT_EQ("032014", at(t2, 62, 67));
  EXPECT_EQ("   1", at(t2, 68, 71));
  EXPECT_EQ("     1234567.80", at(t2, 72, 86));
  EXPECT_EQ("   1,234,567.80", at(t2, 87, 101));
  const std::string& t4 = g.lines[3];
  EXPECT_EQ("  1DO12345678        ", at(t4, 2, 22));
  EXPECT_EQ("07031975", at(t4, 143, 150));
  // Positions 151 to 165 hold six codes of two characters and one number of three; the two amounts
  // follow in ten positions each, 166 to 175 and 176 to 185, with the minus sign inside the width.
  EXPECT_EQ(" 1 1 1 1 3 1 30   1234.50    -12.50", at(t4, 151, 185));
  EXPECT_EQ("      0.13", at(t4, 210, 219));  // half away from zero
  const std::string& t5 = g.lines[4];
  EXPECT_EQ("  1DO12345678        ", at(t5, 2, 22));
  // HASTABSE is the only date set, so it must appear at 47 to 54, after 24 zeros. Empty dates are
  // written as eight zeros, while the empty cause is a space and a zero.
  EXPECT_EQ(std::string(24, '0') + "15032014" + std::string(32, '0') + " 0" + "00000000", at(t5, 23, 96));
  const std::string& t6 = g.lines[5];
  EXPECT_EQ("Bvar. Artigas 55", at(t6, 23, 38));
  EXPECT_EQ("Canelones      ", at(t6, 103, 117));
  EXPECT_EQ("01022010", at(t6, 148, 155));
}

// A line gets a Tipo5 when the sum of its period fields, kept in 32 bits, is greater than 1. So 1
// gives none and 2 gives one; -5 + 7 = 2 gives one too, but INT32_MAX + 2 wraps to -2147483647 and
// gives none.
TEST_P(Generation, tipo5FollowsTheThirtyTwoBitSum) {
  struct Case {
    int32_t DESDEDISSE;
    int32_t FECHABAJA;
    uint16_t CODBAJA;
    bool expected;
  };
  const Case cases[] = {{0, 0, 0, false},          {0, 0, 1, false},
                        {0, 0, 2, true},           {1, 0, 0, false},
                        {0, 2, 0, true},           {INT32_MAX, 2, 0, false},  // wraps below 1
                        {INT32_MAX, 0, 0, true},   {-5, 0, 7, true}};
  for (const Case& c : cases) {
    DeclaraTra t;
    t.DESDEDISSE = c.DESDEDISSE;
    t.FECHABAJA = c.FECHABAJA;
    t.CODBAJA = c.CODBAJA;
    EXPECT_EQ(c.expected, DeclarationWriter::hasPeriods(t)) << c.DESDEDISSE << " " << c.FECHABAJA << " " << c.CODBAJA;
  }
}

// One incomplete worker spoils the whole file: the two complete ones before it leave no lines
// either. The file still exists, empty, and is still opened.
TEST_P(Generation, thirdOfFiveWorkersWithoutTelephoneEmptiesTheFile) {
  test::TestFolder t(GetParam());
  auto ws = t.workspace();
  sample::Declaration s = sample::simple(5);
  s.workers[2].TELEFONO = "";
  sample::recount(s);
  ASSERT_TRUE(sample::storeDeclaration(*ws, s));
  const Generated g = generate(t, *ws, s.head);
  EXPECT_EQ(Outcome::GeneratedWithErrors, g.result.outcome);
  EXPECT_TRUE(g.lines.empty());
  EXPECT_TRUE(QFile::exists(g.result.path));
  EXPECT_EQ((QStringList{"Generacion de Archivo VANTU / Desea Generar el archivo 2143256-052014 ?",
                         "ATENCION / Faltan datos en el trabajador con documento Nro: 1000003 (falta: teléfono)",
                         "ATENCION / Archivo Generado con Errores"}),
            t.desk.lines());
  EXPECT_EQ(QStringList{g.result.path}, t.desk.opened);
}

TEST_P(Generation, missingDataOfEveryKind) {
  struct Case {
    void (*change)(sample::Declaration&);
    const char* lacks;
  };
  const Case cases[] = {
      {[](sample::Declaration& s) { s.workers[0].APELLIDO1 = ""; }, "falta: primer apellido"},
      {[](sample::Declaration& s) { s.workers[0].NOMBRE1 = ""; }, "falta: primer nombre"},
      {[](sample::Declaration& s) { s.workers[0].FECHANAC = 0; }, "falta: fecha de nacimiento"},
      {[](sample::Declaration& s) { s.workers[0].SEXO = 0; }, "falta: sexo"},
      {[](sample::Declaration& s) { s.workers[0].NACIONALIDAD = 0; }, "falta: nacionalidad"},
      {[](sample::Declaration& s) { s.workers[0].DOMICILIO = ""; }, "falta: domicilio"},
      {[](sample::Declaration& s) { s.workers[0].DEPARTAMENTO = ""; }, "falta: departamento"},
      {[](sample::Declaration& s) { s.links.clear(); }, "no está vinculado a la empresa"},
      {[](sample::Declaration& s) { s.workers.clear(); }, "no existe el trabajador"},
      // The link looked up is the declaring company's, also under contract.
      {[](sample::Declaration& s) { s.links[0].BPS = "555"; }, "no está vinculado a la empresa"},
      {[](sample::Declaration& s) {
         // Missing fields are joined by commas in a single list, and the missing link follows
         // after a semicolon.
         s.workers[0].DOMICILIO = "";
         s.workers[0].TELEFONO = "";
         s.links.clear();
       },
       "falta: domicilio, teléfono; no está vinculado a la empresa"},
  };
  for (const Case& c : cases) {
    test::TestFolder t(GetParam());
    auto ws = t.workspace();
    sample::Declaration s = sample::simple(1);
    c.change(s);
    ASSERT_TRUE(sample::storeDeclaration(*ws, s));
    const Generated g = generate(t, *ws, s.head, false);
    EXPECT_EQ(Outcome::GeneratedWithErrors, g.result.outcome);
    EXPECT_TRUE(g.lines.empty());
    EXPECT_TRUE(t.desk.opened.isEmpty());
    // Looks for the text among all the messages, so the case does not depend on what else is told.
    EXPECT_TRUE(t.desk.texts().contains(
        QStringLiteral("Faltan datos en el trabajador con documento Nro: 1000001 (%1)").arg(QString::fromUtf8(c.lacks))))
        << t.desk.lines().join('\n').toStdString();
  }
}

// Every worker that lacks data is named in one message, each once however
// many lines it has, with what it lacks; at most twenty, then how many more.
TEST_P(Generation, everyWorkerMissingDataInOneMessage) {
  test::TestFolder t(GetParam());
  auto ws = t.workspace();
  sample::Declaration s = sample::simple(6);
  s.workers[1].TELEFONO = "";
  s.workers[3].DOMICILIO = "";
  s.workers[3].SEXO = 0;
  s.links.erase(s.links.begin() + 5);
  s.lines.push_back(s.lines[1]);  // a second concept of the second worker
  s.lines.back().CONCEPTO = 2;
  sample::recount(s);
  ASSERT_TRUE(sample::storeDeclaration(*ws, s));
  const Generated g = generate(t, *ws, s.head, false);
  EXPECT_EQ(Outcome::GeneratedWithErrors, g.result.outcome);
  EXPECT_TRUE(g.lines.empty());
  // Seven lines but three workers: the second worker's two lines count once.
  EXPECT_EQ(3u, g.result.missing.size());
  EXPECT_EQ(QStringLiteral("faltan datos de 3 trabajadores"), g.result.reason);
  EXPECT_EQ((QStringList{"Generacion de Archivo VANTU / Desea Generar el archivo 2143256-052014 ?",
                         "ATENCION / Faltan datos en el trabajador con documento Nro: 1000002 (falta: teléfono)|"
                         "Faltan datos en el trabajador con documento Nro: 1000004 (falta: sexo, domicilio)|"
                         "Faltan datos en el trabajador con documento Nro: 1000006 (no está vinculado a la empresa)",
                         "ATENCION / Archivo Generado con Errores"}),
            t.desk.lines());

  // With 23 workers, twenty are named and the rest are counted, which makes 21 parts between the
  // '|' marks: index 19 is worker 20 and index 20 says that 3 remain.
  std::vector<MissingWorker> many(23);
  for (size_t i = 0; i < many.size(); ++i) {
    many[i].DOCUMENTO = std::to_string(i + 1).c_str();
    many[i].gaps.linked = false;
  }
  const QStringList lines = missingWorkersMessage(many).split(u'|');
  ASSERT_EQ(21, lines.size());
  EXPECT_EQ(QStringLiteral("Faltan datos en el trabajador con documento Nro: 20 (no está vinculado a la empresa)"), lines[19]);
  EXPECT_EQ(QStringLiteral("y 3 más"), lines[20]);
}

TEST_P(Generation, valuesThatDoNotFitAreRefusedLikeMissingData) {
  struct Case {
    void (*change)(sample::Declaration&);
    const char* message;
  };
  // Each number needs one character more than its field has: 1000 in three positions, 100 in two,
  // 10000000.00 in ten, 10000 in four. The address fits in length, but its line break would split
  // the line in two.
  const Case cases[] = {
      {[](sample::Declaration& s) { s.lines[0].JORNALES = 1000; },
       "El valor de DTRA:JORNALES no cabe en el archivo, en el trabajador con documento Nro: 1000001"},
      {[](sample::Declaration& s) { s.lines[0].CONCEPTO = 100; },
       "El valor de DTRA:CONCEPTO no cabe en el archivo, en el trabajador con documento Nro: 1000001"},
      {[](sample::Declaration& s) { s.lines[0].HABERES = 10000000; },
       "El valor de DTRA:HABERES no cabe en el archivo, en el trabajador con documento Nro: 1000001"},
      {[](sample::Declaration& s) { s.workers[0].DOMICILIO = "Calle\r\n2"; },
       "El valor de TRA:DOMICILIO no cabe en el archivo, en el trabajador con documento Nro: 1000001"},
      {[](sample::Declaration& s) { s.head.CANT = 10000; },
       "El valor de DEC:CANT no cabe en el archivo, en la declaración 2143256-052014"},
  };
  for (const Case& c : cases) {
    test::TestFolder t(GetParam());
    auto ws = t.workspace();
    sample::Declaration s = sample::simple(1);
    // Comes before the change, because recounting afterwards would make the header follow the
    // lines again and undo the CANT case.
    sample::recount(s);
    c.change(s);
    ASSERT_TRUE(sample::storeDeclaration(*ws, s));
    const Generated g = generate(t, *ws, s.head, false);
    EXPECT_EQ(Outcome::GeneratedWithErrors, g.result.outcome);
    EXPECT_TRUE(g.lines.empty());
    // The question, the value that does not fit and the closing message, with nothing else in
    // between.
    ASSERT_EQ(3, t.desk.lines().size());
    EXPECT_EQ(QString("ATENCION / ") + c.message, t.desk.lines()[1]);
  }
}

TEST_P(Generation, openFailuresAreToldWithTheDesktopText) {
  struct Case {
    int code;
    const char* text;
  };
  for (const Case c : {Case{2, "File not found"}, Case{31, "No program associated with this file"}, Case{33, ""}}) {
    test::TestFolder t(GetParam());
    auto ws = t.workspace();
    sample::Declaration s = sample::simple(1);
    sample::recount(s);
    ASSERT_TRUE(sample::storeDeclaration(*ws, s));
    t.desk.openResult = c.code;
    const Generated g = generate(t, *ws, s.head);
    const QString last = t.desk.messages.back().text;
    // A failure with a text is told last, after the file is already generated, with the path after
    // the '|' and no caption. Otherwise "Archivo Generado" stays the last message.
    if (*c.text) {
      EXPECT_EQ(QString(c.text) + "|" + g.result.path, last);
      EXPECT_TRUE(t.desk.messages.back().caption.isEmpty());
    } else {
      EXPECT_EQ("Archivo Generado", last);
    }
  }
}

// The BPS becomes part of the file name, so separators, "..", a tab or a colon in it must stop
// generation before a path is used.
TEST_P(Generation, aBpsThatLeavesTheFolderIsRefused) {
  for (const char* bps : {"../x", "a/b", "a\\b", "..", "a\tb", "a:b"}) {
    test::TestFolder t(GetParam());
    auto ws = t.workspace();
    sample::Declaration s = sample::simple(1);
    s.empresa.BPS = bps;
    s.head.BPS = bps;
    s.lines[0].BPS = bps;
    ASSERT_TRUE(sample::storeDeclaration(*ws, s));
    ASSERT_TRUE(sample::load(*ws, s.head));
    EXPECT_EQ(Outcome::Refused, generateDeclaration(*ws).outcome) << bps;
    // A single message means the refusal came before the question, which is why no answer is
    // scripted here.
    ASSERT_EQ(1u, t.desk.messages.size());
    EXPECT_TRUE(t.desk.messages[0].text.startsWith("El BPS de la empresa no sirve como nombre de archivo"));
    EXPECT_TRUE(QDir(t.path()).entryList({"*.txt"}, QDir::Files).isEmpty());
  }
}

TEST_P(Generation, aSecondRunReplacesTheFirstFile) {
  test::TestFolder t(GetParam());
  auto ws = t.workspace();
  sample::Declaration s = sample::simple(2);
  sample::recount(s);
  ASSERT_TRUE(sample::storeDeclaration(*ws, s));
  // The earlier file, at least 10000 bytes, is far longer than the new one of eight lines, about
  // 1100 bytes. If its tail survived, types() would show extra characters after the F.
  sample::writeFile(t.file("2143256-052014.txt"), std::vector<std::string>(50, std::string(200, 'x')));
  const Generated g = generate(t, *ws, s.head);
  EXPECT_EQ("I124646F", types(g.lines));
}
