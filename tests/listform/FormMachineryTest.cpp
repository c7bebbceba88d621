// The form machinery every form inherits: look-ups declared with a control,
// descriptions read at refresh, lists inside a form, refused values,
// untouched entries, cancel, view mode and the layout pieces.
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "listform/FormRegistry.h"
#include "listform/FormWindow.h"
#include "tests/support/FormDriving.h"
#include "tests/support/GuiScript.h"
#include "listform/ListWindow.h"
#include "data/Relations.h"
#include "tests/support/TestFolder.h"
#include "desk/OpenerModal.h"

namespace vt {
namespace {

// A countries list to choose from.
const ListDecl& paisesList() {
  static const ListDecl d{
      .name = "PruebaPaises",
      .procedure = "Paises",
      .title = "Paises",
      .label = Label::Paises,
      .status = "Browsing the Paises file",
      .columns = {{"Cod Pais", 36, Qt::AlignRight, "CODPAIS", "@n6"}, {"Pais", 80, Qt::AlignLeft, "PAIS", "@s20"}},
      .tabs = {{"Por Cod", Paises::CLAVECODPAIS.index, "CODPAIS"}},
      .buttons = {buttons::SelectOnly, buttons::Close},
  };
  return d;
}

// Declared ahead because linksList stores this function, while its definition comes later.
const FormDecl& linkForm();

// A worker's links, as a list inside the worker's form shows them.
const ListDecl& linksList() {
  // Ordered by country, type and document, the same three fields workerForm gives as the range, so
  // one worker's links can be cut out of the whole file. The single order has no caption, which
  // keeps the tab strip hidden.
  static const ListDecl d{
      .name = "PruebaEnlaces",
      .procedure = "Trabajadores",
      .title = "Enlaces",
      .label = Label::TrabEmpre,
      .status = "Browsing Records",
      .columns = {{"BPS", 65, Qt::AlignLeft, "BPS", "@s14"}, {"Ingreso", 40, Qt::AlignRight, "INGRESO", "@d6"}},
      .tabs = {{"", TrabEmpre::CLAVEPAISTIPODOCUMENTO.index, nullptr}},
      .buttons = {buttons::Insert, buttons::Change, buttons::Delete},
      .form = linkForm,
  };
  return d;
}

const FormDecl& linkForm() {
  // SetUp registers this form; the tests find its open window by the name PruebaEnlace.
  static const FormDecl d{
      .name = "PruebaEnlace",
      .procedure = "PruebaEnlace",
      .title = "Enlace",
      .label = Label::TrabEmpre,
      .tabs = {{"Empresa",
                {{ControlKind::Entry, "BPS:", "TEM:BPS", Label::TrabEmpre, "BPS", "@s14"},
                 {ControlKind::Entry, "Ingreso:", "TEM:INGRESO", Label::TrabEmpre, "INGRESO", "@d6"}}}},
  };
  return d;
}

// A worker form with the country look-up, the country's name, a value that
// is no field, groups, a second sheet with the links and a separator.
const FormDecl& workerForm() {
  // In the look-up of TRA:PAIS the first pair searches CODPAIS with the worker's PAIS, the second
  // brings the chosen CODPAIS back into PAIS, and the last list names the field blanked when the
  // list is cancelled. BUTTON1 opens the same list by hand. The range ties the inner list to the
  // worker's key, and reads fetches the country whose name PAI:PAIS shows.
  static const FormDecl d{
      .name = "PruebaTrabajador",
      .procedure = "PruebaTrabajador",
      .title = "Trabajador",
      .label = Label::Trabajadores,
      .tabs = {{"Datos",
                {{.kind = ControlKind::Entry, .prompt = "Pais:", .name = "TRA:PAIS", .label = Label::Trabajadores,
                  .field = "PAIS", .picture = "@n6", .status = "Pais del documento",
                  .lookup = LookupDecl{Label::Paises, Paises::CLAVECODPAIS, {{"CODPAIS", "PAIS"}}, {{"PAIS", "CODPAIS"}},
                                       paisesList, {"PAIS"}}},
                 {ControlKind::Lookup, "", "BUTTON1"},
                 {ControlKind::Display, "", "PAI:PAIS", Label::Paises, "PAIS", "@s20"},
                 {.kind = ControlKind::Entry, .prompt = "Documento:", .name = "TRA:DOCUMENTO",
                  .label = Label::Trabajadores, .field = "DOCUMENTO", .picture = "@s16"},
                 {.kind = ControlKind::Entry, .prompt = "Tipo:", .name = "TRA:TIPO", .label = Label::Trabajadores,
                  .field = "TIPO", .picture = "@s2", .sameRow = true},
                 {ControlKind::Line, "", "LINE1"},
                 {.kind = ControlKind::Group, .prompt = "Nombres", .name = "GROUP1",
                  .children = {{ControlKind::Entry, "Apellido:", "TRA:APELLIDO1", Label::Trabajadores, "APELLIDO1",
                                "@s30"},
                               {ControlKind::Entry, "Telefono:", "TRA:TELEFONO", Label::Trabajadores, "TELEFONO",
                                "@s20"}}},
                 {.kind = ControlKind::Display, .prompt = "Clave:", .name = "L:CLAVE",
                  .value = [](Workspace& ws) {
                    // Computed from the record buffer and backed by no field: country 1 with
                    // document 111 shows as 1-111.
                    const Trabajadores& t = ws.rec<Label::Trabajadores>();
                    return QString::number(t.PAIS) + '-' + t.DOCUMENTO.toQString();
                  }}}}},
      .below = {{.kind = ControlKind::Sheet, .prompt = "", .name = "SHEET2",
                 .children = {{.kind = ControlKind::Tab, .prompt = "Empresas", .name = "TAB2",
                               .children = {{.kind = ControlKind::List, .prompt = "", .name = "LISTA",
                                             .list = linksList,
                                             .range = {{"PAIS", "PAIS"}, {"TIPO", "TIPO"}, {"DOCUMENTO", "DOCUMENTO"}}}}}}}},
      .reads = {{Label::Paises, Paises::CLAVECODPAIS, Label::Trabajadores, {{"CODPAIS", "PAIS"}}}},
  };
  return d;
}

// The list a modal look-up shows (the host may wrap it in a dialog).
ListWindow* modalList(QWidget* w) {
  if (auto* l = qobject_cast<ListWindow*>(w)) return l;
  return w->findChild<ListWindow*>();
}

// Chooses row `row` of the next look-up list, or cancels it (-1).
void answerLookUp(int row) {
  // Arm this before the action that opens the list, because that action does not return until the
  // list has been closed.
  test::whenModal([row](QWidget* w) {
    ListWindow* l = modalList(w);
    if (!l) {
      ADD_FAILURE() << "no list";
      // Closing the unexpected window ends its modal loop; otherwise the test would hang instead
      // of failing.
      w->close();
      return;
    }
    if (row < 0) {
      l->finish(Response::Cancelled);
      return;
    }
    // Rows count from 0 in code order, so with the countries of SetUp row 1 is Argentina, code 2.
    l->setCurrent(row);
    l->choose();
  });
}

// Logs each hook the form calls, in order, so that tests can compare the whole sequence. The two
// flags let a test refuse a save or the insertion of a detail.
class WorkerForm : public FormWindow {
 public:
  WorkerForm(Workspace& ws, Request r) : FormWindow(ws, workerForm(), r) {}
  QStringList calls;
  bool allowSave = true;
  bool allowInsert = true;

 protected:
  bool react(const ControlDecl& c, bool saving) override {
    // The suffix tells a reaction during the pass over the entries at save from one after the user
    // leaves an entry.
    calls << QString::fromLatin1(c.name) + (saving ? " saving" : "");
    // Never refuses, so when a test sees a save stop, the cause lies in the form machinery and not
    // in this hook.
    return true;
  }
  bool checkBeforeSave() override {
    calls << "check";
    return allowSave;
  }
  bool mayInsertDetail(const ControlDecl& c) override {
    calls << "may " + QString::fromLatin1(c.name);
    return allowInsert;
  }
  void primeDetail(const ControlDecl&, char* record) override {
    // The cast holds because the form's only list shows TrabEmpre records. No other code here sets
    // INGRESO, so finding this value in a new link proves the hook ran.
    reinterpret_cast<TrabEmpre*>(record)->INGRESO = 2460000;
  }
  void detailEnded(const ControlDecl& c, Request, Response resp) override {
    // Any response other than Completed is logged as cancelled.
    calls << "ended " + QString::fromLatin1(c.name) + (resp == Response::Completed ? " completed" : " cancelled");
  }
  void opened() override { calls << "opened"; }
};

class FormMachinery : public ::testing::Test {
 protected:
  // Leaves two countries, two workers and three links: 100 and 200 belong to document 111, 300 to
  // document 222. Tests on ranges and on stored links count on exactly this split.
  void SetUp() override {
    registerForm(linkForm());
    ws = folder.workspace();
    country(1, "Uruguay");
    country(2, "Argentina");
    worker(1, "DO", "111", "Perez");
    worker(1, "DO", "222", "Gomez");
    link("100", 1, "DO", "111");
    link("200", 1, "DO", "111");
    link("300", 1, "DO", "222");
  }
  void country(uint16_t code, const char* name) {
    // Clearing first keeps values of the previously added record out of the new one; worker and
    // link do the same.
    ws->clear(Label::Paises);
    ws->rec<Label::Paises>().CODPAIS = code;
    ws->rec<Label::Paises>().PAIS = name;
    ASSERT_TRUE(ws->add(Label::Paises));
  }
  void worker(uint16_t pais, const char* tipo, const char* doc, const char* surname) {
    ws->clear(Label::Trabajadores);
    auto& t = ws->rec<Label::Trabajadores>();
    t.PAIS = pais;
    t.TIPO = tipo;
    t.DOCUMENTO = doc;
    t.APELLIDO1 = surname;
    ASSERT_TRUE(ws->add(Label::Trabajadores));
  }
  void link(const char* bps, uint16_t pais, const char* tipo, const char* doc) {
    ws->clear(Label::TrabEmpre);
    auto& l = ws->rec<Label::TrabEmpre>();
    l.BPS = bps;
    l.PAIS = pais;
    l.TIPO = tipo;
    l.DOCUMENTO = doc;
    ASSERT_TRUE(ws->add(Label::TrabEmpre));
  }
  // Makes a worker of country 1 and type DO the current record. Call it before building a form
  // with Change or View, since the form works on whatever the buffer holds.
  void readWorker(const char* doc) {
    ws->clear(Label::Trabajadores);
    auto& t = ws->rec<Label::Trabajadores>();
    t.PAIS = 1;
    t.TIPO = "DO";
    t.DOCUMENTO = doc;
    ASSERT_TRUE(ws->fetch(Label::Trabajadores, Trabajadores::CLAVEPAISTIPODOCUMENTO));
  }
  QStringList storedLinks() {
    QStringList out;
    // Read in BPS order, so the result can be compared as a list, for example 100:111, 200:111,
    // 300:222. At most 100 links are read.
    auto c = ws->cursor(Label::TrabEmpre, TrabEmpre::CLAVEBPSRUT);
    std::vector<Row> rows;
    EXPECT_TRUE(c->forward(nullptr, 100, rows));
    for (const Row& r : rows) {
      const auto& l = *reinterpret_cast<const TrabEmpre*>(r.record.data());
      out << l.BPS.toQString() + ":" + l.DOCUMENTO.toQString();
    }
    return out;
  }
  static QLineEdit* entry(FormWindow& f, const char* name) {
    // Null when the name is unknown or the control is no line edit. Display controls such as
    // PAI:PAIS are line edits too and can be read through this.
    return qobject_cast<QLineEdit*>(f.control(QString::fromLatin1(name)));
  }
  // Types into the entry and leaves it with Tab, which accepts it.
  static void type(QLineEdit* e, const QString& text) {
    e->setFocus();
    // Selecting everything makes the typed keys replace the old text instead of adding to it.
    e->selectAll();
    QTest::keyClicks(e, text);
    test::leave(e);
  }
  static QStringList rows(ListWindow* l) {
    QStringList out;
    // Takes the first column only, which is BPS in the links list.
    for (int r = 0; r < l->model().rowCount(); ++r) out << l->model().text(r, 0);
    return out;
  }
  // Must stay above the workspace: members are destroyed in reverse order, so the workspace goes
  // before the folder its files are in.
  test::TestFolder folder;
  std::unique_ptr<Workspace> ws;
};

TEST_F(FormMachinery, CountryZeroAndAKnownCountryNeedNoList) {
  struct Case {
    const char* typed;
    uint16_t stored;
    const char* name;
  };
  // 0 stands for no country and passes with an empty name; 2 is found by its key. Neither may open
  // the list, and no answer is armed for one.
  for (const Case& c : {Case{"0", 0, ""}, Case{"2", 2, "Argentina"}}) {
    readWorker("111");
    WorkerForm f(*ws, Request::Change);
    f.show();
    type(entry(f, "TRA:PAIS"), c.typed);
    EXPECT_EQ(vt::topDialog(), nullptr);
    EXPECT_EQ(ws->rec<Label::Trabajadores>().PAIS, c.stored) << c.typed;
    EXPECT_EQ(entry(f, "PAI:PAIS")->text(), c.name) << c.typed;
    f.cancel();
  }
  EXPECT_TRUE(folder.desk.messages.empty());
}

TEST_F(FormMachinery, AnUnknownCountryOpensTheListAndTheChoiceReplacesIt) {
  readWorker("111");
  WorkerForm f(*ws, Request::Change);
  f.show();
  // Country 7 is not stored, so leaving the entry opens the list. Row 1 then puts code 2 in place
  // of the typed 7 in the record, the entry and the description.
  answerLookUp(1);
  type(entry(f, "TRA:PAIS"), "7");
  EXPECT_EQ(ws->rec<Label::Trabajadores>().PAIS, 2);
  EXPECT_EQ(entry(f, "TRA:PAIS")->text(), "2");
  EXPECT_EQ(entry(f, "PAI:PAIS")->text(), "Argentina");
  EXPECT_TRUE(f.calls.contains("TRA:PAIS"));
}

TEST_F(FormMachinery, ALookUpListOpensWhereTheTypedValueWouldStand) {
  country(5, "Chile");
  country(7, "Peru");
  struct Case {
    const char* typed;
    int highlighted;  // and chosen by Enter
  };
  // The codes stored are 1, 2, 5 and 7. For 4 the next higher one is 5, for 6 it is 7, and 9 lies
  // past the end, so the last row is highlighted.
  const Case cases[] = {{"4", 5}, {"6", 7}, {"9", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    WorkerForm f(*ws, Request::Insert);
    f.show();
    // Stays at -1 if the list never opens, which matches none of the cases.
    int seen = -1;
    test::whenModal([&seen](QWidget* w) {
      ListWindow* l = modalList(w);
      ASSERT_NE(l, nullptr);
      // The cell holds the number formatted by its picture, so blanks are removed before it is
      // converted.
      seen = l->model().text(l->current(), 0).trimmed().toInt();
      QTest::keyClick(l->view(), Qt::Key_Return);
    });
    type(entry(f, "TRA:PAIS"), c.typed);
    EXPECT_EQ(seen, c.highlighted);
    EXPECT_EQ(ws->rec<Label::Trabajadores>().PAIS, c.highlighted);
    f.cancel();
  }
}

TEST_F(FormMachinery, ACancelledLookUpBlanksFocusesBackAndStopsTheSave) {
  readWorker("111");
  WorkerForm f(*ws, Request::Change);
  f.show();
  // Set without leaving the entry, so the look-up first happens when accept goes through the
  // entries.
  entry(f, "TRA:PAIS")->setText("7");
  entry(f, "TRA:APELLIDO1")->setText("Otro");
  answerLookUp(-1);
  f.accept();
  EXPECT_FALSE(f.hasFinished());
  EXPECT_EQ(ws->rec<Label::Trabajadores>().PAIS, 0);  // blanked as declared
  EXPECT_EQ(f.focusWidget(), entry(f, "TRA:PAIS"));
  EXPECT_FALSE(f.calls.contains("TRA:PAIS saving"));  // the pass stopped at the look-up
  // Nothing was written.
  auto other = folder.workspace();
  other->rec<Label::Trabajadores>() = Trabajadores{};
  other->rec<Label::Trabajadores>().PAIS = 1;
  other->rec<Label::Trabajadores>().TIPO = "DO";
  other->rec<Label::Trabajadores>().DOCUMENTO = "111";
  ASSERT_TRUE(other->fetch(Label::Trabajadores, Trabajadores::CLAVEPAISTIPODOCUMENTO));
  EXPECT_EQ(other->rec<Label::Trabajadores>().APELLIDO1.toQString(), "Perez");
}

TEST_F(FormMachinery, TheLookUpButtonTakesTheScreenAndTheChoice) {
  readWorker("111");
  WorkerForm f(*ws, Request::Change);
  f.show();
  // Not yet accepted by leaving the entry. The button has to take the whole screen into the record
  // before the list opens, or this text would be missing from the buffer checked below.
  entry(f, "TRA:APELLIDO1")->setText("Escrito");
  answerLookUp(1);
  QTest::mouseClick(qobject_cast<QPushButton*>(f.control("BUTTON1")), Qt::LeftButton);
  EXPECT_EQ(ws->rec<Label::Trabajadores>().PAIS, 2);
  EXPECT_EQ(ws->rec<Label::Trabajadores>().APELLIDO1.toQString(), "Escrito");
  EXPECT_EQ(entry(f, "PAI:PAIS")->text(), "Argentina");
}

TEST_F(FormMachinery, TheDescriptionIsReadAtOpeningAndAMissShowsBlank) {
  // The Paises buffer holds another country's name from before.
  ws->rec<Label::Paises>().CODPAIS = 2;
  // Without a read at opening the form would show this name, although worker 111 belongs to
  // country 1, Uruguay.
  ws->rec<Label::Paises>().PAIS = "Argentina";
  readWorker("111");
  {
    WorkerForm f(*ws, Request::Change);
    EXPECT_EQ(entry(f, "PAI:PAIS")->text(), "Uruguay");
    f.cancel();
  }
  // Changed in the buffer only. The failed read must blank the name, not leave the one from an
  // earlier country standing.
  ws->rec<Label::Trabajadores>().PAIS = 9;  // no such country
  WorkerForm g(*ws, Request::View);
  EXPECT_EQ(entry(g, "PAI:PAIS")->text(), "");
  EXPECT_TRUE(folder.desk.messages.empty());
}

TEST_F(FormMachinery, ANumberOutsideWhatTheFieldOrFileHoldsIsRefused) {
  struct Case {
    const char* typed;
    const char* message;  // empty: accepted
  };
  // 65537 does not fit the 16-bit field and would wrap to 1, a country that exists, so the number
  // must be checked before it is stored. 1000 fits the field but exceeds the limit of 999.
  const Case cases[] = {
      {"65537", "ATENCION / El valor debe estar entre 0 y 999"},
      {"1000", "ATENCION / El valor debe estar entre 0 y 999"},
      {"1.5", "ATENCION / El valor debe ser un número entero"},
      {"abc", "ATENCION / El valor no es un número"},
      {"999", ""},
  };
  for (const Case& c : cases) {
    readWorker("111");
    folder.desk.messages.clear();
    WorkerForm f(*ws, Request::Change);
    f.show();
    // 999 is a good number but no country: its list opens and is left.
    if (!*c.message) answerLookUp(-1);
    type(entry(f, "TRA:PAIS"), c.typed);
    if (*c.message) {
      EXPECT_EQ(folder.desk.lines(), QStringList{c.message}) << c.typed;
      // After a refusal both the record and the entry are back at the country read from the file.
      EXPECT_EQ(ws->rec<Label::Trabajadores>().PAIS, 1) << c.typed;
      EXPECT_EQ(entry(f, "TRA:PAIS")->text(), "1") << c.typed;
    } else {
      EXPECT_TRUE(folder.desk.messages.empty()) << c.typed;
      EXPECT_EQ(ws->rec<Label::Trabajadores>().PAIS, 0) << c.typed;  // unknown, list cancelled: blanked
    }
    f.cancel();
  }
}

TEST_F(FormMachinery, ARefusedNumberStopsTheSave) {
  readWorker("111");
  WorkerForm f(*ws, Request::Change);
  f.show();
  // Put in without leaving the entry, so the refusal has to come from accept itself. Forced into
  // 16 bits, 70000 would become 4464.
  entry(f, "TRA:PAIS")->setText("70000");
  f.accept();
  EXPECT_FALSE(f.hasFinished());
  EXPECT_EQ(folder.desk.lines(), QStringList{"ATENCION / El valor debe estar entre 0 y 999"});
  EXPECT_EQ(ws->rec<Label::Trabajadores>().PAIS, 1);
}

TEST_F(FormMachinery, CheckBeforeSaveRunsFirstAndCanKeepTheFormOpen) {
  readWorker("111");
  WorkerForm f(*ws, Request::Change);
  f.show();
  f.allowSave = false;
  entry(f, "TRA:APELLIDO1")->setText("Nuevo");
  f.accept();
  EXPECT_FALSE(f.hasFinished());
  // No reaction is logged, so the refusal came before the pass over the entries began.
  EXPECT_EQ(f.calls, QStringList({"opened", "check"}));
  // The screen was not even taken.
  EXPECT_EQ(ws->rec<Label::Trabajadores>().APELLIDO1.toQString(), "Perez");
  f.allowSave = true;
  f.accept();
  EXPECT_EQ(f.response(), Response::Completed);
  // Positions 0 and 1 hold opened and the refused check; the second accept begins at position 2.
  EXPECT_EQ(f.calls.mid(2, 2), QStringList({"check", "TRA:PAIS saving"}));
}

TEST_F(FormMachinery, CancelRestoresEveryBufferTheFormChanged) {
  // Opening the form for worker 111 reads Uruguay into this buffer as the description, so a cancel
  // has to bring back this record as well as the edited one.
  ws->rec<Label::Paises>().CODPAIS = 2;
  ws->rec<Label::Paises>().PAIS = "Argentina";
  readWorker("111");
  // A copy, not a reference, because the form goes on to change the buffer itself.
  const Trabajadores before = ws->rec<Label::Trabajadores>();
  WorkerForm f(*ws, Request::Change);
  f.show();
  type(entry(f, "TRA:APELLIDO1"), "Cambiado");
  f.cancel();
  EXPECT_EQ(ws->rec<Label::Trabajadores>().APELLIDO1, before.APELLIDO1);
  EXPECT_EQ(ws->rec<Label::Paises>().PAIS.toQString(), "Argentina");
}

TEST_F(FormMachinery, AStoredTextLongerThanTheEntryIsKeptUnlessEdited) {
  readWorker("111");
  // 29 characters, while the entry's picture shows 20. The shown part ends with the blank after
  // interno.
  ws->rec<Label::Trabajadores>().TELEFONO = "099 123 456 interno 12 y 13 x";
  ASSERT_TRUE(ws->put(Label::Trabajadores));
  // The untouched round has to come first, since the edited one replaces the long text in the
  // file.
  for (bool edit : {false, true}) {
    readWorker("111");
    WorkerForm f(*ws, Request::Change);
    f.show();
    EXPECT_EQ(entry(f, "TRA:TELEFONO")->maxLength(), 20);
    EXPECT_EQ(entry(f, "TRA:TELEFONO")->text(), "099 123 456 interno ");
    // Changes another field so that accept has something to write; the telephone must survive that
    // with all 29 characters.
    entry(f, "TRA:APELLIDO1")->setText("Otro");
    if (edit) entry(f, "TRA:TELEFONO")->setText("2900 1234");
    f.accept();
    ASSERT_EQ(f.response(), Response::Completed);
    readWorker("111");
    EXPECT_EQ(ws->rec<Label::Trabajadores>().TELEFONO.toQString(),
              edit ? "2900 1234" : "099 123 456 interno 12 y 13 x");
  }
}

TEST_F(FormMachinery, ViewModeReactsToNothing) {
  readWorker("111");
  WorkerForm f(*ws, Request::View);
  f.show();
  QLineEdit* pais = entry(f, "TRA:PAIS");
  ASSERT_TRUE(pais->isReadOnly());
  // Return and Ctrl+H would accept the entry or recall an earlier value in an editable form; here
  // the log must still hold nothing but opened.
  pais->setFocus();
  QTest::keyClick(pais, Qt::Key_Return);
  QTest::keyClick(pais, Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(f.calls, QStringList{"opened"});
  EXPECT_FALSE(f.control("BUTTON1")->isEnabled());
  ListWindow* l = f.innerList("LISTA");
  ASSERT_NE(l, nullptr);
  for (ButtonRole r : {ButtonRole::Insert, ButtonRole::Change, ButtonRole::Delete})
    EXPECT_FALSE(l->button(r)->isEnabled()) << roleName(r);
  l->view()->setFocus();
  // Keys and direct calls do not go through the disabled buttons, so each way to insert, change or
  // delete is tried by itself.
  for (auto [key, mods] : {std::pair{Qt::Key_Insert, Qt::NoModifier}, std::pair{Qt::Key_Delete, Qt::NoModifier},
                           std::pair{Qt::Key_Return, Qt::ControlModifier}})
    QTest::keyClick(l->view(), key, mods);
  l->insert();
  l->remove();
  EXPECT_EQ(test::shownWindow<FormWindow>("PruebaEnlace"), nullptr);
  EXPECT_EQ(storedLinks().size(), 3);
  EXPECT_TRUE(folder.desk.messages.empty());
}

TEST_F(FormMachinery, AReadErrorIsReportedNotTakenForAMiss) {
  // Opened before the table is dropped, so that the failure comes from reading an open file and
  // not from opening it.
  ASSERT_TRUE(ws->open(Label::Paises));
  readWorker("111");
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(folder.file("Paises").toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "DROP TABLE Paises", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  folder.desk.messages.clear();
  WorkerForm f(*ws, Request::Change);
  f.show();
  // The description: said once, however often the form refreshes.
  ASSERT_EQ(folder.desk.messages.size(), 1u);
  EXPECT_TRUE(folder.desk.lines().front().startsWith("Record Retrieval Error / "));
  // The look-up: said, no list opened, the save stopped.
  entry(f, "TRA:APELLIDO1")->setText("Otro");
  f.accept();
  EXPECT_EQ(vt::topDialog(), nullptr);
  EXPECT_FALSE(f.hasFinished());
  // One message from opening and one from the save. The second must not open the list, as a
  // missing country would.
  EXPECT_EQ(folder.desk.messages.size(), 2u);
  EXPECT_TRUE(folder.desk.lines().last().startsWith("Record Retrieval Error / "));
  // A miss followed by a cancelled list would have set this to 0.
  EXPECT_EQ(ws->rec<Label::Trabajadores>().PAIS, 1);  // nothing blanked
}

TEST_F(FormMachinery, AViewedRecordsDetailOpensForViewingOnly) {
  readWorker("111");
  WorkerForm f(*ws, Request::View);
  f.show();
  EXPECT_EQ(ws->procedure(), "PruebaTrabajador");
  ListWindow* l = f.innerList("LISTA");
  // Row 1 of this worker's links is 200, which the detail must show.
  l->setCurrent(1);
  // Emitted on the view directly, so the test does not depend on where the row is drawn.
  emit l->view()->doubleClicked(l->model().index(1, 0));
  FormWindow* d = test::shownWindow<FormWindow>("PruebaEnlace");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->request(), Request::View);
  EXPECT_EQ(entry(*d, "TEM:BPS")->text(), "200");
  EXPECT_TRUE(entry(*d, "TEM:BPS")->isReadOnly());
  // Accepting a viewed record closes it without adding a link.
  d->accept();
  EXPECT_EQ(storedLinks().size(), 3);
}

TEST_F(FormMachinery, LeavingAReadOnlyEntryDoesNotReactAndHistoryLeavesItAlone) {
  readWorker("111");
  // Supplies a blank record as history. If Ctrl+H reached the read-only entry, its text would be
  // replaced by the blank one.
  ws->history(Label::Trabajadores).assign(labelDef(Label::Trabajadores).size, 0);
  clearRecord(labelDef(Label::Trabajadores), ws->history(Label::Trabajadores).data());
  WorkerForm f(*ws, Request::Change);
  f.show();
  QLineEdit* doc = entry(f, "TRA:DOCUMENTO");
  // Typed into, then made read-only (as a key is once a detail exists).
  doc->setFocus();
  // Moves behind the last digit, so the 9 turns 111 into 1119.
  QTest::keyClick(doc, Qt::Key_End);
  QTest::keyClicks(doc, "9");
  doc->setReadOnly(true);
  QTest::keyClick(doc, Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(doc->text(), "1119");
  // The entry still holds a typed change at this point, yet leaving it must neither store the text
  // nor call react.
  test::leave(doc);
  EXPECT_EQ(ws->rec<Label::Trabajadores>().DOCUMENTO.toQString(), "111");
  EXPECT_EQ(f.calls, QStringList{"opened"});
}

TEST_F(FormMachinery, TheInnerListShowsTheRecordsDetailsAndPrimesNewOnes) {
  readWorker("111");
  WorkerForm f(*ws, Request::Change);
  f.show();
  ListWindow* l = f.innerList("LISTA");
  ASSERT_NE(l, nullptr);
  // Link 300 belongs to document 222 and has to be left out by the range.
  EXPECT_EQ(rows(l), QStringList({"100", "200"}));
  EXPECT_FALSE(l->tabs()->isVisible());  // one order without a caption
  EXPECT_EQ(l->windowTitle(), "Trabajador");
  // The key typed over is not the range: the list keeps the key as read.
  entry(f, "TRA:DOCUMENTO")->setText("999");
  l->insert();
  FormWindow* d = test::shownWindow<FormWindow>("PruebaEnlace");
  ASSERT_NE(d, nullptr);
  // The new link takes the key the worker was read with, not the 999 on the screen; otherwise it
  // would belong to a worker that is not in the file.
  EXPECT_EQ(ws->rec<Label::TrabEmpre>().DOCUMENTO.toQString(), "111");
  EXPECT_EQ(ws->rec<Label::TrabEmpre>().PAIS, 1);
  EXPECT_EQ(ws->rec<Label::TrabEmpre>().INGRESO, 2460000);  // primeDetail
  entry(*d, "TEM:BPS")->setText("400");
  d->accept();
  ASSERT_EQ(d->response(), Response::Completed);
  // Lets the list handle the end of the detail form and read its rows again.
  QApplication::processEvents();
  EXPECT_EQ(rows(l), QStringList({"100", "200", "400"}));
  EXPECT_EQ(f.calls.filter("ended"), QStringList{"ended LISTA completed"});
  EXPECT_TRUE(storedLinks().contains("400:111"));
}

TEST_F(FormMachinery, TheCheckBeforeAgregaGuardsButtonKeyAndMenuAlike) {
  readWorker("111");
  WorkerForm f(*ws, Request::Change);
  f.show();
  f.allowInsert = false;
  ListWindow* l = f.innerList("LISTA");
  // The button, the Insert key and the menu must each ask mayInsertDetail once. Three log lines
  // and no open detail form show that none goes round the hook.
  QTest::mouseClick(l->button(ButtonRole::Insert), Qt::LeftButton);
  l->view()->setFocus();
  QTest::keyClick(l->view(), Qt::Key_Insert);
  l->contextMenu()->findChild<QAction*>("Insert")->trigger();
  EXPECT_EQ(f.calls.filter("may"), QStringList({"may LISTA", "may LISTA", "may LISTA"}));
  EXPECT_EQ(test::shownWindow<FormWindow>("PruebaEnlace"), nullptr);
}

TEST_F(FormMachinery, DetailsAddedToANewRecordLockItsKeyAndGoWithACancel) {
  WorkerForm f(*ws, Request::Insert);
  f.show();
  // Typed and left, so that the look-up accepts country 1 before any detail is added.
  type(entry(f, "TRA:PAIS"), "1");
  entry(f, "TRA:DOCUMENTO")->setText("333");
  entry(f, "TRA:TIPO")->setText("DO");
  ListWindow* l = f.innerList("LISTA");
  for (const char* bps : {"500", "600"}) {
    l->insert();
    FormWindow* d = test::shownWindow<FormWindow>("PruebaEnlace");
    ASSERT_NE(d, nullptr);
    // A new worker has no key read from the file, so here the detail's key comes from the screen,
    // unlike the case of a changed record.
    EXPECT_EQ(ws->rec<Label::TrabEmpre>().DOCUMENTO.toQString(), "333");
    entry(*d, "TEM:BPS")->setText(bps);
    d->accept();
    ASSERT_EQ(d->response(), Response::Completed);
    QApplication::processEvents();
  }
  // The details are in the file before their worker has been saved, which is why a cancel must
  // delete them.
  EXPECT_TRUE(storedLinks().contains("500:333"));
  // Changing a key entry now would cut the stored links off from their worker, so all three are
  // locked along with the look-up button. Entries outside the key stay open.
  for (const char* name : {"TRA:PAIS", "TRA:DOCUMENTO", "TRA:TIPO"}) EXPECT_TRUE(entry(f, name)->isReadOnly()) << name;
  EXPECT_FALSE(f.control("BUTTON1")->isEnabled());
  EXPECT_FALSE(entry(f, "TRA:APELLIDO1")->isReadOnly());
  f.cancel();
  // Both added links are gone and the three from SetUp are untouched.
  EXPECT_EQ(storedLinks(), QStringList({"100:111", "200:111", "300:222"}));
}

TEST_F(FormMachinery, DetailsThatCannotGoKeepTheNewRecordsFormOpen) {
  WorkerForm f(*ws, Request::Insert);
  f.show();
  entry(f, "TRA:DOCUMENTO")->setText("333");
  entry(f, "TRA:TIPO")->setText("DO");
  ListWindow* l = f.innerList("LISTA");
  l->insert();
  FormWindow* d = test::shownWindow<FormWindow>("PruebaEnlace");
  ASSERT_NE(d, nullptr);
  entry(*d, "TEM:BPS")->setText("500");
  d->accept();
  ASSERT_EQ(d->response(), Response::Completed);
  QApplication::processEvents();
  for (Label x : relatedLabels(Label::TrabEmpre)) ws->open(x);  // the files exist, as at start-up
  auto other = folder.workspace();
  // Held from a second workspace, so the cancel below cannot delete the detail it has to remove.
  ASSERT_TRUE(other->lock(Label::TrabEmpre, 1));  // another station holds the files
  folder.desk.messages.clear();
  f.cancel();
  // Closing now would leave link 500 without a worker, so the form stays open after its one
  // message.
  EXPECT_FALSE(f.hasFinished());
  ASSERT_EQ(folder.desk.messages.size(), 1u) << folder.desk.lines().join('\n').toStdString();
  EXPECT_TRUE(folder.desk.lines().front().startsWith("Transaction cancelled / "));
  other->unlock(Label::TrabEmpre);
  // The refused cancel removed nothing; with the lock released the same call succeeds.
  EXPECT_TRUE(storedLinks().contains("500:333"));
  f.cancel();
  EXPECT_TRUE(f.hasFinished());
  EXPECT_FALSE(storedLinks().contains("500:333"));
}

TEST_F(FormMachinery, GroupsSheetsRowsAndValuesThatAreNoField) {
  readWorker("111");
  WorkerForm f(*ws, Request::Change);
  f.show();
  auto* group = qobject_cast<QGroupBox*>(f.control("GROUP1"));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->title(), "Nombres");
  EXPECT_TRUE(group->isAncestorOf(f.control("TRA:APELLIDO1")));
  // Disabling the box must reach the entries inside it, which shows that they are its children and
  // not merely drawn there.
  group->setEnabled(false);
  EXPECT_FALSE(f.control("TRA:TELEFONO")->isEnabled());
  auto* sheet = qobject_cast<QTabWidget*>(f.control("SHEET2"));
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->tabText(0), "Empresas");
  EXPECT_TRUE(f.findChild<QTabWidget*>("Sheet")->isVisible());
  EXPECT_TRUE(sheet->isVisible());  // both sheets at once
  // Side by side: the type's entry is on the document's row.
  EXPECT_EQ(f.control("TRA:TIPO")->geometry().center().y(), f.control("TRA:DOCUMENTO")->geometry().center().y());
  // The value function ran on the record read above: country 1, a dash, document 111.
  EXPECT_EQ(entry(f, "L:CLAVE")->text(), "1-111");
  EXPECT_EQ(f.control("TRA:PAIS")->statusTip(), "Pais del documento");
  ASSERT_NE(f.control("LINE1"), nullptr);
}

TEST_F(FormMachinery, TabGoesIntoASheetsListNeverOntoItsTabHeader) {
  readWorker("111");
  WorkerForm f(*ws, Request::Change);
  f.show();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  // The last control before the lower sheet hands the focus to its list.
  f.control("TRA:TELEFONO")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ListWindow* list = f.innerList("LISTA");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), list->view());
  // A whole round of Tab from the first entry stops on no tab header and
  // passes the list's own buttons.
  f.control("TRA:PAIS")->setFocus();
  QStringList round;
  // The first pass is let through because focus starts on the entry that also ends the round. The
  // limit of 30 stops the loop if focus never comes back.
  for (int i = 0; i < 30 && (i == 0 || QApplication::focusWidget() != f.control("TRA:PAIS")); ++i) {
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    // Checked before each Tab, so the failure message names the stops made up to the header.
    EXPECT_EQ(qobject_cast<QTabBar*>(w), nullptr) << "on a tab header after " << round.join(", ").toStdString();
    round << w->objectName();
    QTest::keyClick(w, Qt::Key_Tab);
  }
  EXPECT_TRUE(round.contains("Insert")) << round.join(", ").toStdString();
  EXPECT_TRUE(round.contains("OK")) << round.join(", ").toStdString();
  f.cancel();
}

TEST_F(FormMachinery, KeyEntriesHoldTheirWidestText) {
  WorkerForm f(*ws, Request::Insert);
  f.show();
  QLineEdit* doc = entry(f, "TRA:DOCUMENTO");
  // The entry's picture allows 16 characters, and W is about the widest letter, so this is the
  // longest text it must show without scrolling.
  doc->setText(QString(16, u'W'));
  EXPECT_GE(doc->width(), doc->fontMetrics().horizontalAdvance(doc->text()));
}

TEST_F(FormMachinery, AListIsNoWiderThanDesignedAndItsColumnsScroll) {
  // A copy, because linksList returns one shared declaration that other tests use as it is.
  ListDecl wide = linksList();
  wide.columns.push_back({"Mucho", 900, Qt::AlignLeft, "DOCUMENTO", "@s16"});
  wide.width = 200;
  ListWindow l(*ws, wide, Request::None);
  // The added column alone is 900 wide against a declared width of 200, so the window may not
  // demand room for all its columns.
  EXPECT_LT(l.minimumWidth(), 900);
}

const FormDecl& lineForm() {
  // The amount is shown with two decimals while the file can hold more. The second entry lets a
  // test change the record without touching the amount.
  static const FormDecl d{
      .name = "PruebaLinea",
      .procedure = "PruebaLinea",
      .title = "Linea",
      .label = Label::DeclaraTra,
      .tabs = {{"Linea",
                {{ControlKind::Entry, "Jornales:", "DTRA:JORNALES", Label::DeclaraTra, "JORNALES", "@n-5"},
                 {ControlKind::Entry, "Haberes:", "DTRA:HABERES", Label::DeclaraTra, "HABERES", "@n_10.2"}}}},
  };
  return d;
}

TEST_F(FormMachinery, AnAmountTheUserDidNotTouchKeepsItsStoredValue) {
  struct Case {
    const char* typed;  // nullptr: the amount is left as shown
    double stored;
  };
  // 1234.5678 appears as 1234.57. Reading the untouched entry back would store the rounded figure,
  // so only an edited amount may be taken from the screen.
  for (const Case& c : {Case{nullptr, 1234.5678}, Case{"10.5", 10.5}}) {
    ws->clear(Label::DeclaraTra);
    ws->rec<Label::DeclaraTra>().BPS = "100";
    ws->rec<Label::DeclaraTra>().HABERES = 1234.5678;
    ASSERT_TRUE(ws->add(Label::DeclaraTra));
    FormWindow f(*ws, lineForm(), Request::Change);
    f.show();
    EXPECT_EQ(entry(f, "DTRA:HABERES")->text(), "1234.57");
    // Gives accept a real change to write in both rounds.
    entry(f, "DTRA:JORNALES")->setText("20");
    if (c.typed) entry(f, "DTRA:HABERES")->setText(c.typed);
    f.accept();
    ASSERT_EQ(f.response(), Response::Completed);
    auto other = folder.workspace();
    // Fetched by its position through a second workspace, so the comparison is with the file and
    // not with the form's buffer.
    ASSERT_TRUE(other->reget(Label::DeclaraTra, ws->position(Label::DeclaraTra)));
    // Exact comparison works: the untouched value is never turned into text and back, and 10.5 has
    // an exact binary form.
    EXPECT_EQ(other->rec<Label::DeclaraTra>().HABERES, c.stored);
    EXPECT_EQ(other->rec<Label::DeclaraTra>().JORNALES, 20);
    // Removes the record so that the next round can add its own with the same BPS.
    ASSERT_TRUE(ws->erase(Label::DeclaraTra));
  }
}

TEST_F(FormMachinery, AListWhoseReadFailsSaysSo) {
  ASSERT_TRUE(ws->open(Label::Paises));
  {
    // Another client drops the table behind the program's back.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(folder.file("Paises").toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "DROP TABLE Paises", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  folder.desk.messages.clear();
  // The list reads its rows while it is being built, so the one message is already there before
  // any show.
  ListWindow l(*ws, paisesList(), Request::None);
  ASSERT_EQ(folder.desk.messages.size(), 1u);
  // Only the beginning and the end are compared; the error details between them are left open.
  EXPECT_TRUE(folder.desk.lines().front().startsWith("Record Retrieval Error / Error: ("));
  EXPECT_TRUE(folder.desk.lines().front().endsWith("attempting to access a record from the Paises file.  Returning to previous window."));
}

}  // namespace
}  // namespace vt
