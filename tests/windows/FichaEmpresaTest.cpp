/*
 * Drives the company form by its own fields and buttons, opened mostly from the companies list,
 * and checks what it stores, shows and refuses. Each test starts with two companies, 100 with RUT
 * 1 and 200 with RUT 2. List and form work on the record buffers of one workspace, so a second
 * workspace on the same folder is used to read what was really stored or to play another user. The
 * last test deletes through the two company lists and compares what happens to the dependent
 * records.
 */
#include "windows/FichaEmpresa.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/Companies.h"
#include "listform/FormWindow.h"
#include "windows/Forms.h"
#include "tests/support/GuiScript.h"
#include "listform/ListWindow.h"
#include "windows/MasterLists.h"
#include "data/Relations.h"
#include "tests/support/TestFolder.h"

namespace vt {
namespace {

class FichaEmpresaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerForms();
    ws = folder.workspace();
    test::addCompanies(*ws, {{"100", "1", "Mercado Central"}, {"200", "2", "Alfa Ltda"}});
  }
  // A list window of the menu kind (browse) on the test's workspace.
  std::unique_ptr<ListWindow> list(const ListDecl& d = browseEmpresa()) {
    auto w = std::make_unique<ListWindow>(*ws, d, Request::None);
    w->show();
    return w;
  }
  // Looks for either form of the company record. Null means that neither is open, which is how the
  // tests see that a form has closed.
  static FormWindow* form() {
    for (const char* n : {"FichaEmpresa", "FichaAliasEmpresa"})
      if (auto* f = test::shownWindow<FormWindow>(n)) return f;
    return nullptr;
  }
  static QLineEdit* entry(FormWindow* f, const char* name) {
    return qobject_cast<QLineEdit*>(f->control(QString::fromLatin1(name)));
  }
  static void ok(FormWindow* f) { QTest::mouseClick(qobject_cast<QPushButton*>(f->control("OK")), Qt::LeftButton); }
  QString storedName(const char* bps) {
    auto other = folder.workspace();
    other->clear(Label::Empresa);
    other->rec<Label::Empresa>().BPS = bps;
    other->set(Label::Empresa, Empresa::CLAVEBPSRUT);
    if (!other->next(Label::Empresa) || !(other->rec<Label::Empresa>().BPS == bps)) return "<none>";
    return other->rec<Label::Empresa>().NOMBRE.toQString();
  }
  test::TestFolder folder;
  std::unique_ptr<Workspace> ws;
};

TEST_F(FichaEmpresaTest, WindowShowsTheCompanyFieldsInOrder) {
  // Both forms must offer the same fields in the same order. They differ in the prefix of the
  // control names, chosen by the record each one edits.
  for (const FormDecl* d : {&fichaEmpresa(), &fichaAliasEmpresa()}) {
    FormWindow f(*ws, *d, Request::Insert);
    EXPECT_EQ(f.windowTitle(), "Empresas");
    auto* tabs = f.findChild<QTabWidget*>("Sheet");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(0), "Datos de la Empresa");
    QStringList prompts;
    for (const ControlDecl& c : d->tabs[0].controls) prompts << QString::fromUtf8(c.prompt);
    EXPECT_EQ(prompts, QStringList({"Nro de Empresa en BPS:", "RUT:", "Nombre:", "Direccion:", "Departamento:",
                                    "Telefono:", "Persona Contacto:", "E Mail:", "PIN:"}));
    const QString prefix = d->label == Label::Empresa ? "EMP:" : "ALI:";
    EXPECT_NE(f.control(prefix + "PIN"), nullptr);
    EXPECT_EQ(qobject_cast<QPushButton*>(f.control("OK"))->text(), "&Aceptar");
    EXPECT_EQ(qobject_cast<QPushButton*>(f.control("Cancel"))->toolTip(), "Cancelar Operacion");
  }
}

TEST_F(FichaEmpresaTest, CancelClosesWithoutAQuestionAndKeepsTheRecord) {
  auto l = list();
  l->change();
  FormWindow* f = form();
  ASSERT_NE(f, nullptr);
  entry(f, "EMP:NOMBRE")->setText("Cambiado");
  QTest::mouseClick(qobject_cast<QPushButton*>(f->control("Cancel")), Qt::LeftButton);
  EXPECT_TRUE(folder.desk.messages.empty());
  // The typed name must be gone from three places: the stored record, the list's row and the
  // workspace's buffer, which the list and later forms go on using.
  EXPECT_EQ(storedName("100"), "Mercado Central");
  EXPECT_EQ(l->model().text(l->current(), 2), "Mercado Central");
  EXPECT_EQ(ws->rec<Label::Empresa>().NOMBRE, "Mercado Central");
}

// Ctrl+H fills a field from the last record accepted in the same workspace, whichever company is
// open now. Before any save there is no such record, so the field is emptied.
TEST_F(FichaEmpresaTest, HistoryKeyRepeatsTheLastAcceptedRecord) {
  auto l = list();
  // Never accepted in this workspace: Ctrl+H empties the field.
  l->change();
  FormWindow* f = form();
  ASSERT_NE(f, nullptr);
  QLineEdit* name = entry(f, "EMP:NOMBRE");
  QTest::keyClick(name, Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(name->text(), "");
  name->setText("Guardada Antes");
  ok(f);
  ASSERT_EQ(form(), nullptr);
  // After a save, a form opened again from the same list gets its value back.
  l->setCurrent(1);
  l->change();
  f = form();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(entry(f, "EMP:BPS")->text(), "200");
  QTest::keyClick(entry(f, "EMP:NOMBRE"), Qt::Key_H, Qt::ControlModifier);
  QTest::keyClick(entry(f, "EMP:DIRECCION"), Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(entry(f, "EMP:NOMBRE")->text(), "Guardada Antes");
  // The address was not edited in the first form, so the history holds the accepted record's other
  // fields as well as the changed one.
  EXPECT_EQ(entry(f, "EMP:DIRECCION")->text(), "Calle 1");
  f->cancel();
  // Another workspace (another menu window) has its own history.
  auto other = folder.workspace();
  FormWindow g(*other, fichaEmpresa(), Request::Insert);
  QTest::keyClick(entry(&g, "EMP:NOMBRE"), Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(entry(&g, "EMP:NOMBRE")->text(), "");
}

TEST_F(FichaEmpresaTest, UnchangedChangeWritesNothing) {
  auto l = list();
  // Another window holds the folder's write lock: only a write would notice.
  auto other = folder.workspace();
  // The related files are opened before the transaction begins, which then stays open to the end
  // of the test and keeps other writers out.
  for (Label x : relatedLabels(Label::Empresa)) ASSERT_TRUE(other->open(x));
  Transaction held(*other, {Label::Empresa}, 1);
  ASSERT_TRUE(held.ok());
  l->change();
  FormWindow* f = form();
  ASSERT_NE(f, nullptr);
  // Accepting without a change succeeds under the lock, which shows that no write was tried.
  ok(f);
  EXPECT_EQ(form(), nullptr);
  EXPECT_TRUE(folder.desk.messages.empty());
  // A real change has to write, and meets the lock.
  l->change();
  f = form();
  ASSERT_NE(f, nullptr);
  entry(f, "EMP:NOMBRE")->setText("Otro");
  ok(f);
  ASSERT_FALSE(folder.desk.messages.empty());
  EXPECT_EQ(folder.desk.messages[0].caption, "Transaction cancelled") << folder.desk.lines().join("\n").toStdString();
  // The form stays open after the failed write, so the user's change is not lost.
  EXPECT_EQ(form(), f);
  f->cancel();
}

TEST_F(FichaEmpresaTest, DuplicateInsertStaysOpenWithTheValues) {
  auto l = list();
  l->insert();
  FormWindow* f = form();
  ASSERT_NE(f, nullptr);
  // The key of the second company, 200 with RUT 2. The refusal must leave both the typed values
  // and the stored company as they were.
  entry(f, "EMP:BPS")->setText("200");
  entry(f, "EMP:RUT")->setText("2");
  entry(f, "EMP:NOMBRE")->setText("Repetida");
  ok(f);
  ASSERT_EQ(folder.desk.messages.size(), 1u);
  EXPECT_EQ(folder.desk.messages[0].caption, "Duplicate Key Error");
  EXPECT_EQ(form(), f);
  EXPECT_EQ(entry(f, "EMP:NOMBRE")->text(), "Repetida");
  EXPECT_EQ(storedName("200"), "Alfa Ltda");
  f->cancel();
}

TEST_F(FichaEmpresaTest, ViewIsReadOnlyAndWritesNothing) {
  ws->clear(Label::Empresa);
  ws->rec<Label::Empresa>().BPS = "100";
  ws->rec<Label::Empresa>().RUT = "1";
  // The form shows the record found in the buffer, so it is fetched before the form is built.
  ASSERT_TRUE(ws->fetch(Label::Empresa, Empresa::CLAVEBPSRUT));
  FormWindow f(*ws, fichaEmpresa(), Request::View);
  f.show();
  for (const ControlDecl& c : fichaEmpresa().tabs[0].controls)
    EXPECT_TRUE(qobject_cast<QLineEdit*>(f.control(controlName(c)))->isReadOnly()) << controlName(c).toStdString();
  EXPECT_EQ(entry(&f, "EMP:NOMBRE")->text(), "Mercado Central");
  ok(&f);
  EXPECT_TRUE(f.hasFinished());
  // Accepting a view closes it but answers as cancelled, since nothing was saved.
  EXPECT_EQ(f.response(), Response::Cancelled);
}

// A company with one declaration, one line and one worker link.
void addDependants(Workspace& ws, const char* bps, const char* rut) {
  ws.clear(Label::Declaracion);
  ws.rec<Label::Declaracion>().BPS = bps;
  ws.rec<Label::Declaracion>().RUT = rut;
  ws.rec<Label::Declaracion>().MES = 2460000;
  ASSERT_TRUE(ws.add(Label::Declaracion));
  // Each buffer is cleared before it is filled, so no value of an earlier record is stored with
  // the new one. The line gets no RUT here and is tied to its company by the BPS number.
  ws.clear(Label::DeclaraTra);
  ws.rec<Label::DeclaraTra>().BPS = bps;
  ws.rec<Label::DeclaraTra>().MES = 2460000;
  ASSERT_TRUE(ws.add(Label::DeclaraTra));
  ws.clear(Label::TrabEmpre);
  ws.rec<Label::TrabEmpre>().BPS = bps;
  ws.rec<Label::TrabEmpre>().RUT = rut;
  ws.rec<Label::TrabEmpre>().DOCUMENTO = "123";
  ASSERT_TRUE(ws.add(Label::TrabEmpre));
}

TEST_F(FichaEmpresaTest, DeletingACompanyCascadesOnlyThroughTheCompaniesList) {
  struct Case {
    const ListDecl* list;
    int64_t dependantsLeft;
  };
  // The companies list takes the dependants along, so one record of each kind remains, that of
  // company 200. The alias list leaves them, so 1 + 1 = 2 remain.
  for (const Case c : {Case{&browseEmpresa(), 0}, Case{&browseAliasEmpresa(), 1}}) {
    // A folder for each round, because the first round's deletion would change the second's
    // counts.
    test::TestFolder f2;
    auto w2 = f2.workspace();
    test::addCompanies(*w2, {{"100", "1", "Mercado Central"}, {"200", "2", "Alfa Ltda"}});
    addDependants(*w2, "100", "1");
    addDependants(*w2, "200", "2");
    ListWindow l(*w2, *c.list, Request::None);
    l.show();
    // The second tab sorts by name and puts Mercado Central in row 1. Its number is checked before
    // the deletion, so that a change of order cannot delete the other company unnoticed.
    l.tabs()->setCurrentIndex(1);  // by name: Alfa, Mercado
    l.setCurrent(1);
    ASSERT_EQ(l.model().text(1, 0), "100");
    f2.desk.answer(Yes);
    l.remove();
    EXPECT_EQ(l.model().rowCount(), 1);
    for (Label dep : {Label::Declaracion, Label::DeclaraTra, Label::TrabEmpre}) {
      int64_t n = 0;
      w2->count(dep, n);
      EXPECT_EQ(n, 1 + c.dependantsLeft) << labelDef(dep).name << " via " << c.list->name;
    }
  }
}

}  // namespace
}  // namespace vt
