/*
 * Drives the edit forms of three code files with simulated clicks and keys, and checks the
 * messages shown as well as what reached the files. A fixture test seeds records through the
 * workspace ws, opens a list window over it, presses a button or key and then finds the form by
 * its name. Messages collect in folder.desk, which also holds the answers to questions, so a test
 * that compares them after earlier steps clears it first. Stored results are read through a second
 * workspace on the same folder, so a value that merely sits in the buffers of ws cannot pass for a
 * saved one.
 */
#include "windows/CodeForms.h"

#include <QApplication>

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "windows/CodeLists.h"
#include "tests/support/CodeRecords.h"
#include "listform/FormRegistry.h"
#include "windows/Forms.h"
#include "tests/support/FormDriving.h"
#include "tests/support/GuiScript.h"
#include "listform/ListWindow.h"
#include "tests/support/TestFolder.h"

namespace vt {
namespace {

using test::Code;

// The three code files with what the forms need of each.
struct Table {
  // A reference, so kTables relies on the functions that fill it handing out declarations that
  // outlive it.
  const ListDecl& list;
  const char* form;
  // Control names as the form builds them: the label's prefix, a colon and the field name.
  // CodeDeclarations checks that rule against controlName.
  const char* codeEntry;
  const char* nameEntry;
  const char* user;  // the file that uses the codes
};
// The order counts: the test that changes codes picks countries as entry 0 and categories as entry
// 1.
const Table kTables[] = {
    {mantenimientoPaises(), "FichaPaises", "PAI:CODPAIS", "PAI:PAIS", "Trabajadores"},
    {mantenimientoCategorias(), "FichaCategorias", "CAT:CODCAT", "CAT:CATEGORIA", "DeclaraTra"},
    {mantenimientoCausaBaja(), "FichaCausaBaja", "BAJ:CODBAJA", "BAJ:MOTIVOBAJA", "DeclaraTra"},
};

class CodeFormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before any button is pressed, because the lists get their forms from the registry. It
    // runs once per test, so registering again must do no harm.
    registerForms();
    ws = folder.workspace();
  }
  void addCodes(Label l, const std::vector<Code>& codes) { test::addCodes(*ws, l, codes); }
  // A worker of country `pais` and a declaration line of category and cause
  // of leaving `code`, so that these codes are in use.
  void useCodes(uint16_t pais, uint16_t code) {
    // Each record starts from a cleared buffer, so that no field keeps a value from an earlier
    // one.
    ws->clear(Label::Trabajadores);
    ws->rec<Label::Trabajadores>().PAIS = pais;
    ws->rec<Label::Trabajadores>().TIPO = "DO";
    ws->rec<Label::Trabajadores>().DOCUMENTO = "1234567";
    // A failed assertion leaves this helper and not the test that called it, which then goes on
    // without the records.
    ASSERT_TRUE(ws->add(Label::Trabajadores));
    ws->clear(Label::DeclaraTra);
    ws->rec<Label::DeclaraTra>().BPS = "100";
    // Country, TIPO and DOCUMENTO repeat the values of the worker added above, so the line matches
    // that worker.
    ws->rec<Label::DeclaraTra>().PAIS = pais;
    ws->rec<Label::DeclaraTra>().TIPO = "DO";
    ws->rec<Label::DeclaraTra>().DOCUMENTO = "1234567";
    // One number goes into both fields. With 2 in each, a change of category 2 that also touched
    // the cause would show.
    ws->rec<Label::DeclaraTra>().CODCAT = code;
    ws->rec<Label::DeclaraTra>().CODBAJA = code;
    ASSERT_TRUE(ws->add(Label::DeclaraTra));
  }
  // What the file holds, code and name, in code order, read apart from the
  // workspace under test.
  QStringList stored(Label l) {
    auto other = folder.workspace();
    // Fields 0 and 1 are code and name in all three files, so one reader serves them. Code 5 with
    // its name gives "5 Cinco ñandú", the name decoded from code page 1252.
    const LabelDef& d = labelDef(l);
    QStringList out;
    // Clearing and then setting on key 0 puts the walk ahead of the first record. The loop ends
    // when next finds no more, so an empty file gives an empty list.
    other->clear(l);
    other->set(l, KeyNo{0});
    while (other->next(l))
      out << QStringLiteral("%1 %2").arg(fieldInt(other->buffer(l), d.field(0))).arg(fromCp1252(fieldText(other->buffer(l), d.field(1))));
    return out;
  }
  // The caller owns the window, which works over ws and so has to be destroyed before it. A local
  // in the test body meets that.
  std::unique_ptr<ListWindow> list(const ListDecl& d) {
    auto w = std::make_unique<ListWindow>(*ws, d, Request::None);
    w->show();
    return w;
  }
  // Gives null when no form of that name is on screen, which is how the tests tell that a form has
  // closed.
  static FormWindow* form(const char* name) { return test::shownWindow<FormWindow>(QString::fromLatin1(name)); }
  // The cast gives null for a control that is not a line edit, and callers use the result
  // unchecked, so the name must be that of a text entry.
  static QLineEdit* entry(FormWindow* f, const char* name) {
    return qobject_cast<QLineEdit*>(f->control(QString::fromLatin1(name)));
  }
  // The click is handled before this returns, so a test can look at once whether the form closed
  // (accepted) or is still shown (refused).
  static void ok(FormWindow* f) { QTest::mouseClick(qobject_cast<QPushButton*>(f->control("OK")), Qt::LeftButton); }

  // Declared before ws so that it is destroyed after it: the workspace lets go of its files while
  // the folder still exists.
  test::TestFolder folder;
  std::unique_ptr<Workspace> ws;
};

// A name that does not resolve would leave a column empty or a control
// unbound without a word: every one is checked against the layouts.
TEST(CodeDeclarations, everyFieldKeyLocatorAndFormTheyNameExists) {
  // This test has no fixture to register the forms for it.
  registerForms();
  test::TestFolder folder;
  auto ws = folder.workspace();
  for (const ListDecl* d : {&browsePaises(), &browseCategorias(), &browseCausaBaja(), &mantenimientoPaises(),
                            &mantenimientoCategorias(), &mantenimientoCausaBaja()}) {
    const LabelDef& l = labelDef(d->label);
    // A name the layout does not know gives a negative index.
    for (const ColumnDecl& c : d->columns) EXPECT_GE(l.fieldIndex(c.field), 0) << d->name << " " << c.field;
    for (const TabDecl& t : d->tabs) {
      EXPECT_GE(t.key, 0) << d->name;
      EXPECT_LT(t.key, l.keyCount()) << d->name;
      EXPECT_GE(l.fieldIndex(t.locator), 0) << d->name << " " << t.locator;
      // The locator is the key's first component, so typing moves in key order.
      EXPECT_EQ(l.key(KeyNo{t.key}).components.front(), l.fieldIndex(t.locator)) << d->name;
    }
    // A list may be declared without a form, and then there is nothing to build.
    if (d->form) {
      // The form is built but not shown. Its label has to be the list's own, since the list and
      // its form work on the same record buffer.
      std::unique_ptr<FormWindow> f(makeForm(d->form(), *ws, Request::Delete));
      ASSERT_NE(f, nullptr) << d->form().name;
      EXPECT_EQ(f->decl().label, d->label) << d->form().name;
    }
  }
  for (const FormDecl* f : {&fichaPaises(), &fichaCategorias(), &fichaCausaBaja()}) {
    const LabelDef& l = labelDef(f->label);
    // Covers the controls of the first tab, so each form needs at least one tab.
    for (const ControlDecl& c : f->tabs.front().controls) {
      EXPECT_GE(l.fieldIndex(c.field), 0) << f->name << " " << c.field;
      // For example, prefix PAI and field CODPAIS give PAI:CODPAIS, the name that other tests pass
      // to entry().
      EXPECT_EQ(controlName(c), QStringLiteral("%1:%2").arg(l.prefix, c.field)) << f->name;
    }
  }
}

TEST_F(CodeFormsTest, theMaintenanceListsHaveTheUpdateButtonsAndTheListsTabs) {
  for (const Table& t : kTables) {
    auto w = list(t.list);
    QStringList buttons;
    // A dash stands for a button the window lacks, so one comparison covers presence and text.
    // These lists have no Select and no Export.
    for (ButtonRole r : {ButtonRole::Insert, ButtonRole::Change, ButtonRole::Delete, ButtonRole::Select,
                         ButtonRole::Export, ButtonRole::Close})
      buttons << (w->button(r) ? w->button(r)->text() : QStringLiteral("-"));
    EXPECT_EQ(buttons, QStringList({"&Agrega", "&Cambia", "&Borra", "-", "-", "&Salir"})) << t.form;
    EXPECT_EQ(w->tabs()->count(), 2) << t.form;
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8(t.list.title));
  }
}

TEST_F(CodeFormsTest, insertThroughTheFormStoresTheCodeAndShowsItInTheList) {
  for (const Table& t : kTables) {
    // Codes 1 and 9 leave room for 5 between them, so the new record must land in key order and
    // not merely at the end.
    addCodes(t.list.label, {{1, "Uno"}, {9, "Nueve"}});
    auto w = list(t.list);
    QTest::mouseClick(w->button(ButtonRole::Insert), Qt::LeftButton);
    FormWindow* f = form(t.form);
    ASSERT_NE(f, nullptr) << t.form;
    entry(f, t.codeEntry)->setText("5");
    // The accented letters lie outside ASCII but within code page 1252, so they must survive the
    // way to the file and back.
    entry(f, t.nameEntry)->setText(QStringLiteral(u"Cinco ñandú"));
    ok(f);
    EXPECT_EQ(form(t.form), nullptr) << t.form;
    EXPECT_EQ(stored(t.list.label), QStringList({"1 Uno", "5 Cinco ñandú", "9 Nueve"})) << t.form;
    // After the insert the highlight must be on the new record, not on the row that had it before.
    EXPECT_EQ(w->model().text(w->current(), 0), "5") << t.form;
    EXPECT_TRUE(folder.desk.messages.empty()) << folder.desk.lines().join(u'\n').toStdString();
  }
}

TEST_F(CodeFormsTest, changingACodeCarriesItToTheRecordsThatUseIt) {
  addCodes(Label::Paises, {{1, "Uruguay"}, {2, "Argentina"}});
  addCodes(Label::Categorias, {{2, "Peon"}});
  useCodes(2, 2);
  struct Case {
    const Table& table;
    int row;
  };
  // The row is the place of code 2 in code order: second among the countries, so row 1, and alone
  // among the categories, so row 0.
  for (const Case& c : {Case{kTables[0], 1}, Case{kTables[1], 0}}) {
    auto w = list(c.table.list);
    w->setCurrent(c.row);
    QTest::mouseClick(w->button(ButtonRole::Change), Qt::LeftButton);
    FormWindow* f = form(c.table.form);
    ASSERT_NE(f, nullptr);
    // Shows that the form loaded the highlighted record before anything is typed over it.
    EXPECT_EQ(entry(f, c.table.codeEntry)->text(), "2");
    entry(f, c.table.codeEntry)->setText("22");
    entry(f, c.table.nameEntry)->setText("Cambiado");
    ok(f);
    EXPECT_EQ(form(c.table.form), nullptr);
  }
  EXPECT_EQ(stored(Label::Paises), QStringList({"1 Uruguay", "22 Cambiado"}));
  EXPECT_EQ(stored(Label::Categorias), QStringList({"22 Cambiado"}));
  // Read afresh from the files. There is one worker and one declaration line, so the first record
  // of each is the one to check.
  auto other = folder.workspace();
  other->clear(Label::Trabajadores);
  other->set(Label::Trabajadores, KeyNo{0});
  ASSERT_TRUE(other->next(Label::Trabajadores));
  EXPECT_EQ(other->rec<Label::Trabajadores>().PAIS, 22);
  other->clear(Label::DeclaraTra);
  other->set(Label::DeclaraTra, KeyNo{0});
  ASSERT_TRUE(other->next(Label::DeclaraTra));
  EXPECT_EQ(other->rec<Label::DeclaraTra>().CODCAT, 22);
  EXPECT_EQ(other->rec<Label::DeclaraTra>().CODBAJA, 2);  // the cause is another file's code
}

TEST_F(CodeFormsTest, changingACodeToOneThatExistsIsRefusedAndTheUsersKeepTheirs) {
  addCodes(Label::Paises, {{1, "Uruguay"}, {2, "Argentina"}});
  useCodes(2, 2);
  auto w = list(mantenimientoPaises());
  w->setCurrent(1);
  QTest::mouseClick(w->button(ButtonRole::Change), Qt::LeftButton);
  FormWindow* f = form("FichaPaises");
  ASSERT_NE(f, nullptr);
  // Code 1 belongs to Uruguay, so the change must fail as a whole: neither the country nor the
  // worker that holds 2 may move.
  entry(f, "PAI:CODPAIS")->setText("1");
  ok(f);
  ASSERT_EQ(folder.desk.messages.size(), 1u);
  EXPECT_EQ(folder.desk.messages[0].caption, "Record was not updated");
  // The same window is still open, with the user's entries, rather than closed or replaced.
  EXPECT_EQ(form("FichaPaises"), f);
  f->cancel();
  EXPECT_EQ(stored(Label::Paises), QStringList({"1 Uruguay", "2 Argentina"}));
  auto other = folder.workspace();
  other->clear(Label::Trabajadores);
  other->set(Label::Trabajadores, KeyNo{0});
  ASSERT_TRUE(other->next(Label::Trabajadores));
  EXPECT_EQ(other->rec<Label::Trabajadores>().PAIS, 2);
}

TEST_F(CodeFormsTest, aCodeInUseCannotBeDeletedAndOneUnusedCan) {
  // Code 2 will be in use and code 3 free in each of the three files. They sit in rows 0 and 1.
  for (const Table& t : kTables) addCodes(t.list.label, {{2, "En uso"}, {3, "Libre"}});
  useCodes(2, 2);
  for (const Table& t : kTables) {
    auto w = list(t.list);
    // The desk is shared by all rounds of the loop, so the messages of the previous one must go.
    folder.desk.messages.clear();
    folder.desk.answer(Yes);
    w->setCurrent(0);
    w->view()->setFocus();
    QTest::keyClick(w->view(), Qt::Key_Delete);
    // The question comes first and the refusal after the Yes, so the check on references runs once
    // the user has confirmed.
    EXPECT_EQ(folder.desk.lines(),
              QStringList({"Confirm Delete / Are you sure you want to delete the highlighted record?",
                           QStringLiteral("Referential Integrity Delete Error / This record is referenced from the "
                                          "file %1. This record cannot be deleted while these references exist.")
                               .arg(QString::fromLatin1(t.user))}))
        << t.form;
    EXPECT_EQ(stored(t.list.label), QStringList({"2 En uso", "3 Libre"})) << t.form;
    EXPECT_EQ(w->model().rowCount(), 2);

    folder.desk.messages.clear();
    folder.desk.answer(Yes);
    // The refused deletion left both rows in place, so code 3 is still in row 1.
    w->setCurrent(1);
    QTest::keyClick(w->view(), Qt::Key_Delete);
    // Just the question this time, with no refusal after it.
    EXPECT_EQ(folder.desk.messages.size(), 1u) << t.form;
    EXPECT_EQ(stored(t.list.label), QStringList({"2 En uso"})) << t.form;
    EXPECT_EQ(w->model().rowCount(), 1);
  }
}

TEST_F(CodeFormsTest, theFormRefusesWhatTheFileCannotHoldAndStaysOpen) {
  struct Case {
    QString code;
    QString name;
    const char* said;
    const char* focused;  // the entry that gets the focus back
  };
  // An empty code and 0 both count as missing. The others are judged before they are narrowed to
  // sixteen bits: 65536 would wrap to 0, 65537 to 1, which is already on file, and -4 to 65532. A
  // name of blanks counts as missing, and 名 has no place in code page 1252.
  const Case cases[] = {
      {"", "Nombre", "ATENCION / Debe Indicar el Codigo", "PAI:CODPAIS"},
      {"0", "Nombre", "ATENCION / Debe Indicar el Codigo", "PAI:CODPAIS"},
      {"65536", "Nombre", "ATENCION / El valor debe estar entre 1 y 65535", "PAI:CODPAIS"},
      {"65537", "Nombre", "ATENCION / El valor debe estar entre 1 y 65535", "PAI:CODPAIS"},
      {"-4", "Nombre", "ATENCION / El valor debe estar entre 1 y 65535", "PAI:CODPAIS"},
      {"3.5", "Nombre", "ATENCION / El valor debe ser un número entero", "PAI:CODPAIS"},
      {"xyz", "Nombre", "ATENCION / El valor no es un número", "PAI:CODPAIS"},
      {"7", "   ", "ATENCION / Debe Indicar el Nombre", "PAI:PAIS"},
      {"7", QStringLiteral(u"País 名"), "ATENCION / El texto tiene caracteres que no se pueden guardar", "PAI:PAIS"},
  };
  addCodes(Label::Paises, {{1, "Uruguay"}});
  for (const Case& c : cases) {
    auto w = list(mantenimientoPaises());
    QTest::mouseClick(w->button(ButtonRole::Insert), Qt::LeftButton);
    FormWindow* f = form("FichaPaises");
    ASSERT_NE(f, nullptr);
    folder.desk.messages.clear();
    entry(f, "PAI:CODPAIS")->setText(c.code);
    entry(f, "PAI:PAIS")->setText(c.name);
    ok(f);
    EXPECT_EQ(folder.desk.lines(), QStringList{QString::fromUtf8(c.said)}) << c.code.toStdString();
    // Asserted rather than expected, because the lines below go on using f.
    ASSERT_EQ(form("FichaPaises"), f) << c.code.toStdString();
    // The form's own focusWidget names the child that holds its focus even when the window is not
    // the active one.
    EXPECT_EQ(f->focusWidget(), entry(f, c.focused)) << c.code.toStdString();
    // A value the entry cannot take gives way to the one it had (none, 0).
    const bool refusedCode = QString::fromUtf8(c.said).contains("El valor");
    // Messages with "El valor" reject the number itself: 65536 gives way to 0. An empty code, or
    // the 7 beside a bad name, stays as typed.
    EXPECT_EQ(entry(f, "PAI:CODPAIS")->text(), refusedCode ? QStringLiteral("0") : c.code);
    f->cancel();
    EXPECT_EQ(stored(Label::Paises), QStringList{"1 Uruguay"}) << c.code.toStdString();
  }
}

TEST_F(CodeFormsTest, theLargestCodeIsAcceptedAndAnExistingOneIsADuplicate) {
  addCodes(Label::CausalBaja, {{4, "Renuncia"}});
  struct Case {
    const char* code;
    QStringList said;
    QStringList after;
  };
  // The rounds share one file, so the second starts from what the first left. "65,535" is typed
  // with its thousands mark and must be read as 65535, the top of a sixteen-bit code.
  const Case cases[] = {
      {"4", {"Duplicate Key Error / Adding this record creates a duplicate entry for the key: Por Cod"},
       {"4 Renuncia"}},
      {"65,535", {}, {"4 Renuncia", "65535 Fin"}},
  };
  for (const Case& c : cases) {
    auto w = list(mantenimientoCausaBaja());
    folder.desk.messages.clear();
    QTest::mouseClick(w->button(ButtonRole::Insert), Qt::LeftButton);
    FormWindow* f = form("FichaCausaBaja");
    ASSERT_NE(f, nullptr);
    entry(f, "BAJ:CODBAJA")->setText(QString::fromLatin1(c.code));
    entry(f, "BAJ:MOTIVOBAJA")->setText("Fin");
    ok(f);
    EXPECT_EQ(folder.desk.lines(), c.said) << c.code;
    EXPECT_EQ(stored(Label::CausalBaja), c.after) << c.code;
    // The duplicate leaves its form open, and it is cancelled before its list goes. The accepted
    // code has already closed its own.
    if (FormWindow* still = form("FichaCausaBaja")) still->cancel();
  }
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// A bad code gets one message, the same on leaving the entry and at
// "&Aceptar" (Enter), and the range it names is the range accepted.
TEST_F(CodeFormsTest, aBadCodeIsToldOnceAndAlikeOnTabAndAtAceptar) {
  addCodes(Label::Paises, {{1, "Uruguay"}});
  for (const QString& typed : {QStringLiteral("70000"), QStringLiteral("xyz"), QStringLiteral("-3")}) {
    const QString said = typed == "xyz" ? QStringLiteral("ATENCION / El valor no es un número")
                                        : QStringLiteral("ATENCION / El valor debe estar entre 1 y 65535");
    auto w = list(mantenimientoPaises());
    QTest::mouseClick(w->button(ButtonRole::Insert), Qt::LeftButton);
    FormWindow* f = form("FichaPaises");
    ASSERT_NE(f, nullptr);
    entry(f, "PAI:PAIS")->setText("Nombre");
    folder.desk.messages.clear();
    QLineEdit* code = entry(f, "PAI:CODPAIS");
    code->setFocus();
    // Selecting all makes the typed text replace what the entry holds instead of adding to it.
    code->selectAll();
    QTest::keyClicks(code, typed);
    test::leave(code);
    EXPECT_EQ(folder.desk.lines(), QStringList{said}) << typed.toStdString();
    // Cleared so that the second attempt is counted by itself.
    folder.desk.messages.clear();
    code->setFocus();
    code->selectAll();
    QTest::keyClicks(code, typed);
    // Enter is pressed with the focus still in the entry, so the entry's own check and the form's
    // could both speak. One message is expected.
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(folder.desk.lines(), QStringList{said}) << typed.toStdString();
    EXPECT_EQ(form("FichaPaises"), f);
    f->cancel();
  }
  // Nothing was stored.
  EXPECT_EQ(stored(Label::Paises), QStringList{"1 Uruguay"});
}

}  // namespace
}  // namespace vt
