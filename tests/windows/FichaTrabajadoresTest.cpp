// The workers list, the worker form with its companies and the link form,
// driven as a user drives them.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/Companies.h"
#include "windows/FichaTrabEmpre.h"
#include "windows/FichaTrabajadores.h"
#include "listform/FormWindow.h"
#include "windows/Forms.h"
#include "tests/support/FormDriving.h"
#include "tests/support/GuiScript.h"
#include "listform/ListWindow.h"
#include "windows/MasterLists.h"
#include "tests/support/TestFolder.h"
#include "desk/OpenerModal.h"

namespace vt {
namespace {

// Drives the workers list, the worker form and the link form with real clicks and keys, then
// compares what was stored. A fresh fixture per test fills a folder with two countries, two
// companies, three workers, three links and one line. The windows work on the record buffers of
// one shared workspace, so a test can look into a buffer while a form is open, whereas stored data
// is read back through a second workspace on the same folder. Look-up lists are modal, so their
// answer must be set up before the keystroke that opens them; the forms are found after the click
// that opens them.
constexpr int32_t kMarch = 2460371;  // 01/03/2024

// The modal widget may be the list itself or a window that holds it, so the cast is tried first
// and the children are searched after. Null means neither was a list.
ListWindow* modalList(QWidget* w) {
  if (auto* l = qobject_cast<ListWindow*>(w)) return l;
  return w->findChild<ListWindow*>();
}

// Chooses row `row` of the next look-up list (-1 cancels it); `seen`
// receives the list's name.
void answerLookUp(int row, QString* seen = nullptr) {
  // The lambda runs later, while the look-up is open, and keeps the plain pointer `seen`; the
  // string it points to must live until the keystroke that opens the list has returned.
  test::whenModal([row, seen](QWidget* w) {
    ListWindow* l = modalList(w);
    if (!l) {
      // ADD_FAILURE records the failure without stopping, and the close that follows takes the
      // unexpected window away so that the test does not hang on it.
      ADD_FAILURE() << "no list";
      w->close();
      return;
    }
    if (seen) *seen = l->objectName();
    if (row < 0) {
      l->finish(Response::Cancelled);
      return;
    }
    l->setCurrent(row);
    l->choose();
  });
}

// Fixture with the starting data and the helpers for driving the windows. The three workers differ
// in what hangs on them: 111 has two links and a line, 222 has one link, 333 has nothing. The
// tests pick a worker for one of these states, so a change to this data changes what they prove.
class Workers : public ::testing::Test {
 protected:
  void SetUp() override {
    registerForms();
    ws = folder.workspace();
    country(1, "Uruguay");
    country(2, "Argentina");
    test::addCompanies(*ws, {{"100", "1", "Mercado Central"}, {"200", "2", "Alfa Ltda"}});
    worker(1, "DO", "111", "Perez", "Juan");
    worker(1, "DO", "222", "Gomez", "Ana");
    worker(2, "PA", "333", "Alvarez", "Luis");
    link("100", "1", 1, "DO", "111");
    link("200", "2", 1, "DO", "111");
    link("100", "1", 1, "DO", "222");
    line("111");
    // Has to stay last: some tests compare the whole list of messages or expect it empty, so
    // nothing said while the data was being filled may remain.
    folder.desk.messages.clear();
  }
  // ASSERT_TRUE in a helper returns from the helper alone, so SetUp would go on with the next
  // record; googletest then skips the test body because SetUp had a fatal failure. The same holds
  // for the three helpers below.
  void country(uint16_t code, const char* name) {
    ws->clear(Label::Paises);
    ws->rec<Label::Paises>().CODPAIS = code;
    ws->rec<Label::Paises>().PAIS = name;
    ASSERT_TRUE(ws->add(Label::Paises));
  }
  void worker(uint16_t pais, const char* tipo, const char* doc, const char* surname, const char* name) {
    ws->clear(Label::Trabajadores);
    auto& t = ws->rec<Label::Trabajadores>();
    t.PAIS = pais;
    t.TIPO = tipo;
    t.DOCUMENTO = doc;
    t.APELLIDO1 = surname;
    t.NOMBRE1 = name;
    ASSERT_TRUE(ws->add(Label::Trabajadores));
  }
  // A link carries both keys, BPS and RUT for the company and country, type and document for the
  // worker. The values must match those given to addCompanies() and worker(), or the forms find
  // nothing to show for them.
  void link(const char* bps, const char* rut, uint16_t pais, const char* tipo, const char* doc) {
    ws->clear(Label::TrabEmpre);
    auto& l = ws->rec<Label::TrabEmpre>();
    l.BPS = bps;
    l.RUT = rut;
    l.PAIS = pais;
    l.TIPO = tipo;
    l.DOCUMENTO = doc;
    ASSERT_TRUE(ws->add(Label::TrabEmpre));
  }
  // Everything but the document is fixed to company 100, March and a worker of country 1 with type
  // DO, so it fits workers 111 and 222 but not 333.
  void line(const char* doc) {
    ws->clear(Label::DeclaraTra);
    auto& d = ws->rec<Label::DeclaraTra>();
    d.BPS = "100";
    d.MES = kMarch;
    d.PAIS = 1;
    d.TIPO = "DO";
    d.DOCUMENTO = doc;
    ASSERT_TRUE(ws->add(Label::DeclaraTra));
  }
  // "BPS:DOCUMENTO" of every link, or "DOCUMENTO" of every worker or line.
  QStringList stored(Label l) {
    QStringList out;
    // Reading through a second workspace shows what was really stored and leaves the buffers of
    // `ws`, which an open form may be using, as they are.
    auto other = folder.workspace();
    auto c = other->cursor(l, KeyNo{0});
    std::vector<Row> rows;
    // Reads from the start, at most 100 rows. EXPECT is used because ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(c->forward(nullptr, 100, rows));
    for (const Row& r : rows) {
      const char* rec = r.record.data();
      // The raw bytes are read as the record type that belongs to the label. Whatever is neither a
      // link nor a worker is taken for a DeclaraTra, so no fourth label may be passed without a
      // branch of its own.
      if (l == Label::TrabEmpre) {
        const auto& x = *reinterpret_cast<const TrabEmpre*>(rec);
        out << x.BPS.toQString() + ":" + x.DOCUMENTO.toQString();
      } else if (l == Label::Trabajadores) {
        out << reinterpret_cast<const Trabajadores*>(rec)->DOCUMENTO.toQString();
      } else {
        out << reinterpret_cast<const DeclaraTra*>(rec)->DOCUMENTO.toQString();
      }
    }
    // Sorted as text, so expected lists must be written in that order and not in the order of
    // insertion: "100:222" comes before "200:111" although it was added after it.
    out.sort();
    return out;
  }
  // Request::None gives the plain browsing list. The caller owns the window and has to keep it
  // alive while the form opened from it is in use.
  std::unique_ptr<ListWindow> list() {
    auto w = std::make_unique<ListWindow>(*ws, browseTrabajadores(), Request::None);
    w->show();
    return w;
  }
  // Opens the form for the worker of the row through the list's button.
  FormWindow* open(ListWindow& l, ButtonRole role, int row = 0) {
    // The button acts on the current row, so the row is set first. In the opening order rows 0, 1
    // and 2 are workers 111, 222 and 333.
    l.setCurrent(row);
    QTest::mouseClick(l.button(role), Qt::LeftButton);
    return test::shownWindow<FormWindow>("FichaTrabajadores");
  }
  static QLineEdit* entry(FormWindow* f, const char* name) {
    // A control that is not a line edit, such as an option group or a button, gives null here, so
    // only names of entries may be passed.
    return qobject_cast<QLineEdit*>(f->control(QString::fromLatin1(name)));
  }
  // Types into the entry and leaves it with Tab, which accepts it.
  static void type(QLineEdit* e, const QString& text) {
    e->setFocus();
    // With the old text selected, the first key replaces it; otherwise the new text would be mixed
    // with the old.
    e->selectAll();
    QTest::keyClicks(e, text);
    test::leave(e);
  }
  static QStringList column(ListWindow* l, int c) {
    QStringList out;
    for (int r = 0; r < l->model().rowCount(); ++r) out << l->model().text(r, c);
    return out;
  }
  static ListWindow* links(FormWindow* f) { return f->innerList("BROWSETRABEMPRE"); }
  // Adds a link through the companies list's "Agrega" and the link form.
  FormWindow* addLink(FormWindow* f) {
    // The click returns with the link form open beside the worker form. The result is null when
    // the worker form refused to open it, which one test relies on.
    QTest::mouseClick(links(f)->button(ButtonRole::Insert), Qt::LeftButton);
    return test::shownWindow<FormWindow>("FichaTrabEmpre");
  }
  // Declared before the workspace so that it is destroyed after it: members go in reverse order,
  // and the workspace is closed while its folder still exists.
  test::TestFolder folder;
  std::unique_ptr<Workspace> ws;
};

TEST_F(Workers, TheListShowsThirteenColumnsInBothOrdersWithTheLocator) {
  // A telephone of 30 characters shows its first 20.
  ws->clear(Label::Trabajadores);
  auto& t = ws->rec<Label::Trabajadores>();
  // No country 3 was stored, and the add still succeeds; this worker exists to be the last row and
  // to give the locator a third country to find.
  t.PAIS = 3;
  t.TIPO = "DO";
  t.DOCUMENTO = "444";
  t.APELLIDO1 = "Bentancur";
  t.TELEFONO = "123456789012345678901234567890";
  ASSERT_TRUE(ws->add(Label::Trabajadores));
  auto l = list();
  EXPECT_EQ(l->windowTitle(), "Trabajadores");
  QStringList headers;
  for (int c = 0; c < l->model().columnCount(); ++c) headers << l->model().headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(headers, QStringList({"Pais", "Tipo", "Documento", "Apellido 1", "Apellido 2", "Nombre 1", "Nombre 2",
                                  "Fecha Nac", "Sexo", "Nacionalidad", "Domicilio", "Departamento", "Telefono"}));
  EXPECT_EQ(l->tabs()->tabText(0), "Por Documento");
  EXPECT_EQ(l->tabs()->tabText(1), "Por Apellidos y Nombres");
  EXPECT_EQ(column(l.get(), 2), QStringList({"111", "222", "333", "444"}));
  EXPECT_EQ(column(l.get(), 12).last(), "12345678901234567890");
  EXPECT_FALSE(l->button(ButtonRole::Select)->isVisible());
  l->view()->setFocus();
  // The digit is matched against the country, not the document: 2 lands on 333, the worker of
  // country 2, where a search by document would have stopped at 222. The 3 then finds 444 in
  // country 3.
  QTest::keyClick(l->view(), Qt::Key_2);
  EXPECT_EQ(l->model().text(l->current(), 2), "333");
  QTest::keyClick(l->view(), Qt::Key_3);
  EXPECT_EQ(l->model().text(l->current(), 2), "444");
  // Changing the tab changes the order and with it what the locator matches, so from here a letter
  // finds a surname.
  l->tabs()->setCurrentIndex(1);
  EXPECT_EQ(column(l.get(), 3), QStringList({"Alvarez", "Bentancur", "Gomez", "Perez"}));
  l->view()->setFocus();
  QTest::keyClick(l->view(), Qt::Key_G);
  EXPECT_EQ(l->model().text(l->current(), 3), "Gomez");
  // Not wider than designed: the columns scroll.
  EXPECT_LT(l->minimumWidth(), l->view()->horizontalHeader()->length());
}

TEST_F(Workers, TheFormShowsTheWorkerWithItsCountryAndCompanies) {
  // Another country's name in the buffer from before.
  ws->rec<Label::Paises>().PAIS = "Argentina";
  auto l = list();
  FormWindow* f = open(*l, ButtonRole::Change);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), "Trabajadores");
  // Row 0 is worker 111 of country 1. The name left in the buffer belongs to another country, so
  // "Uruguay" can only appear if the form reads the country itself.
  EXPECT_EQ(entry(f, "PAI:PAIS")->text(), "Uruguay");
  EXPECT_TRUE(f->findChild<QRadioButton*>("TRA:TIPO:1")->isChecked());
  EXPECT_EQ(column(links(f), 0), QStringList({"100", "200"}));
  EXPECT_EQ(links(f)->button(ButtonRole::Insert)->text(), "Agrega");
  EXPECT_EQ(qobject_cast<QGroupBox*>(f->control("TRA:SEXO"))->title(), "Sexo");
  EXPECT_EQ(qobject_cast<QGroupBox*>(f->control("TRA:NACIONALIDAD"))->title(), "Nacionalidad");
  auto* dep = qobject_cast<QComboBox*>(f->control("TRA:DEPARTAMENTO"));
  EXPECT_EQ(dep->count(), 19);
  EXPECT_EQ(dep->itemText(0), "ARTIGAS");
  EXPECT_EQ(dep->itemText(18), "TREINTA Y TRES");
  EXPECT_FALSE(dep->isEditable());
  f->cancel();
}

// The combo offers its departments in capitals, while the record here holds "Montevideo"; the
// match must ignore case or the field would not show the stored department.
TEST_F(Workers, AStoredDepartmentInOtherLettersShowsAsListedAndStaysUntilChosen) {
  ws->clear(Label::Trabajadores);
  ws->rec<Label::Trabajadores>() = {};
  ws->rec<Label::Trabajadores>().PAIS = 1;
  ws->rec<Label::Trabajadores>().TIPO = "DO";
  ws->rec<Label::Trabajadores>().DOCUMENTO = "222";
  // The whole record is fetched by its key before one field is changed, because put() writes back
  // the buffer: without the fetch the surname and name would be lost.
  ASSERT_TRUE(ws->fetch(Label::Trabajadores, Trabajadores::CLAVEPAISTIPODOCUMENTO));
  ws->rec<Label::Trabajadores>().DEPARTAMENTO = "Montevideo";
  ASSERT_TRUE(ws->put(Label::Trabajadores));
  auto l = list();
  FormWindow* f = open(*l, ButtonRole::Change, 1);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(qobject_cast<QComboBox*>(f->control("TRA:DEPARTAMENTO"))->currentText(), "MONTEVIDEO");
  f->cancel();
}

TEST_F(Workers, CountryZeroNeedsNoLookUpAndAnUnknownOneIsChosenFromTheList) {
  auto l = list();
  FormWindow* f = open(*l, ButtonRole::Change, 1);
  ASSERT_NE(f, nullptr);
  // No answer is set up for a look-up here, since zero must pass without a list and simply blank
  // the country's name.
  type(entry(f, "TRA:PAIS"), "0");
  EXPECT_EQ(ws->rec<Label::Trabajadores>().PAIS, 0);
  EXPECT_EQ(entry(f, "PAI:PAIS")->text(), "");
  QString seen;
  // Row 1 is Argentina, code 2, because the list runs by code; by name it would be row 0. The 9
  // typed next matches no country and is replaced by that 2.
  answerLookUp(1, &seen);
  type(entry(f, "TRA:PAIS"), "9");
  EXPECT_EQ(seen, "BrowsePaises");
  EXPECT_EQ(entry(f, "TRA:PAIS")->text(), "2");
  EXPECT_EQ(entry(f, "PAI:PAIS")->text(), "Argentina");
  QTest::mouseClick(qobject_cast<QPushButton*>(f->control("OK")), Qt::LeftButton);
  EXPECT_EQ(f->response(), Response::Completed);
  // The worker and its link moved to country 2 together.
  EXPECT_TRUE(stored(Label::TrabEmpre).contains("100:222"));
  // The text "100:222" does not tell the country, so worker and link are fetched by keys that
  // include country 2. Either fetch would fail if its record had stayed in country 1.
  auto other = folder.workspace();
  other->rec<Label::Trabajadores>().PAIS = 2;
  other->rec<Label::Trabajadores>().TIPO = "DO";
  other->rec<Label::Trabajadores>().DOCUMENTO = "222";
  EXPECT_TRUE(other->fetch(Label::Trabajadores, Trabajadores::CLAVEPAISTIPODOCUMENTO));
  other->rec<Label::TrabEmpre>().PAIS = 2;
  other->rec<Label::TrabEmpre>().TIPO = "DO";
  other->rec<Label::TrabEmpre>().DOCUMENTO = "222";
  other->rec<Label::TrabEmpre>().BPS = "100";
  EXPECT_TRUE(other->fetch(Label::TrabEmpre, TrabEmpre::CLAVEPAISTIPODOCUMENTOBPS));
}

TEST_F(Workers, AWorkerWithLinesCannotBeDeletedAndOneWithOnlyLinksTakesThem) {
  auto l = list();
  // The answer to the delete question is given in advance, once before each remove().
  folder.desk.answer(Yes);
  l->setCurrent(0);  // 111: links and a line
  l->remove();
  EXPECT_EQ(folder.desk.lines().last(),
            "Referential Integrity Delete Error / This record is referenced from the file DeclaraTra. This record "
            "cannot be deleted while these references exist.");
  // The refusal must come before anything is deleted: worker 111 also has two links, and both are
  // still there.
  EXPECT_EQ(stored(Label::Trabajadores), QStringList({"111", "222", "333"}));
  EXPECT_EQ(stored(Label::TrabEmpre), QStringList({"100:111", "100:222", "200:111"}));
  folder.desk.answer(Yes);
  l->setCurrent(1);  // 222: only a link
  l->remove();
  // The link 100:222 went with its worker, while 100:111 to the same company stays.
  EXPECT_EQ(stored(Label::Trabajadores), QStringList({"111", "333"}));
  EXPECT_EQ(stored(Label::TrabEmpre), QStringList({"100:111", "200:111"}));
  EXPECT_EQ(column(l.get(), 2), QStringList({"111", "333"}));
}

TEST_F(Workers, AChangedDocumentReachesLinksAndLines) {
  auto l = list();
  FormWindow* f = open(*l, ButtonRole::Change, 0);
  ASSERT_NE(f, nullptr);
  // The text is set without leaving the entry, so it is the OK button that has to take it over
  // before saving.
  entry(f, "TRA:DOCUMENTO")->setText("111-B");
  QTest::mouseClick(qobject_cast<QPushButton*>(f->control("OK")), Qt::LeftButton);
  ASSERT_EQ(f->response(), Response::Completed);
  EXPECT_EQ(stored(Label::Trabajadores), QStringList({"111-B", "222", "333"}));
  EXPECT_EQ(stored(Label::TrabEmpre), QStringList({"100:111-B", "100:222", "200:111-B"}));
  EXPECT_EQ(stored(Label::DeclaraTra), QStringList({"111-B"}));
}

// While the change form is open, the database still knows the worker under the old key. A link
// added now must use 222 and not the 222-B on the screen; the later save then renames old and new
// links together.
TEST_F(Workers, ALinkAddedInChangeModeTakesTheKeyAsStoredAndFollowsTheSave) {
  auto l = list();
  FormWindow* f = open(*l, ButtonRole::Change, 1);  // 222
  ASSERT_NE(f, nullptr);
  entry(f, "TRA:DOCUMENTO")->setText("222-B");
  FormWindow* k = addLink(f);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(ws->rec<Label::TrabEmpre>().DOCUMENTO.toQString(), "222");
  // A new link has no RUT read yet: the one company with the BPS typed is
  // taken.
  type(entry(k, "TEM:BPS"), "200");
  // Company 200 was found directly, so no look-up list was opened and none had to be answered.
  EXPECT_EQ(vt::topDialog(), nullptr);
  EXPECT_EQ(entry(k, "TEM:RUT")->text(), "2");
  EXPECT_EQ(entry(k, "EMP:NOMBRE")->text(), "Alfa Ltda");
  k->accept();
  ASSERT_EQ(k->response(), Response::Completed);
  // Runs the queued events, so that anything the companies list puts off until the link form has
  // closed is done before its rows are read.
  QApplication::processEvents();
  EXPECT_EQ(column(links(f), 0), QStringList({"100", "200"}));
  f->accept();
  ASSERT_EQ(f->response(), Response::Completed);
  EXPECT_EQ(stored(Label::TrabEmpre), QStringList({"100:111", "100:222-B", "200:111", "200:222-B"}));
}

// Worker 111 already has 100, and the key of country, type, document and BPS is unique. The
// refused form stays open with its data, so the test has to cancel it before the worker form.
TEST_F(Workers, TheSecondLinkToTheSameCompanyNumberIsRefused) {
  auto l = list();
  FormWindow* f = open(*l, ButtonRole::Change, 0);  // 111, linked to 100 already
  ASSERT_NE(f, nullptr);
  FormWindow* k = addLink(f);
  ASSERT_NE(k, nullptr);
  type(entry(k, "TEM:BPS"), "100");
  k->accept();
  EXPECT_FALSE(k->hasFinished());
  EXPECT_EQ(folder.desk.lines().last(),
            "Duplicate Key Error / Adding this record creates a duplicate entry for the key: Por Pais Tipo Documento "
            "y BPS");
  k->cancel();
  f->cancel();
  EXPECT_EQ(stored(Label::TrabEmpre), QStringList({"100:111", "100:222", "200:111"}));
}

TEST_F(Workers, ALinkNeedsItsCompanyAndAnUnknownOneIsChosenOrBlanked) {
  auto l = list();
  FormWindow* f = open(*l, ButtonRole::Change, 2);  // 333, no links
  ASSERT_NE(f, nullptr);
  FormWindow* k = addLink(f);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->windowTitle(), "Empresas / Trabajador");
  k->accept();
  EXPECT_EQ(folder.desk.lines().last(), "ATENCION / Debe Indicar el BPS");
  EXPECT_FALSE(k->hasFinished());
  // An unknown BPS opens the companies list; a cancel blanks the RUT.
  entry(k, "TEM:RUT")->setText("9");
  QString seen;
  answerLookUp(-1, &seen);
  type(entry(k, "TEM:BPS"), "999");
  EXPECT_EQ(seen, "BrowseEmpresa");
  EXPECT_EQ(entry(k, "TEM:RUT")->text(), "");
  // The cancelled look-up keeps the user on the BPS although Tab was pressed, because the entry
  // has no valid company yet.
  EXPECT_EQ(k->focusWidget(), entry(k, "TEM:BPS"));
  // Chosen: BPS and RUT of the company.
  answerLookUp(1);
  // Row 1 of the companies list is company 200, which overwrites the unknown 998 and brings its
  // RUT and name along.
  type(entry(k, "TEM:BPS"), "998");
  EXPECT_EQ(entry(k, "TEM:BPS")->text(), "200");
  EXPECT_EQ(entry(k, "TEM:RUT")->text(), "2");
  EXPECT_EQ(entry(k, "EMP:NOMBRE")->text(), "Alfa Ltda");
  k->accept();
  EXPECT_EQ(k->response(), Response::Completed);
  QApplication::processEvents();
  EXPECT_EQ(column(links(f), 0), QStringList({"200"}));
  f->cancel();
  // A change form's cancel keeps what its links did.
  EXPECT_TRUE(stored(Label::TrabEmpre).contains("200:333"));
}

// Two steps lead to two refusals: first the type is missing on OK, then, with the type chosen, the
// document is still empty when "Agrega" is pressed. A link cannot be opened without a full worker
// key, since it would have nothing to point to.
TEST_F(Workers, ANewWorkerNeedsItsDocumentForTheSaveAndForAgrega) {
  auto l = list();
  FormWindow* f = open(*l, ButtonRole::Insert);
  ASSERT_NE(f, nullptr);
  QTest::mouseClick(qobject_cast<QPushButton*>(f->control("OK")), Qt::LeftButton);
  EXPECT_EQ(folder.desk.lines(), QStringList{"ATENCION / Debe Indicar el Tipo de Documento"});
  QTest::mouseClick(f->findChild<QRadioButton*>("TRA:TIPO:1"), Qt::LeftButton);
  QTest::mouseClick(links(f)->button(ButtonRole::Insert), Qt::LeftButton);
  EXPECT_EQ(folder.desk.lines().size(), 2);
  EXPECT_EQ(test::shownWindow<FormWindow>("FichaTrabEmpre"), nullptr);
  EXPECT_FALSE(f->hasFinished());
  f->cancel();
  EXPECT_EQ(stored(Label::Trabajadores), QStringList({"111", "222", "333"}));
}

// In insert mode the link is stored before its worker exists. From then on the key must not
// change, or the link would be left under the old one, and a cancel has to delete the link again.
TEST_F(Workers, ACancelledNewWorkerLeavesNoLinkAndItsKeyWasLocked) {
  auto l = list();
  FormWindow* f = open(*l, ButtonRole::Insert);
  ASSERT_NE(f, nullptr);
  type(entry(f, "TRA:PAIS"), "1");
  QTest::mouseClick(f->findChild<QRadioButton*>("TRA:TIPO:1"), Qt::LeftButton);
  entry(f, "TRA:DOCUMENTO")->setText("555");
  FormWindow* k = addLink(f);
  ASSERT_NE(k, nullptr);
  // There is no stored key yet, so the link takes the document as it stands on the form; in change
  // mode it takes the stored one.
  EXPECT_EQ(ws->rec<Label::TrabEmpre>().DOCUMENTO.toQString(), "555");
  type(entry(k, "TEM:BPS"), "100");
  k->accept();
  ASSERT_EQ(k->response(), Response::Completed);
  QApplication::processEvents();
  EXPECT_TRUE(stored(Label::TrabEmpre).contains("100:555"));
  EXPECT_TRUE(entry(f, "TRA:DOCUMENTO")->isReadOnly());
  EXPECT_TRUE(entry(f, "TRA:PAIS")->isReadOnly());
  // The type and the country's look-up button are closed as well, since either could still change
  // the key that the link 100:555 already carries.
  EXPECT_FALSE(f->control("TRA:TIPO")->isEnabled());
  EXPECT_FALSE(f->control("BUTTONPAIS")->isEnabled());
  QTest::mouseClick(qobject_cast<QPushButton*>(f->control("Cancel")), Qt::LeftButton);
  EXPECT_EQ(stored(Label::TrabEmpre), QStringList({"100:111", "100:222", "200:111"}));
  EXPECT_EQ(stored(Label::Trabajadores), QStringList({"111", "222", "333"}));
}

// The counterpart of the cancel above: accepting the form stores the worker under the key its link
// already has, and the link stays.
TEST_F(Workers, ASavedNewWorkerKeepsItsLinks) {
  auto l = list();
  FormWindow* f = open(*l, ButtonRole::Insert);
  ASSERT_NE(f, nullptr);
  type(entry(f, "TRA:PAIS"), "2");
  QTest::mouseClick(f->findChild<QRadioButton*>("TRA:TIPO:2"), Qt::LeftButton);
  entry(f, "TRA:DOCUMENTO")->setText("666");
  FormWindow* k = addLink(f);
  ASSERT_NE(k, nullptr);
  type(entry(k, "TEM:BPS"), "200");
  k->accept();
  ASSERT_EQ(k->response(), Response::Completed);
  QApplication::processEvents();
  f->accept();
  ASSERT_EQ(f->response(), Response::Completed);
  EXPECT_TRUE(stored(Label::TrabEmpre).contains("200:666"));
  EXPECT_TRUE(stored(Label::Trabajadores).contains("666"));
}

TEST_F(Workers, ViewModeReactsToNothing) {
  ListWindow l(*ws, browseTrabajadores(), Request::None);
  l.show();
  l.setCurrent(0);
  // The form is built directly instead of through a list button, so the record it shows has to be
  // read into the buffer first.
  ASSERT_TRUE(ws->reget(Label::Trabajadores, l.model().row(0)->rowid));
  FichaTrabajadores f(*ws, Request::View);
  f.show();
  for (const char* name : {"TRA:PAIS", "TRA:DOCUMENTO", "TRA:APELLIDO1", "TRA:TELEFONO"})
    EXPECT_TRUE(entry(&f, name)->isReadOnly()) << name;
  for (const char* name : {"TRA:DEPARTAMENTO", "BUTTONPAIS", "TRA:TIPO:1", "TRA:SEXO:1", "TRA:NACIONALIDAD:1"})
    EXPECT_FALSE(f.control(name)->isEnabled()) << name;
  QLineEdit* pais = entry(&f, "TRA:PAIS");
  pais->setFocus();
  // Return on the country entry must not open the look-up list. No answer is set up, so the check
  // that no dialog is on top follows at once.
  QTest::keyClick(pais, Qt::Key_Return);
  EXPECT_EQ(vt::topDialog(), nullptr);
  ListWindow* inner = links(&f);
  for (ButtonRole r : {ButtonRole::Insert, ButtonRole::Change, ButtonRole::Delete})
    EXPECT_FALSE(inner->button(r)->isEnabled()) << roleName(r);
  inner->view()->setFocus();
  // The keys go to the inner list itself, because disabled buttons alone do not prove that its
  // Insert and Delete keys are off too.
  QTest::keyClick(inner->view(), Qt::Key_Insert);
  QTest::keyClick(inner->view(), Qt::Key_Delete);
  EXPECT_EQ(test::shownWindow<FormWindow>("FichaTrabEmpre"), nullptr);
  // Accepting in view mode counts as a cancel, so a caller never takes a viewed record for a saved
  // one.
  f.accept();
  EXPECT_EQ(f.response(), Response::Cancelled);
  EXPECT_TRUE(folder.desk.messages.empty());
  EXPECT_EQ(stored(Label::TrabEmpre), QStringList({"100:111", "100:222", "200:111"}));
}

TEST_F(Workers, TheWorkersListChoosesAWorkerInSelectMode) {
  ListWindow l(*ws, browseTrabajadores(), Request::Select);
  l.show();
  EXPECT_TRUE(l.button(ButtonRole::Select)->isVisible());
  l.setCurrent(2);
  l.view()->setFocus();
  QTest::keyClick(l.view(), Qt::Key_Return);
  EXPECT_EQ(l.response(), Response::Completed);
  // The choice is handed over in the record buffer of the shared workspace: after Return it holds
  // the worker of row 2, and the caller reads it from there.
  EXPECT_EQ(ws->rec<Label::Trabajadores>().DOCUMENTO.toQString(), "333");
  EXPECT_EQ(ws->rec<Label::Trabajadores>().APELLIDO1.toQString(), "Alvarez");
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// A new worker's option groups by keyboard: Tab enters a group with nothing
// checked on its first button, the arrows check the button they move to
// (round the group), and a worker whose type was chosen that way is stored
// with it; a worker without a type is told so by name.
TEST_F(Workers, TheArrowsChooseInAnOptionGroupAndAMissingTypeIsNamed) {
  auto l = list();
  FormWindow* f = open(*l, ButtonRole::Insert);
  ASSERT_NE(f, nullptr);
  f->activateWindow();
  // Qt reports a focus widget only in the active window, so the focus checks below would fail if
  // they ran before the window became active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  auto* doDoc = f->findChild<QRadioButton*>("TRA:TIPO:1");
  auto* pa = f->findChild<QRadioButton*>("TRA:TIPO:2");
  ASSERT_TRUE(doDoc && pa);
  // The button stands just before the type group in the tab order, so one Tab leads into the
  // group.
  f->control("BUTTONPAIS")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), doDoc);
  EXPECT_FALSE(doDoc->isChecked() || pa->isChecked());
  QTest::keyClick(doDoc, Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), pa);
  EXPECT_TRUE(pa->isChecked());
  QTest::keyClick(pa, Qt::Key_Down);  // round to the first
  EXPECT_TRUE(doDoc->isChecked());
  // Up from the first button goes round backwards to the second, so the type ends as PA, the value
  // the stored record is looked up with below.
  QTest::keyClick(doDoc, Qt::Key_Up);
  EXPECT_TRUE(pa->isChecked());
  // Tab leaves the group and Shift+Tab comes back to the checked button.
  QTest::keyClick(pa, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), entry(f, "TRA:DOCUMENTO"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  // The focus returns to PA, the checked button, and not to the first one as it did while nothing
  // was checked.
  EXPECT_EQ(QApplication::focusWidget(), pa);

  // Sex by the arrows as well, then the document and Enter.
  f->findChild<QRadioButton*>("TRA:SEXO:1")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  EXPECT_TRUE(f->findChild<QRadioButton*>("TRA:SEXO:2")->isChecked());
  type(entry(f, "TRA:DOCUMENTO"), "444");
  // Return in an entry works like OK: it saves and finishes the form. The country was never typed,
  // which is why the record is fetched below with country 0.
  QTest::keyClick(entry(f, "TRA:DOCUMENTO"), Qt::Key_Return);
  EXPECT_TRUE(folder.desk.messages.empty()) << folder.desk.lines().join('\n').toStdString();
  EXPECT_TRUE(f->hasFinished());
  EXPECT_TRUE(stored(Label::Trabajadores).contains("444"));
  ws->clear(Label::Trabajadores);
  ws->rec<Label::Trabajadores>().PAIS = 0;
  ws->rec<Label::Trabajadores>().TIPO = "PA";
  ws->rec<Label::Trabajadores>().DOCUMENTO = "444";
  ASSERT_TRUE(ws->fetch(Label::Trabajadores, Trabajadores::CLAVEPAISTIPODOCUMENTO));
  // The second button of the group stores the number 2, so this proves that a choice made with the
  // arrows reaches the record and not just the screen.
  EXPECT_EQ(ws->rec<Label::Trabajadores>().SEXO, 2);

  // Without a type: the message names the type.
  FormWindow* g = open(*l, ButtonRole::Insert);
  ASSERT_NE(g, nullptr);
  type(entry(g, "TRA:DOCUMENTO"), "555");
  QTest::mouseClick(qobject_cast<QPushButton*>(g->control("OK")), Qt::LeftButton);
  // The whole list is compared: exactly one message since the start of the test, so the save of
  // 444 before it was silent.
  EXPECT_EQ(folder.desk.lines(), QStringList{"ATENCION / Debe Indicar el Tipo de Documento"});
  EXPECT_FALSE(g->hasFinished());
  g->cancel();
}

}  // namespace
}  // namespace vt
