/*
 * Feeds small CSV tables to addLines and checks four things after each call: the outcome it
 * returns, the problems or message told, the lines stored and the header's totals. Each test
 * builds a Folder, which stores one company, two workers and two empty declarations, then adds
 * rows to one of them through Folder::add and reads the data back with Folder::lines and
 * Folder::header. A refused file must leave both the lines and the header as they were, so the
 * failure tests look at both. The later tests add a second workspace, a waiting thread or a store
 * whose reads fail.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "exchange/AddLines.h"
#include "data/DeclarationLines.h"
#include "data/WriterTurn.h"
#include "tests/support/FailingStore.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TurnDesk.h"

using namespace vt;
using namespace vt::exchange;

// GoogleTest looks for PrintTo by argument-dependent lookup, so this stands in the global
// namespace beside QString rather than in the unnamed one below. With it a failed comparison shows
// readable text.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The rows of most cases follow this order of 15 columns. The first 11 must be present in a file;
// the last four may be left out or blank, which is why many rows end in ",,,,".
const char* kHeader = "PAIS,TIPO,DOCUMENTO,DECLARA,CONCEPTO,TIPOREMUNERACION,TIPOAPORTA,JORNALES,HABERES,"
                      "OTROSHABERES,TIPOAPORTACION,TOTALTICKETS,CODCAT,FECHABAJA,CODBAJA";

// A table from lines split at the separator (no quoting needed here).
CsvTable table(const QStringList& lines, QChar sep = u',') {
  CsvTable t;
  t.separator = sep;
  t.header = lines.value(0).split(sep);
  for (int i = 1; i < lines.size(); ++i) t.rows.push_back({i + 1, lines[i].split(sep)});
  return t;
}

// Company 2143256 with two workers, category 3, cause 2 and two empty
// declarations: December 2013 and March 2014.
struct Folder {
  // Declared before ws because the workspace is made from it; members are destroyed in reverse
  // order, so the workspace goes first.
  test::TestFolder t;
  std::unique_ptr<Workspace> ws = t.workspace();
  sample::Declaration s = sample::simple(2, sample::month(3, 2014));
  Declaracion dec2013;
  // The checks here are EXPECT_ because GoogleTest's ASSERT_ macros cannot be used in a
  // constructor. A failed store therefore marks the test as failed but lets it run on.
  explicit Folder(test::Engine engine = test::Engine::Embedded) : t(engine) {
    // The sample's lines are dropped and the header recounted before it is stored, so that it
    // starts at CANT 0, the value the refusal tests expect to find unchanged.
    s.lines.clear();
    sample::recount(s);
    EXPECT_TRUE(sample::storeDeclaration(*ws, s));
    // Taken after the recount, so the December header is empty too and differs from March only in
    // MES.
    dec2013 = s.head;
    dec2013.MES = sample::month(12, 2013);
    EXPECT_TRUE(sample::store(*ws, Label::Declaracion, dec2013));
    Categorias c;
    c.CODCAT = 3;
    c.CATEGORIA = "Chofer";
    EXPECT_TRUE(sample::store(*ws, Label::Categorias, c));
    CausalBaja b;
    b.CODBAJA = 2;
    b.MOTIVOBAJA = "Renuncia";
    EXPECT_TRUE(sample::store(*ws, Label::CausalBaja, b));
  }
  // Refuse is the default, so a second add to a declaration that has lines gives HasLines unless
  // the test passes Append or Replace.
  AddLinesResult add(int32_t mes, const CsvTable& table, ExistingLines existing = ExistingLines::Refuse) {
    AddLinesOptions o;
    o.existing = existing;
    return addLines(*ws, s.head.BPS, s.head.BPSSUB, mes, table, o);
  }
  // Reads the lines back from the data instead of trusting the result of addLines, so a test sees
  // what was really stored.
  std::vector<DeclaraTra> lines(int32_t mes) {
    std::vector<DeclaraTra> out;
    EXPECT_TRUE(DeclarationLines(*ws, s.head.BPS, s.head.BPSSUB, mes).readAll(out));
    return out;
  }
  // Fills the record buffer with the key and fetches by it, then returns a copy, which a later
  // fetch into the same buffer cannot change. The buffer starts as a copy of s.head, so the
  // EXPECT_TRUE is what tells a stored header from a failed fetch.
  Declaracion header(int32_t mes) {
    ws->rec<Label::Declaracion>() = s.head;
    ws->rec<Label::Declaracion>().MES = mes;
    EXPECT_TRUE(ws->fetch(Label::Declaracion, Declaracion::CLAVEBPSBPSSUBMES));
    return ws->rec<Label::Declaracion>();
  }
};

}  // namespace

// One row each: what it is stored as, or the one problem it gives.
TEST(AddLines, rowsAreCheckedAndComputedAsTheLineFormDoes) {
  struct Case {
    const char* name;
    bool march2014;  // else December 2013
    const char* row;
    QChar sep;
    const char* problem;  // null: stored
    // Expected amounts, read only when problem is null. The taxable total is HABERES plus
    // OTROSHABERES plus the tickets that count: 1000 + 0 + 200 = 1200 in 2014, but 1000 + 50 =
    // 1050 in December 2013, where the 100 of tickets becomes 0. Type 1 then gives 5% (52.5 of
    // 1050) and type 2 gives 0.5% (6 of 1200).
    double tickets = 0, imponible = 0, aportacion = 0;
  };
  // The limits are tried on single cells and on the computed sum: 9999999.99 and 0.01 each fit,
  // but their total of 10000000 does not. A thousands separator is refused in whatever form it
  // comes: "1.000.000" is no amount, and "1,000" in a comma file splits into two cells, making 16
  // against 15 columns. A decimal comma is accepted only where the semicolon separates the cells.
  const Case cases[] = {
      {"type 2 counts tickets in 2014", true, "1,DO,1000001,1,1,1,4,30,1000,0,2,200,3,,0", u',', nullptr, 200, 1200, 6},
      {"type 3 in 2014", true, "1,DO,1000001,1,1,1,4,30,1000,0,3,200,0,,0", u',', nullptr, 200, 1200, 11},
      {"tickets before 2014 become 0", false, "1,DO,1000002,2,1,1,4,30,1000,50,1,100,,,", u',', nullptr, 0, 1050, 52.5},
      {"semicolon, decimal comma", true, "1;do;1000002;2;5;2;1;-3;1000,5;0,25;1;0;3;10/03/2014;2", u';', nullptr, 0,
       1000.75, 1000.75 * 0.05},
      {"days up to 999", true, "1,DO,1000001,1,1,1,4,999,1000,0,2,,,,", u',', nullptr, 0, 1000, 5},
      {"blank document", true, "1,DO,,1,1,1,4,30,1000,0,2,,,,", u',', "Línea 2: Debe Indicar el Trabajador"},
      {"unknown worker", true, "1,DO,999,1,1,1,4,30,1000,0,2,,,,", u',', "Línea 2: no existe el trabajador 1 DO 999"},
      {"worker of another country", true, "2,DO,1000001,1,1,1,4,30,1000,0,2,,,,", u',',
       "Línea 2: no existe el trabajador 2 DO 1000001"},
      {"rule 1", true, "1,DO,1000001,1,1,1,4,30,1000,0,1,,,,", u',',
       "Línea 2: El Trabajador permanente no puede tener ese Tipo de Aportación"},
      {"rule 2", true, "1,DO,1000001,2,1,1,4,30,1000,0,3,,,,", u',',
       "Línea 2: El Trabajador No permanente no puede tener ese Tipo de Aportación"},
      {"rule 3", true, "1,DO,1000001,1,1,1,5,30,1000,0,2,,,,", u',',
       "Línea 2: El Trabajador del Hormigón NO puede tener ese Tipo de Aportación"},
      {"country over 999", true, "1000,DO,1000001,1,1,1,4,30,1000,0,2,,,,", u',',
       "Línea 2: PAIS: 1000 está fuera de lo que el archivo admite (0 a 999)"},
      {"days under -99", true, "1,DO,1000001,1,1,1,4,-100,1000,0,2,,,,", u',',
       "Línea 2: JORNALES: -100 está fuera de lo que el archivo admite (-99 a 999)"},
      {"amount over the file", true, "1,DO,1000001,1,1,1,4,30,10000000,0,2,,,,", u',',
       "Línea 2: HABERES: 10000000 está fuera de lo que el archivo admite (-999999.99 a 9999999.99)"},
      {"computed total over the file", true, "1,DO,1000001,1,1,1,4,30,9999999.99,0.01,2,,,,", u',',
       "Línea 2: TOTALIMPONIBLE: 10000000 está fuera de lo que el archivo admite"},
      {"thousands separator", true, "1,DO,1000001,1,1,1,4,30,1.000.000,0,2,,,,", u',',
       "Línea 2: HABERES: \"1.000.000\" no es un importe (sin separador de miles, dos decimales a lo sumo)"},
      {"more cells than columns", true, "1,DO,1000001,1,1,1,4,30,1,000,0,2,,,,9", u',',
       "Línea 2: tiene 16 campos y la cabecera 15"},
      {"decimal comma with comma separator", true, "1,DO,1000001,1,1,1,4,30,1000;5,0,2,,,,", u',',
       "Línea 2: HABERES: \"1000;5\" no es un importe (sin separador de miles, dos decimales a lo sumo)"},
      {"grouped with semicolon", true, "1;DO;1000001;1;1;1;4;30;1.000,50;0;2;;;;", u';',
       "Línea 2: HABERES: \"1.000,50\" no es un importe (sin separador de miles, dos decimales a lo sumo)"},
      {"three decimals", true, "1,DO,1000001,1,1,1,4,30,1000.505,0,2,,,,", u',',
       "Línea 2: HABERES: \"1000.505\" no es un importe (sin separador de miles, dos decimales a lo sumo)"},
      {"missing earnings", true, "1,DO,1000001,1,1,1,4,30,,0,2,,,,", u',', "Línea 2: HABERES: falta el valor"},
      {"cents alone, a point last, a signed code", true, "1,DO,1000001,+1,1,1,4,30,.5,5.,2,,,,", u',', nullptr, 0, 5.5,
       5.5 * 0.005},
      {"a point alone", true, "1,DO,1000001,1,1,1,4,30,.,0,2,,,,", u',',
       "Línea 2: HABERES: \".\" no es un importe (sin separador de miles, dos decimales a lo sumo)"},
      {"an exponent", true, "1,DO,1000001,1,1,1,4,30,1e3,0,2,,,,", u',',
       "Línea 2: HABERES: \"1e3\" no es un importe (sin separador de miles, dos decimales a lo sumo)"},
      {"thirteen digits", true, "1,DO,1000001,1,1,1,4,1234567890123,1000,0,2,,,,", u',',
       "Línea 2: JORNALES: \"1234567890123\" no es un número entero"},
      {"code not a number", true, "1,DO,1000001,1,x,1,4,30,1000,0,2,,,,", u',',
       "Línea 2: CONCEPTO: \"x\" no es un número entero"},
      {"concept 6", true, "1,DO,1000001,1,6,1,4,30,1000,0,2,,,,", u',', "Línea 2: CONCEPTO: 6 no es un valor admitido"},
      {"kind of pay 4", true, "1,DO,1000001,1,1,4,4,30,1000,0,2,,,,", u',',
       "Línea 2: TIPOREMUNERACION: 4 no es un valor admitido"},
      {"unknown category", true, "1,DO,1000001,1,1,1,4,30,1000,0,2,,7,,", u',', "Línea 2: CODCAT: 7 no está en Categorias"},
      {"unknown cause", true, "1,DO,1000001,1,1,1,4,30,1000,0,2,,,01/03/2014,9", u',', "Línea 2: CODBAJA: 9 no está en CausalBaja"},
      {"bad date", true, "1,DO,1000001,1,1,1,4,30,1000,0,2,,,31/02/2014,2", u',',
       "Línea 2: FECHABAJA: \"31/02/2014\" no es una fecha (dd/mm/aaaa o aaaa-mm-dd)"},
      {"ISO date, as spreadsheets write it", true, "1,DO,1000001,1,1,1,4,30,1000,0,2,,,2014-03-01,2", u',', nullptr, 0,
       1000, 5},
      {"document too long", true, "1,DO,12345678901234567,1,1,1,4,30,1000,0,2,,,,", u',',
       "Línea 2: DOCUMENTO: \"12345678901234567\" tiene 17 caracteres y caben 16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so that neither stored lines nor desk messages carry over; the
    // check for exactly one message depends on it.
    Folder f;
    const int32_t mes = c.march2014 ? sample::month(3, 2014) : sample::month(12, 2013);
    QString header = QString::fromLatin1(kHeader);
    // The header must use the row's separator, since table splits both with it; left with commas
    // it would become one single column name.
    if (c.sep != u',') header.replace(u',', c.sep);
    const AddLinesResult r = f.add(mes, table({header, QString::fromUtf8(c.row)}, c.sep));
    const std::vector<DeclaraTra> stored = f.lines(mes);
    if (c.problem) {
      EXPECT_EQ(AddLinesResult::Outcome::BadRows, r.outcome);
      EXPECT_EQ(QStringList{QString::fromUtf8(c.problem)}, r.problems);
      EXPECT_TRUE(stored.empty());
      // ASSERT_ here, because the next lines index messages[0].
      ASSERT_EQ(1u, f.t.desk.messages.size());
      EXPECT_EQ("ATENCION", f.t.desk.messages[0].caption);
      // The message joins its heading and the problems with '|', in the same wording that
      // r.problems holds.
      EXPECT_EQ(QStringLiteral("No se agregó ninguna línea|") + QString::fromUtf8(c.problem), f.t.desk.messages[0].text);
      EXPECT_EQ(0, f.header(mes).CANT);
      continue;
    }
    EXPECT_EQ(AddLinesResult::Outcome::Added, r.outcome) << r.problems.join("\n").toStdString();
    ASSERT_EQ(1u, stored.size());
    // The line keeps its amounts unrounded while the header holds cents. In the decimal comma case
    // the line stores 1000.75 * 0.05 = 50.0375 and the header 50.04.
    EXPECT_DOUBLE_EQ(c.tickets, stored[0].TOTALTICKETS);
    EXPECT_DOUBLE_EQ(c.imponible, stored[0].TOTALIMPONIBLE);
    EXPECT_DOUBLE_EQ(c.aportacion, stored[0].APORTACION);
    const Declaracion h = f.header(mes);
    EXPECT_EQ(1, h.CANT);
    EXPECT_DOUBLE_EQ(roundCents(c.imponible), h.TOTALIMPONIBLE);
    EXPECT_DOUBLE_EQ(roundCents(c.aportacion), h.TOTALAPORTACION);
  }
}

// The worker's key is stored as the worker holds it.
TEST(AddLines, storesEveryColumnWhateverTheOrderAndCase) {
  Folder f;
  const int32_t mar = sample::month(3, 2014);
  // Column names match in any case and order, and "do" is stored as "DO". The two computed columns
  // are accepted but their cells are not read: 99999999 is over the limit and "abc" is no number,
  // yet neither is a problem and neither is stored. Dates may have a one-digit day and month, as
  // in 1/3/2014.
  const AddLinesResult r = f.add(
      mar, table({"haberes,Documento,tipo,pais,declara,concepto,tiporemuneracion,tipoaporta,jornales,otroshaberes,"
                  "tipoaportacion,codcat,fechabaja,codbaja,desdedisse,hastadisse,desdebse,hastabse,desdeseguro,"
                  "hastaseguro,desdesuspension,hastasuspension,TotalImponible,APORTACION",
                  "1500.5,1000002,do,1,2,4,5,1,-2,10,1,3,31/03/2014,2,1/3/2014,02/03/2014,03/03/2014,04/03/2014,"
                  "05/03/2014,06/03/2014,07/03/2014,08/03/2014,99999999,abc"}));
  ASSERT_EQ(AddLinesResult::Outcome::Added, r.outcome) << r.problems.join("\n").toStdString();
  const std::vector<DeclaraTra> stored = f.lines(mar);
  ASSERT_EQ(1u, stored.size());
  // Fields not set below must be stored as a default record has them, among them TOTALTICKETS, for
  // which the file has no column.
  DeclaraTra e;
  e.BPS = f.s.head.BPS;
  e.MES = mar;
  e.PAIS = 1;
  e.TIPO = "DO";
  e.DOCUMENTO = "1000002";
  e.TIPOAPORTA = 1;
  e.CONCEPTO = 4;
  e.CODCAT = 3;
  e.TIPOREMUNERACION = 5;
  e.JORNALES = -2;
  e.HABERES = 1500.5;
  e.OTROSHABERES = 10;
  e.TOTALIMPONIBLE = 1510.5;
  // 75.525, not rounded to cents on the line.
  e.APORTACION = 1510.5 * 0.05;
  e.DECLARA = 2;
  e.TIPOAPORTACION = 1;
  // The eight dates run from 1 to 8 March, each different, so that two columns stored in each
  // other's place would show.
  e.DESDEDISSE = sample::date(1, 3, 2014);
  e.HASTADISSE = sample::date(2, 3, 2014);
  e.DESDEBSE = sample::date(3, 3, 2014);
  e.HASTABSE = sample::date(4, 3, 2014);
  e.DESDESEGURO = sample::date(5, 3, 2014);
  e.HASTASEGURO = sample::date(6, 3, 2014);
  e.DESDESUSPENSION = sample::date(7, 3, 2014);
  e.HASTASUSPENSION = sample::date(8, 3, 2014);
  e.FECHABAJA = sample::date(31, 3, 2014);
  e.CODBAJA = 2;
  // Compares the whole records byte by byte, so fields not named above and any padding must match
  // as well. A field added to DeclaraTra is covered without a change here.
  EXPECT_EQ(0, std::memcmp(&e, &stored[0], sizeof e));
}

TEST(AddLines, headerProblemsAreOnLineOne) {
  struct Case {
    const char* header;
    QStringList problems;
  };
  // The first header also lacks TOTALTICKETS, CODCAT, FECHABAJA and CODBAJA, and no problem is
  // expected for them. In the second, "Haberes" repeats HABERES because case is ignored, and MES
  // is refused because the month comes from the caller and not from the file.
  const Case cases[] = {
      {"PAIS,TIPO,DOCUMENTO,DECLARA,CONCEPTO,TIPOREMUNERACION,TIPOAPORTA,JORNALES,HABERES,TIPOAPORTACION",
       {"Línea 1: falta la columna OTROSHABERES"}},
      {"PAIS,TIPO,DOCUMENTO,DECLARA,CONCEPTO,TIPOREMUNERACION,TIPOAPORTA,JORNALES,HABERES,OTROSHABERES,"
       "TIPOAPORTACION,Haberes,MES,Sueldo",
       {"Línea 1: la columna HABERES está repetida", "Línea 1: la columna \"MES\" no es un campo de la línea",
        "Línea 1: la columna \"Sueldo\" no es un campo de la línea"}},
  };
  for (const Case& c : cases) {
    Folder f;
    // The row has 14 cells, as many as the second header but four more than the first. The first
    // case still expects the header's problem alone.
    const AddLinesResult r = f.add(sample::month(3, 2014), table({c.header, "1,DO,1000001,1,1,1,4,30,1000,0,2,0,0,0"}));
    EXPECT_EQ(AddLinesResult::Outcome::BadRows, r.outcome);
    EXPECT_EQ(c.problems, r.problems);
    EXPECT_TRUE(f.lines(sample::month(3, 2014)).empty());
  }
}

// A file with good and bad rows: every problem is listed with its line and
// nothing is stored; blank rows are skipped.
// Every fault of a row is told, each once: a cell that cannot be read does
// not hide the worker, the options or the rules, and a check whose fields
// were not read says nothing of them.
TEST(AddLines, aRowWithSeveralFaultsTellsEachOfThem) {
  struct Case {
    const char* name;
    const char* row;
    QStringList problems;
  };
  // The lists are compared in order: faults in reading cells come first, then the worker, the
  // codes and options, and the rules last. "1.000" is refused as an amount with three decimals,
  // never taken as one thousand. With TIPOAPORTACION unread the rules are skipped, while an unread
  // document skips only the worker.
  const Case cases[] = {
      {"bad amount and unknown worker", "1,DO,999,1,1,1,4,30,xyz,0,2,,,,",
       {"Línea 2: HABERES: \"xyz\" no es un importe (sin separador de miles, dos decimales a lo sumo)",
        "Línea 2: no existe el trabajador 1 DO 999"}},
      {"blank document and rule 1", "1,DO,,1,1,1,4,30,1000,0,1,,,,",
       {"Línea 2: Debe Indicar el Trabajador",
        "Línea 2: El Trabajador permanente no puede tener ese Tipo de Aportación"}},
      {"unknown category and concept 6", "1,DO,1000001,1,6,1,4,30,1000,0,2,,7,,",
       {"Línea 2: CODCAT: 7 no está en Categorias", "Línea 2: CONCEPTO: 6 no es un valor admitido"}},
      {"bad amount and rule 1", "1,DO,1000001,1,1,1,4,30,1.000,0,1,,,,",
       {"Línea 2: HABERES: \"1.000\" no es un importe (sin separador de miles, dos decimales a lo sumo)",
        "Línea 2: El Trabajador permanente no puede tener ese Tipo de Aportación"}},
      {"an unread type says nothing of the rules", "1,DO,1000001,1,1,1,4,30,1000,0,x,,,,",
       {"Línea 2: TIPOAPORTACION: \"x\" no es un número entero"}},
      {"an unread document says nothing of the worker", "1,DO,12345678901234567,1,1,1,4,30,1000,0,1,,,,",
       {"Línea 2: DOCUMENTO: \"12345678901234567\" tiene 17 caracteres y caben 16",
        "Línea 2: El Trabajador permanente no puede tener ese Tipo de Aportación"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    const int32_t mar = sample::month(3, 2014);
    const AddLinesResult r = f.add(mar, table({kHeader, QString::fromUtf8(c.row)}));
    EXPECT_EQ(AddLinesResult::Outcome::BadRows, r.outcome);
    EXPECT_EQ(c.problems, r.problems);
    EXPECT_TRUE(f.lines(mar).empty());
  }
}

TEST(AddLines, everyProblemIsListedBeforeAnythingIsStored) {
  Folder f;
  const int32_t mar = sample::month(3, 2014);
  const AddLinesResult r = f.add(mar, table({kHeader, "1,DO,1000001,1,1,1,4,30,1000,0,2,,,,", ",,,,,,,,,,,,,,",
                                             "1,DO,1000009,1,1,1,4,30,1000,0,2,,,,",
                                             "1,DO,1000002,1,1,1,4,30,1000,0,1,,,,",
                                             "1,DO,1000002,2,1,1,4,30,1000,0,1,,,,"}));
  EXPECT_EQ(AddLinesResult::Outcome::BadRows, r.outcome);
  // The extra parentheses keep the commas inside the braces from being read as separate macro
  // arguments.
  EXPECT_EQ((QStringList{"Línea 4: no existe el trabajador 1 DO 1000009",
                         "Línea 5: El Trabajador permanente no puede tener ese Tipo de Aportación"}),
            r.problems);
  EXPECT_TRUE(f.lines(mar).empty());
  EXPECT_EQ(0, f.header(mar).CANT);
  EXPECT_EQ(QStringList{"ATENCION / No se agregó ninguna línea|Línea 4: no existe el trabajador 1 DO 1000009|"
                        "Línea 5: El Trabajador permanente no puede tener ese Tipo de Aportación"},
            f.t.desk.lines());
}

TEST(AddLines, totalsAreRecomputedOverEveryLineOfTheDeclaration) {
  Folder f;
  const int32_t mar = sample::month(3, 2014);
  // A line already there, then two type 2 lines of 1001 (5.005 each).
  ASSERT_TRUE(f.add(mar, table({kHeader, "1,DO,1000001,2,1,1,4,30,1000,0,1,,,,"})).ok());
  // Append is needed because the declaration already has a line; the default would refuse with
  // HasLines.
  const AddLinesResult r = f.add(mar, table({kHeader, "1,DO,1000001,1,1,1,4,30,1001,0,2,,,,",
                                             "1,DO,1000002,1,2,1,4,30,1001,0,2,,,,"}),
                                 ExistingLines::Append);
  ASSERT_TRUE(r.ok()) << r.problems.join("\n").toStdString();
  // Counts the lines of this file only, while CANT below counts the 3 the declaration now holds.
  EXPECT_EQ(2, r.added);
  const Declaracion h = f.header(mar);
  EXPECT_EQ(3, h.CANT);
  EXPECT_DOUBLE_EQ(3002, h.TOTALIMPONIBLE);
  // Each line's contribution is rounded before it is summed: 5.005 becomes 5.01 twice, giving
  // 60.02. Rounding only the sum, 50 + 10.01, would give 60.01.
  EXPECT_DOUBLE_EQ(50 + 5.01 + 5.01, h.TOTALAPORTACION);
  EXPECT_EQ(3u, f.lines(mar).size());
  // The outcome names the lines added and what the declaration holds now,
  // the lines it had included.
  EXPECT_EQ("Se agregaron 2 líneas a la declaración de 2143256 para el mes 03/2014|La declaración tiene ahora 3 líneas, "
            "total 3002.00, aportación 60.02",
            f.t.desk.messages.back().text);
  // A success has no caption, unlike the refusals, which use ATENCION.
  EXPECT_EQ("", f.t.desk.messages.back().caption);
  // The other declaration is untouched.
  EXPECT_EQ(0, f.header(sample::month(12, 2013)).CANT);
}

TEST(AddLines, refusesAMissingDeclarationAndMoreThan9999Lines) {
  Folder f;
  const CsvTable one = table({kHeader, "1,DO,1000001,1,1,1,4,30,1000,0,2,,,,"});
  // The folder has only December 2013 and March 2014, so April has no header. Adding does not
  // create one.
  EXPECT_EQ(AddLinesResult::Outcome::NoDeclaration, f.add(sample::month(4, 2014), one).outcome);
  EXPECT_EQ(QStringList{"ATENCION / No existe la declaración de 2143256 para el mes 04/2014|No se agrega ninguna línea"},
            f.t.desk.lines());

  QStringList many{kHeader};
  for (int i = 0; i < 9999; ++i) many << "1,DO,1000001,1,1,1,4,30,1000,0,2,,,,";
  const int32_t mar = sample::month(3, 2014);
  ASSERT_TRUE(f.add(mar, one).ok());
  const AddLinesResult r = f.add(mar, table(many), ExistingLines::Append);
  EXPECT_EQ(AddLinesResult::Outcome::TooManyLines, r.outcome);
  // Refused at the row past the room left, before the others are checked.
  EXPECT_EQ(QStringList{"Línea 10000: la declaración tiene 1 líneas y con las del archivo pasaría de 9999, lo más que "
                        "puede tener"},
            r.problems);
  EXPECT_EQ(1u, f.lines(mar).size());
  EXPECT_EQ(1, f.header(mar).CANT);
  EXPECT_FALSE(f.t.desk.progressTitles.isEmpty());  // a large file shows its progress
  // 9998 rows remain, and with the stored line they reach exactly 9999, which is still allowed.
  many.removeLast();
  EXPECT_TRUE(f.add(mar, table(many), ExistingLines::Append).ok());
  EXPECT_EQ(9999, f.header(mar).CANT);
  // Full: refused before the file is read.
  EXPECT_EQ(AddLinesResult::Outcome::TooManyLines, f.add(mar, one, ExistingLines::Append).outcome);
  // With the default option the existing lines are the reason given, even though the declaration
  // is also full.
  EXPECT_EQ(AddLinesResult::Outcome::HasLines, f.add(mar, one).outcome);
  // Replace does not count the old lines against the limit, so a full declaration can still be
  // replaced.
  EXPECT_TRUE(f.add(mar, one, ExistingLines::Replace).ok());
  EXPECT_EQ(1, f.header(mar).CANT);
}

// Tests of this suite take their engine from GetParam and must pass it on to Folder; a plain
// Folder would use the embedded engine in both runs.
VT_ON_BOTH_ENGINES(AddLinesTurn);

TEST_P(AddLinesTurn, aLockNotHadAddsNothing) {
  Folder f(GetParam());
  // Shortens the wait for the lock. The add runs on the same thread that holds it, so the lock
  // cannot be released meanwhile and the add has to give up.
  f.t.setWriterWait(1);
  const int32_t mar = sample::month(3, 2014);
  // A second workspace on the same folder plays the other station.
  auto other = f.t.workspace(QStringLiteral("Other"));
  Transaction hold(*other, {Label::Declaracion}, 1);
  // Without the lock the add would succeed and the test would prove nothing, so it stops here.
  ASSERT_TRUE(hold.ok());
  const AddLinesResult r = f.add(mar, table({kHeader, "1,DO,1000001,1,1,1,4,30,1000,0,2,,,,"}));
  EXPECT_EQ(AddLinesResult::Outcome::Failed, r.outcome);
  EXPECT_EQ(QStringList{"Transaction cancelled / Error: (File Is Already Locked) attempting to frame the transaction "
                        "on AliasDeclaracion."},
            f.t.desk.lines());
  hold.rollback();
  EXPECT_TRUE(f.lines(mar).empty());
  EXPECT_EQ(0, f.header(mar).CANT);
}

// A file's lines wait for the save of another station and are checked
// against what it saved meanwhile: refused when it gave the declaration a
// line (nothing of the file stored), added after that line, or in its
// place; the header counts what is stored.
TEST_P(AddLinesTurn, areCheckedAgainstWhatAnotherStationSavedMeanwhile) {
  // What each option must leave after the other station has saved one line of 700. The file brings
  // two lines of 1001: Append ends at 700 + 2002 = 2702 over 3 lines, and Replace drops the 700
  // and ends at 2002 over 2.
  const struct {
    ExistingLines existing;
    AddLinesResult::Outcome outcome;
    size_t lines;
    double taxable;
  } cases[] = {
      {ExistingLines::Refuse, AddLinesResult::Outcome::HasLines, 1, 700},
      {ExistingLines::Append, AddLinesResult::Outcome::Added, 3, 700 + 2002},
      {ExistingLines::Replace, AddLinesResult::Outcome::Added, 2, 2002},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.existing));
    Folder f(GetParam());
    const int32_t mar = sample::month(3, 2014);
    auto other = f.t.workspace(QStringLiteral("Other"));
    // Taken before the thread starts, so that addLines is sure to find the files held.
    Transaction hold(*other, {Label::AliasDeclaracion, Label::DeclaraTra}, kWaitTurn, true);
    ASSERT_TRUE(hold.ok());
    // The adding thread gets a desk and a workspace of its own, so that it does not share those of
    // f with this thread.
    test::TurnDesk desk;
    Workspace mine(f.t.path(), desk);
    AddLinesOptions o;
    o.existing = c.existing;
    AddLinesResult r;
    // The lambda uses the locals above by reference, so they must outlive the join. Only EXPECT_
    // checks stand between here and the join: an ASSERT_ would return with the thread still
    // joinable, and its destructor would end the program.
    std::thread adding([&] {
      r = addLines(mine, f.s.head.BPS, f.s.head.BPSSUB, mar,
                   table({kHeader, "1,DO,1000001,1,1,1,4,30,1001,0,2,,,,", "1,DO,1000002,1,2,1,4,30,1001,0,2,,,,"}), o);
    });
    // Makes sure the add is already waiting before the other station saves. Otherwise the save
    // could finish first and the case would pass without any wait.
    EXPECT_TRUE(desk.waitsWithin(20));
    // The other station's save: a line of 700 and the header's totals.
    Declaracion head = f.s.head;
    head.MES = mar;
    EXPECT_TRUE(sample::store(*other, Label::DeclaraTra, sample::line(head, f.s.workers[1], 700, 35)));
    // After the line is stored, so that the totals include it, and inside the held transaction, so
    // that line and header become visible together.
    EXPECT_TRUE(storeHeaderTotals(*other, head.BPS, head.BPSSUB, mar));
    // Ends the hold, which lets the waiting add go on and check what is stored now.
    EXPECT_TRUE(hold.commit());
    // r is written by the thread, so it may be read only after this.
    adding.join();
    EXPECT_EQ(c.outcome, r.outcome);
    EXPECT_EQ(c.lines, f.lines(mar).size());
    EXPECT_EQ(int(c.lines), f.header(mar).CANT);
    EXPECT_DOUBLE_EQ(c.taxable, f.header(mar).TOTALIMPONIBLE);
  }
}

// A read of the data that fails (a lost server, a damaged file) is no "not
// found": it is told once as what it is, and nothing is stored, whichever
// file it is and however many rows need it.
TEST(AddLines, aReadThatFailsIsToldOnceAndStoresNothing) {
  const struct {
    DiskFile file;
    const char* label;
  } cases[] = {{DiskFile::Declaracion, "Declaracion"},
               {DiskFile::Trabajadores, "Trabajadores"},
               {DiskFile::Categorias, "Categorias"},
               {DiskFile::CausalBaja, "CausalBaja"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Folder f;
    const int32_t mar = sample::month(3, 2014);
    QStringList rows{kHeader};
    // Every row names a worker, category 3 and cause 2, all of which exist, so each file in the
    // cases is needed by the 40 rows and the only possible trouble is the failing read.
    for (int i = 0; i < 40; ++i) rows << "1,DO,1000001,1,1,1,4,30,1000,0,2,,3,,2";
    test::FailingStore* store = nullptr;
    ScriptedDesk desk;
    // Sets store to the failing store inside the new workspace, so the pointer is good only while
    // ws lives. desk is declared first because the workspace uses it.
    auto ws = test::failingWorkspace(f.t.path(), desk, store);
    store->failFinds(c.file);
    const AddLinesResult r = addLines(*ws, f.s.head.BPS, f.s.head.BPSSUB, mar, table(rows));
    // Not NoDeclaration or BadRows, which would mean that the failed read had been taken for a
    // missing record.
    EXPECT_EQ(AddLinesResult::Outcome::Failed, r.outcome);
    ASSERT_EQ(1, desk.lines().size()) << desk.lines().join("\n").toStdString();
    EXPECT_TRUE(desk.lines().front().startsWith("Record Retrieval Error / Error: (File System Error (90))"))
        << desk.lines().front().toStdString();
    EXPECT_TRUE(desk.lines().front().contains(QStringLiteral("from the %1 file").arg(c.label)));
    // Read through f's own workspace, whose finds do not fail.
    EXPECT_TRUE(f.lines(mar).empty());
    EXPECT_EQ(0, f.header(mar).CANT);
  }
}

// The workers are looked up a batch of rows at a time; the problems are
// still told in the file's order, across batches, and the lines stored in
// it.
TEST(AddLines, problemsAndLinesKeepTheFilesOrderAcrossLookUpBatches) {
  Folder f;
  const int32_t mar = sample::month(3, 2014);
  QStringList rows{kHeader};
  for (int i = 0; i < 2100; ++i) {
    const char* doc = i % 2 ? "1000002" : "1000001";
    // HABERES is 1000 + i, different in each row, so the sum further down shows a row lost or
    // stored twice.
    QString row = QStringLiteral("1,DO,%1,1,1,1,4,30,%2,0,2,,,,").arg(QLatin1String(doc)).arg(1000 + i);
    if (i == 0) row.replace(QStringLiteral("1000001"), QStringLiteral("999"));        // line 2: no such worker
    if (i == 1) row.replace(QStringLiteral(",30,"), QStringLiteral(",x,"));           // line 3: a bad cell
    if (i == 1500) row.replace(QStringLiteral("1000001"), QStringLiteral("998"));     // line 1502, a later batch
    rows << row;
  }
  const AddLinesResult bad = f.add(mar, table(rows));
  EXPECT_EQ(AddLinesResult::Outcome::BadRows, bad.outcome);
  EXPECT_EQ(QStringList({"Línea 2: no existe el trabajador 1 DO 999", "Línea 3: JORNALES: \"x\" no es un número entero",
                         "Línea 1502: no existe el trabajador 1 DO 998"}),
            bad.problems);
  // Row i stands at index i + 1 because of the header. The three bad rows are removed from the
  // last to the first, so that one removal does not shift the index of the next.
  rows.removeAt(1501);
  rows.removeAt(2);
  rows.removeAt(1);
  f.t.desk.messages.clear();
  ASSERT_TRUE(f.add(mar, table(rows)).ok());
  const std::vector<DeclaraTra> stored = f.lines(mar);
  // 2100 rows less the 3 removed.
  ASSERT_EQ(2097u, stored.size());
  double sum = 0;
  for (const DeclaraTra& t : stored) sum += t.HABERES;
  double expected = 0;
  // Starts at 2 and skips 1500, the same three rows that were taken out. The amounts are whole
  // numbers, so the sums are exact.
  for (int i = 2; i < 2100; ++i) expected += i == 1500 ? 0 : 1000 + i;
  EXPECT_DOUBLE_EQ(expected, sum);
  EXPECT_EQ(2097, f.header(mar).CANT);
}
