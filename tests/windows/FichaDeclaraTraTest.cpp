// The line form through its real widgets: the contribution computation,
// the caption of type 1, the contribution-type rules, the days warning, the
// save pass and the values the declaration file cannot carry.
#include "windows/FichaDeclaraTra.h"

#include <QRadioButton>
#include <QRegularExpression>
#include <set>
#include <gtest/gtest.h>

#include "data/LineFields.h"
#include "exchange/AddLines.h"
#include "tests/support/CodeRecords.h"
#include "tests/support/FormDriving.h"
#include "tests/support/Sample.h"
#include "tests/support/TestFolder.h"

namespace vt {
namespace {

// Each test gets its own folder and workspace, holding one company and one worker and no line yet.
// Tests open the form with openNew or openStored, drive its widgets by name, and then look in
// three places: the record buffer through line(), the messages noted by folder.desk, and the
// stored records.
class FichaDeclaraTraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ws = folder.workspace();
    ASSERT_TRUE(sample::store(*ws, Label::Empresa, company));
    ASSERT_TRUE(sample::store(*ws, Label::Trabajadores, worker));
  }
  // A new line of the company's declaration of `mes`, as the declaration
  // form opens it.
  std::unique_ptr<FichaDeclaraTra> openNew(int32_t mes) {
    // The key is put in before show(), so the form already knows its month when it appears; the
    // rate, the caption and whether tickets can be typed depend on it. The callback gets the
    // record as raw bytes, hence the cast.
    auto f = std::make_unique<FichaDeclaraTra>(*ws, Request::Insert);
    f->primeNew([&](char* r) {
      auto& l = *reinterpret_cast<DeclaraTra*>(r);
      l.BPS = company.BPS;
      l.MES = mes;
    });
    f->show();
    return f;
  }
  // A stored line opened to change.
  std::unique_ptr<FichaDeclaraTra> openStored(const DeclaraTra& line) {
    // The line is stored, its key is placed in the buffer and the record is fetched by that key,
    // so the form opens on what the store holds. EXPECT is used because ASSERT cannot stand in a
    // function that returns a value.
    EXPECT_TRUE(sample::store(*ws, Label::DeclaraTra, line));
    ws->rec<Label::DeclaraTra>() = line;
    EXPECT_TRUE(ws->fetch(Label::DeclaraTra, DeclaraTra::CLAVEBPSBPSSUBMESPAISTIPODOC).ok());
    auto f = std::make_unique<FichaDeclaraTra>(*ws, Request::Change);
    f->show();
    return f;
  }
  // This is the workspace's live buffer and not a copy: it shows what the form has computed so
  // far, and a test that needs the earlier state must copy it first.
  DeclaraTra& line() { return ws->rec<Label::DeclaraTra>(); }
  QString typeOneCaption(QWidget* f) {
    return f->findChild<QRadioButton*>("DTRA:TIPOAPORTACION:1")->text();
  }

  // The folder is declared before the workspace so that it is destroyed after it; members go in
  // reverse order of declaration.
  test::TestFolder folder;
  std::unique_ptr<Workspace> ws;
  Empresa company = sample::company("2143256", "210000000012", "Transportes del Este S.A.");
  Trabajadores worker = sample::worker(1, "1000001");
};

// These texts are compared whole, accents included, with what the form tells the user.
const char* kRule1 = "El Trabajador permanente no puede tener ese Tipo de Aportación";
const char* kRule2 = "El Trabajador No permanente no puede tener ese Tipo de Aportación";
const char* kRule3 = "El Trabajador del Hormigón NO puede tener ese Tipo de Aportación";

TEST_F(FichaDeclaraTraTest, ComputesTheWorkedNumbersAsTheUserTypes) {
  struct Case {
    int month, year;
    int concepto, tipo;
    const char* haberes;
    const char* tickets;  // null: not typed
    double total, aportacion, trabajador, empresa;
    const char* caption;
  };
  // With 1000 of wages, type 1 gives 40 (4 %) in January 2013 and 50 (5 %) from February; concept
  // 5 gives 50 already in January. In the fourth row tickets raise the total to 1200: the
  // company's 6 is 0.5 % of that, while the worker's 5 is 0.5 % of the 1000 without tickets, 11
  // together. Type 2 has the company's share alone. The caption depends on month and concept and
  // stays "1 - 5 %" when another type is chosen.
  const Case cases[] = {
      {1, 2013, 1, 1, "1000", nullptr, 1000, 40, 0, 40, "1 - 4 %"},
      {2, 2013, 1, 1, "1000", nullptr, 1000, 50, 0, 50, "1 - 5 %"},
      {1, 2013, 5, 1, "1000", nullptr, 1000, 50, 0, 50, "1 - 5 %"},
      {1, 2014, 1, 3, "1000", "200", 1200, 11, 5, 6, "1 - 5 %"},
      {1, 2014, 1, 2, "1000", nullptr, 1000, 5, 0, 5, "1 - 5 %"},
      {12, 2013, 1, 3, "1000", nullptr, 1000, 10, 5, 5, "1 - 5 %"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.month) + "/" + std::to_string(c.year));
    auto f = openNew(sample::month(c.month, c.year));
    test::click(f.get(), ("DTRA:CONCEPTO:" + std::to_string(c.concepto)).c_str());
    test::click(f.get(), ("DTRA:TIPOAPORTACION:" + std::to_string(c.tipo)).c_str());
    test::type(f.get(), "DTRA:HABERES", c.haberes);
    if (c.tickets) test::type(f.get(), "DTRA:TOTALTICKETS", c.tickets);
    // Nothing is saved here: the numbers must be in the record as soon as the entries are typed.
    // Below, the same numbers are checked on the screen, trimmed because the picture pads them to
    // its width.
    EXPECT_DOUBLE_EQ(line().TOTALIMPONIBLE, c.total);
    EXPECT_DOUBLE_EQ(line().APORTACION, c.aportacion);
    EXPECT_DOUBLE_EQ(f->shares().L_TRABAJADOR, c.trabajador);
    EXPECT_DOUBLE_EQ(f->shares().L_EMPRESA, c.empresa);
    EXPECT_EQ(test::shown(f.get(), "DTRA:APORTACION"), Picture::of("@n10.2").format(c.aportacion).trimmed());
    EXPECT_EQ(test::shown(f.get(), "L:TRABAJADOR"), Picture::of("@n10.2").format(c.trabajador).trimmed());
    EXPECT_EQ(test::shown(f.get(), "L:EMPRESA"), Picture::of("@n10.2").format(c.empresa).trimmed());
    EXPECT_EQ(typeOneCaption(f.get()), c.caption);
    // A message at this point would mean that an entry was refused or warned about, which none of
    // these values should cause.
    EXPECT_TRUE(folder.desk.messages.empty()) << folder.desk.lines().join("\n").toStdString();
    f->cancel();
  }
}

TEST_F(FichaDeclaraTraTest, OpeningRecomputesAStoredLine) {
  // Tickets of December 2013 do not count and are zeroed.
  DeclaraTra dec = sample::line(sample::header(company, sample::month(12, 2013)), worker, 1000, 0);
  // The stored total of 1100 includes the 100 of tickets. Opening must bring the tickets to 0, the
  // total back to 1000 and the type 2 contribution to 5, before any key is pressed.
  dec.TOTALTICKETS = 100;
  dec.TOTALIMPONIBLE = 1100;
  dec.TIPOAPORTACION = 2;
  auto f = openStored(dec);
  EXPECT_EQ(line().TOTALTICKETS, 0);
  EXPECT_DOUBLE_EQ(line().TOTALIMPONIBLE, 1000);
  EXPECT_DOUBLE_EQ(line().APORTACION, 5);
  EXPECT_EQ(test::shown(f.get(), "DTRA:TOTALTICKETS"), "0.00");
  EXPECT_TRUE(test::entry(f.get(), "DTRA:TOTALTICKETS")->isReadOnly());
  f->cancel();

  // A contribution type outside 1 to 3 keeps its contribution; the total
  // is still recomputed.
  DeclaraTra other = sample::line(sample::header(company, sample::month(3, 2014)), worker, 1000, 77);
  // The total becomes 1000 + 250 = 1250 although 0 was stored. The contribution of 77 cannot come
  // from any rate, so finding it unchanged shows it was left alone; both shares are 0 because no
  // type divides it.
  other.TIPOAPORTACION = 9;
  other.OTROSHABERES = 250;
  other.TOTALIMPONIBLE = 0;
  auto g = openStored(other);
  EXPECT_DOUBLE_EQ(line().TOTALIMPONIBLE, 1250);
  EXPECT_DOUBLE_EQ(line().APORTACION, 77);
  EXPECT_EQ(g->shares().L_TRABAJADOR, 0);
  EXPECT_EQ(g->shares().L_EMPRESA, 0);
  EXPECT_FALSE(test::entry(g.get(), "DTRA:TOTALTICKETS")->isReadOnly());
}

TEST_F(FichaDeclaraTraTest, TheDeclarationsKeyIsShownOnly) {
  auto f = openNew(sample::month(3, 2014));
  // These three fields tie the line to its declaration, and openNew fills in the company and the
  // month; an edit here would move the line to another declaration.
  for (const char* name : {"DTRA:MES", "DTRA:BPS", "DTRA:BPSSUB"}) EXPECT_TRUE(test::entry(f.get(), name)->isReadOnly()) << name;
  EXPECT_EQ(test::shown(f.get(), "DTRA:MES"), "03/2014");
  EXPECT_EQ(test::shown(f.get(), "DTRA:BPS"), "2143256");
}

TEST_F(FichaDeclaraTraTest, ContributionTypeRulesComeFirstAndInOrder) {
  struct Case {
    int declara, tipoAporta, tipo;
    const char* message;
  };
  const Case cases[] = {
      {1, 4, 1, kRule1}, {1, 5, 1, kRule1}, {1, 5, 2, kRule3}, {1, 5, 3, kRule3},
      {2, 4, 2, kRule2}, {2, 4, 3, kRule2}, {2, 5, 1, "Debe Indicar el Trabajador"},
  };
  const int sectorButton[] = {0, 1, 0, 0, 2, 3};  // TIPOAPORTA 1, 4, 5 are buttons 1, 2, 3
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.message) + " " + std::to_string(c.declara) + std::to_string(c.tipoAporta) +
                 std::to_string(c.tipo));
    folder.desk.messages.clear();
    auto f = openNew(sample::month(3, 2014));
    test::click(f.get(), ("DTRA:DECLARA:" + std::to_string(c.declara)).c_str());
    test::click(f.get(), ("DTRA:TIPOAPORTA:" + std::to_string(sectorButton[c.tipoAporta])).c_str());
    test::click(f.get(), ("DTRA:TIPOAPORTACION:" + std::to_string(c.tipo)).c_str());
    test::type(f.get(), "DTRA:HABERES", "1000");
    test::click(f.get(), "OK");
    ASSERT_EQ(folder.desk.messages.size(), 1u) << folder.desk.lines().join("\n").toStdString();
    EXPECT_EQ(folder.desk.messages[0].caption, "ATENCION");
    EXPECT_EQ(folder.desk.messages[0].text, c.message);
    EXPECT_FALSE(f->hasFinished());
    EXPECT_TRUE(sample::records(*ws, Label::DeclaraTra).empty());
    // A refused contribution type takes the focus, ready for the arrows.
    if (c.message != std::string("Debe Indicar el Trabajador")) {
      EXPECT_EQ(f->focusWidget(), f->findChild<QRadioButton*>("DTRA:TIPOAPORTACION:" + QString::number(c.tipo)));
    }
    f->cancel();
  }
}

TEST_F(FichaDeclaraTraTest, ANewLineWithItsDefaultsIsRefusedByTheFirstRule) {
  auto f = openNew(sample::month(3, 2014));
  // The defaults amount to DECLARA 1, sector 4 and type 1, the first row of the rules table above,
  // so accepting an untouched form must give rule 1 and not the missing worker.
  EXPECT_TRUE(f->findChild<QRadioButton*>("DTRA:DECLARA:1")->isChecked());
  EXPECT_TRUE(f->findChild<QRadioButton*>("DTRA:CONCEPTO:1")->isChecked());
  EXPECT_TRUE(f->findChild<QRadioButton*>("DTRA:TIPOREMUNERACION:1")->isChecked());
  EXPECT_TRUE(f->findChild<QRadioButton*>("DTRA:TIPOAPORTA:2")->isChecked());  // 4, construction
  EXPECT_TRUE(f->findChild<QRadioButton*>("DTRA:TIPOAPORTACION:1")->isChecked());
  test::click(f.get(), "OK");
  EXPECT_EQ(folder.desk.texts(), QStringList{kRule1});
}

TEST_F(FichaDeclaraTraTest, AChosenWorkerIsSavedWithTheComputedLine) {
  auto f = openNew(sample::month(1, 2014));
  // The choice has to be set up before the click, because it is the click that opens the list. Row
  // 0 is the fixture's single worker.
  test::chooseInNextList(0);
  test::click(f.get(), "BUSCARTRABAJADOR");
  EXPECT_EQ(test::shown(f.get(), "DTRA:DOCUMENTO"), "1000001");
  EXPECT_EQ(test::shown(f.get(), "TRA:NOMBRE1"), "Juan");
  test::click(f.get(), "DTRA:TIPOAPORTACION:3");
  test::type(f.get(), "DTRA:HABERES", "1000");
  test::type(f.get(), "DTRA:TOTALTICKETS", "200");
  // 31 is the last number of days taken in silence and 32 the first that warns. The warning does
  // not refuse the value: 32 is found in the stored line further down.
  test::type(f.get(), "DTRA:JORNALES", "31");
  EXPECT_TRUE(folder.desk.messages.empty());
  test::type(f.get(), "DTRA:JORNALES", "32");
  // Each line of the desk joins a message's caption and its text with a bar.
  EXPECT_EQ(folder.desk.lines(),
            QStringList{"Aviso para Verificación / Esto es solamente una advertencia para control|Ud. declaró más de "
                        "31 Jornales"});
  test::click(f.get(), "OK");
  // The warning again in the save pass, which does not stop.
  EXPECT_EQ(folder.desk.messages.size(), 2u);
  // The stored record is read only once the form has finished, since a refused save would leave
  // nothing to index.
  ASSERT_TRUE(f->hasFinished());
  EXPECT_EQ(f->response(), Response::Completed);
  const auto stored = sample::records(*ws, Label::DeclaraTra);
  ASSERT_EQ(stored.size(), 1u);
  // Records come back as raw bytes; `l` points into `stored`, which must outlive it.
  const auto& l = *reinterpret_cast<const DeclaraTra*>(stored[0].data());
  EXPECT_EQ(l.DOCUMENTO.toQString(), "1000001");
  EXPECT_EQ(l.JORNALES, 32);
  // 1000 of wages and 200 of tickets give 1200, and type 3 in January 2014 gives 5 + 6 = 11, the
  // same numbers as in the computation test, now read back from the store.
  EXPECT_DOUBLE_EQ(l.TOTALIMPONIBLE, 1200);
  EXPECT_DOUBLE_EQ(l.APORTACION, 11);
  EXPECT_EQ(l.MES, sample::month(1, 2014));
}

// A document of no worker: leaving its entry puts the focus back without a
// message; the save pass tells why the line is refused.
TEST_F(FichaDeclaraTraTest, AnUnknownDocumentIsToldOnlyInTheSavePass) {
  auto f = openNew(sample::month(3, 2014));
  f->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
  test::click(f.get(), "DTRA:DECLARA:2");
  test::type(f.get(), "DTRA:TIPO", "DO");
  folder.desk.messages.clear();
  test::type(f.get(), "DTRA:DOCUMENTO", "999");
  EXPECT_TRUE(folder.desk.messages.empty()) << folder.desk.lines().join("\n").toStdString();
  EXPECT_EQ(QApplication::focusWidget(), f->control("DTRA:DOCUMENTO"));
  test::click(f.get(), "OK");
  EXPECT_EQ(folder.desk.messages.size(), 1u);
  if (!folder.desk.messages.empty()) {
    EXPECT_EQ(folder.desk.messages[0].caption, "Field contents error");
  }
  EXPECT_FALSE(f->hasFinished());
  EXPECT_TRUE(sample::records(*ws, Label::DeclaraTra).empty());
  f->cancel();
}

TEST_F(FichaDeclaraTraTest, ACancelledWorkerLookUpStopsTheSave) {
  auto f = openNew(sample::month(3, 2014));
  test::click(f.get(), "DTRA:DECLARA:2");
  // An index of -1 cancels the list instead of choosing a row.
  test::chooseInNextList(-1);
  test::type(f.get(), "DTRA:PAIS", "7");  // no such worker: the list, cancelled
  // Cancelling the list does not undo what was typed: the country stays 7 while the document
  // remains empty, so the line still names no worker.
  EXPECT_EQ(line().PAIS, 7);
  EXPECT_TRUE(line().DOCUMENTO.isEmpty());
  // The earlier call served one list; the save pass opens another, which needs its own answer.
  test::chooseInNextList(-1);
  test::click(f.get(), "OK");  // the look-up again in the save pass
  EXPECT_FALSE(f->hasFinished());
  EXPECT_TRUE(sample::records(*ws, Label::DeclaraTra).empty());
}

// A code left with Tab that opens its look-up: once a row is chosen the
// focus goes on to the next control that takes data, past the look-up
// button the Tab had reached; a cancelled look-up puts it back on the code.
TEST_F(FichaDeclaraTraTest, AfterALookUpLeftWithTabTheFocusGoesOnPastItsButton) {
  test::addCodes(*ws, Label::Categorias, {{3, "Chofer"}});
  test::addCodes(*ws, Label::CausalBaja, {{2, "Renuncia"}});
  auto f = openNew(sample::month(3, 2014));
  f->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
  struct Case {
    const char* entry;
    int row;  // -1: cancelled
    const char* focused;
    const char* value;
  };
  const Case cases[] = {
      {"DTRA:CODCAT", 0, "DTRA:FECHABAJA", "3"},
      {"DTRA:CODCAT", -1, "DTRA:CODCAT", "7"},
      {"DTRA:CODBAJA", 0, "DTRA:TIPOAPORTA:2", "2"},  // the sector checked, as a group is entered
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " " + std::to_string(c.row));
    test::chooseInNextList(c.row);
    test::type(f.get(), c.entry, "7");
    QApplication::processEvents();
    EXPECT_EQ(test::shown(f.get(), c.entry).trimmed(), c.value);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focused);
  }
  f->cancel();
}

TEST_F(FichaDeclaraTraTest, ValuesTheFileCannotCarryAreRefusedAtEntry) {
  struct Case {
    const char* control;
    const char* text;
  };
  // Each text is the first value past the field's width: 1000 for three digits, 100 for two,
  // 10000000 for seven digits before the decimals.
  const Case cases[] = {{"DTRA:PAIS", "1000"},     {"DTRA:CODCAT", "100"}, {"DTRA:CODBAJA", "100"},
                        {"DTRA:JORNALES", "1000"}, {"DTRA:HABERES", "10000000"}, {"DTRA:OTROSHABERES", "10000000"}};
  auto f = openNew(sample::month(3, 2014));
  for (const Case& c : cases) {
    folder.desk.messages.clear();
    // Taken as a copy because line() returns the live buffer; a reference would compare the record
    // with itself. Comparing all the bytes also proves that a refused amount did not reach the
    // total or the contribution computed from it.
    const DeclaraTra before = line();
    test::type(f.get(), c.control, c.text);
    EXPECT_EQ(folder.desk.messages.size(), 1u) << c.control;
    EXPECT_EQ(std::memcmp(&before, &line(), sizeof before), 0) << c.control;
  }
  // The largest the file carries is taken.
  folder.desk.messages.clear();
  // One hundredth below the 10000000 refused above, so the limit is pinned from both sides.
  test::type(f.get(), "DTRA:HABERES", "9999999.99");
  EXPECT_TRUE(folder.desk.messages.empty());
  EXPECT_DOUBLE_EQ(line().HABERES, 9999999.99);
}

TEST_F(FichaDeclaraTraTest, TicketsCanBeTypedFromJanuary2014Only) {
  // December 2013 and January 2014 lie on either side of the change, so a limit that slips by a
  // month in either direction fails one of the two checks.
  auto dec = openNew(sample::month(12, 2013));
  EXPECT_TRUE(test::entry(dec.get(), "DTRA:TOTALTICKETS")->isReadOnly());
  dec->cancel();
  auto jan = openNew(sample::month(1, 2014));
  EXPECT_FALSE(test::entry(jan.get(), "DTRA:TOTALTICKETS")->isReadOnly());
}

TEST_F(FichaDeclaraTraTest, ItsGroupsStandInColumnsAndTheFormFitsTheFrame) {
  auto f = openNew(sample::month(3, 2014));
  // Lets the pending layout events run, since the positions read below are not settled until the
  // form has been laid out.
  QApplication::processEvents();
  // Below the worker, four columns side by side, in window order.
  const char* columns[] = {"COLUMN1", "COLUMN2", "COLUMN3", "COLUMN4"};
  QWidget* before = nullptr;
  for (const char* name : columns) {
    QWidget* c = f->control(name);
    ASSERT_NE(c, nullptr) << name;
    // The first column has nothing to be compared with. Positions are relative to the parent
    // widget, so the comparison counts on the columns having the same parent; strictly greater
    // than right() means that neighbours do not overlap.
    if (before) {
      EXPECT_EQ(c->geometry().top(), before->geometry().top()) << name;
      EXPECT_GT(c->geometry().left(), before->geometry().right()) << name;
    }
    before = c;
  }
  // Looks for the entry at any depth, so groups may be nested inside a column without breaking
  // this check.
  EXPECT_TRUE(f->control("COLUMN2")->isAncestorOf(f->control("DTRA:HABERES")));
  EXPECT_TRUE(f->control("COLUMN4")->isAncestorOf(f->control("DTRA:TIPOAPORTA")));
  // A three-digit code takes a narrow entry.
  EXPECT_LT(f->control("DTRA:CODCAT")->width() * 3, f->control("DTRA:DOCUMENTO")->width());
  // The whole form, "&Aceptar" included, fits the frame on a 1366x768
  // screen (its working area less the frame's menu and status bars and the
  // child window's own title).
  const QSize designed = f->minimumSize();
  // The minimum size is checked because the form cannot be made smaller than that, whatever room
  // the frame gives it.
  EXPECT_LE(designed.width(), 1340);
  EXPECT_LE(designed.height(), 680);
  QWidget* ok = f->control("OK");
  // The button's lower right corner is translated into the form's coordinates; falling outside the
  // form would mean the button is cut off.
  EXPECT_TRUE(f->rect().contains(ok->mapTo(f.get(), ok->rect().bottomRight())));
  f->cancel();
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// The line form and the lines from a payroll file read one table of
// options: a value of an option field is offered by the form exactly when
// add-lines takes it.
TEST_F(FichaDeclaraTraTest, TheFormAndAddLinesTakeTheSameOptionValues) {
  // addLines is given this declaration's key, so the declaration is stored first; the line form is
  // opened for the same company and month.
  Declaracion d;
  d.BPS = company.BPS;
  d.RUT = company.RUT;
  d.MES = sample::month(3, 2014);
  ASSERT_TRUE(sample::store(*ws, Label::Declaracion, d));
  auto form = openNew(d.MES);
  const QStringList header = {"PAIS", "TIPO", "DOCUMENTO", "DECLARA", "CONCEPTO", "TIPOREMUNERACION",
                              "TIPOAPORTA", "JORNALES", "HABERES", "OTROSHABERES", "TIPOAPORTACION"};
  // A row every rule takes: a worker who is not permanent, type 1.
  const QStringList good = {"1", "DO", "1000001", "2", "1", "1", "4", "30", "1000", "0", "1"};
  const LabelDef& def = labelDef(Label::DeclaraTra);
  int offered = 0;
  for (const LineOptionField& field : lineOptionFields()) {
    const QString name = QString::fromLatin1(field.field);
    // What the form can put in the field: the value each of its buttons sets.
    std::set<int64_t> values;
    const auto radios =
        form->findChildren<QRadioButton*>(QRegularExpression(QStringLiteral("^DTRA:%1:\\d+$").arg(name)));
    for (QRadioButton* r : radios) {
      // Clicking each button and reading the field back gives the value it really sets, which need
      // not be its position: the second button of TIPOAPORTA sets 4.
      r->click();
      values.insert(fieldInt(ws->buffer(Label::DeclaraTra), def.field(def.fieldIndex(field.field))));
    }
    // Two buttons setting the same value would leave the set smaller than the number of buttons.
    ASSERT_EQ(size_t(radios.size()), values.size());
    // The probes mix offered values with 0 and others past the options. A new option must have its
    // value added here, or it is never compared and the total at the end comes out short.
    for (int v : {0, 1, 2, 3, 4, 5, 6, 9, 99}) {
      SCOPED_TRACE(name.toStdString() + " " + std::to_string(v));
      const bool inForm = values.count(v) > 0;
      CsvTable t;
      t.separator = u',';
      t.header = header;
      QStringList row = good;
      // One column changes and the rest of the good row stays, so a refusal of this value can be
      // put down to this field.
      row[header.indexOf(name)] = QString::number(v);
      // The row is numbered 2, as the line after a header, and that number returns in the "Línea
      // 2" of the problem text.
      t.rows.push_back({2, row});
      folder.desk.messages.clear();
      exchange::AddLinesOptions checkOnly;
      // The same row is tried again and again, so nothing may be stored: an added line could make
      // later tries fail for another reason.
      checkOnly.store = false;
      const exchange::AddLinesResult r = exchange::addLines(*ws, d.BPS, d.BPSSUB, d.MES, t, checkOnly);
      // The exact text for this field and value is sought instead of an empty list of problems,
      // since a changed value may also break a rule between fields, which is not the question
      // here.
      const bool refusedValue = r.problems.contains(QStringLiteral("Línea 2: %1: %2 no es un valor admitido").arg(name).arg(v));
      // Works in both directions: an offered value that addLines refuses fails, and so does an
      // accepted value that the form lacks.
      EXPECT_EQ(inForm, !refusedValue) << r.problems.join(" | ").toStdString();
      offered += inForm;
    }
  }
  // One term for each option field, 17 in all. The comparison above would also hold if both sides
  // lost the same option; this count would not.
  EXPECT_EQ(2 + 5 + 4 + 3 + 3, offered);
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// What cannot be typed in looks so: the tickets of a month before 2014,
// the declaration's key and the descriptions have the window's colour
// behind them, the amounts and codes that can be typed the entries' own;
// numbers stand to the right, as in the lists, and a zero amount reads
// "0.00".
TEST_F(FichaDeclaraTraTest, EntriesThatCannotBeTypedInLookReadOnlyAndNumbersStandRight) {
  auto f = openNew(sample::month(12, 2013));
  const QColor window = f->palette().color(QPalette::Window);
  const QColor base = f->palette().color(QPalette::Base);
  // If the style gave both roles one colour, the comparisons below could not tell a read-only
  // entry from an editable one, so the test stops here.
  ASSERT_NE(window, base);
  // Base is the colour an entry paints behind its text, so this reads what the user sees and not
  // the read-only flag, which is checked separately.
  auto back = [&](const char* name) { return test::entry(f.get(), name)->palette().color(QPalette::Base); };
  for (const char* name : {"DTRA:TOTALTICKETS", "DTRA:MES", "DTRA:BPS", "TRA:APELLIDO1", "L:TRABAJADOR"}) {
    EXPECT_TRUE(test::entry(f.get(), name)->isReadOnly()) << name;
    EXPECT_EQ(back(name), window) << name;
  }
  for (const char* name : {"DTRA:HABERES", "DTRA:PAIS", "DTRA:DOCUMENTO"}) EXPECT_EQ(back(name), base) << name;
  for (const char* name : {"DTRA:HABERES", "DTRA:OTROSHABERES", "DTRA:APORTACION", "DTRA:PAIS", "DTRA:JORNALES"})
    EXPECT_TRUE(test::entry(f.get(), name)->alignment() & Qt::AlignRight) << name;
  // The document is text even when it consists of digits, so it does not stand to the right like
  // the numbers.
  EXPECT_FALSE(test::entry(f.get(), "DTRA:DOCUMENTO")->alignment() & Qt::AlignRight);
  EXPECT_EQ(test::shown(f.get(), "DTRA:OTROSHABERES"), "0.00");
  // A computed share reads "0.00" as well before any amount is typed, and not as an empty entry.
  EXPECT_EQ(test::shown(f.get(), "L:EMPRESA"), "0.00");
  f->cancel();
  // From January 2014 the tickets can be typed, and look it.
  auto g = openNew(sample::month(1, 2014));
  EXPECT_FALSE(test::entry(g.get(), "DTRA:TOTALTICKETS")->isReadOnly());
  // The same entry had the window's colour in December 2013, so its look must follow the month and
  // not be fixed for the control.
  EXPECT_EQ(test::entry(g.get(), "DTRA:TOTALTICKETS")->palette().color(QPalette::Base), base);
  g->cancel();
}

}  // namespace
}  // namespace vt
