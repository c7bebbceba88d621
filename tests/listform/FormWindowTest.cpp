/*
 * Drives form windows with simulated keys and clicks, then checks the record buffers, reactions
 * and responses they leave behind. Two small declarations feed FormWindow subclasses whose
 * overrides log callbacks by control name, so a test can compare the log with the order it
 * expects. Each test takes its own TestFolder and a workspace from it, and the forms work on that
 * workspace's record buffers. Where a form must show existing values, the buffer is filled before
 * the form is built. The last two tests go through list windows instead of building a form
 * directly.
 */
#include "listform/FormWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/Companies.h"
#include "windows/FichaEmpresa.h"
#include "windows/Forms.h"
#include "tests/support/FormDriving.h"
#include "tests/support/GuiScript.h"
#include "listform/ListWindow.h"
#include "windows/MasterLists.h"
#include "tests/support/TestFolder.h"

namespace vt {
namespace {

// A form with a look-up, as later forms declare them, that records its
// reactions.
const FormDecl& lookupForm() {
  // The static outlives the forms built from it, so nothing a form keeps from the declaration can
  // dangle.
  static const FormDecl d{
      .name = "FichaPrueba",
      .procedure = "FichaPrueba",
      .title = "Prueba",
      .label = Label::Empresa,
      .tabs = {{"Datos",
                {{ControlKind::Entry, "BPS:", "EMP:BPS", Label::Empresa, "BPS", "@s14"},
                 {ControlKind::Lookup, "", "BUTTON1"},
                 {ControlKind::Entry, "Nombre:", "EMP:NOMBRE", Label::Empresa, "NOMBRE", "@s40"}}}},
  };
  return d;
}

// Both callbacks append to one list, so the order between reactions and button presses is kept as
// well.
class RecordingForm : public FormWindow {
 public:
  RecordingForm(Workspace& ws, Request r) : FormWindow(ws, lookupForm(), r) {}
  QStringList reactions;

 protected:
  bool react(const ControlDecl& c, bool saving) override {
    // The suffix tells the two kinds of call apart: leaving a changed entry logs "EMP:BPS", while
    // the save pass logs "EMP:BPS saving".
    reactions << QString::fromLatin1(c.name) + (saving ? " saving" : "");
    // With true from every reaction, the save pass goes through both entries and the form can end
    // as Completed.
    return true;
  }
  void pressed(const ControlDecl& c) override { reactions << QString::fromLatin1(c.name) + " pressed"; }
};

// Option groups and a drop-down over number and text fields, as the worker
// form declares them.
const FormDecl& optionsForm() {
  // Text fields take their choices from textItems and number fields from items. The first half of
  // a pair is what the record holds: picking the second choice of TRA:TIPO stores "PA", not
  // "PA-Pasaporte".
  static const FormDecl d{
      .name = "FichaOpciones",
      .procedure = "FichaOpciones",
      .title = "Opciones",
      .label = Label::Trabajadores,
      .tabs = {{"Datos",
                {{.kind = ControlKind::Options, .prompt = "Tipo de Documento", .name = "TRA:TIPO",
                  .label = Label::Trabajadores, .field = "TIPO",
                  .textItems = {{"DO", "DO-Documento"}, {"PA", "PA-Pasaporte"}}},
                 {.kind = ControlKind::Options, .prompt = "Sexo", .name = "TRA:SEXO", .label = Label::Trabajadores,
                  .field = "SEXO", .items = {{1, "Masculino"}, {2, "Femenino"}}},
                 {.kind = ControlKind::Combo, .prompt = "Departamento:", .name = "TRA:DEPARTAMENTO",
                  .label = Label::Trabajadores, .field = "DEPARTAMENTO",
                  .textItems = {{"Canelones", "Canelones"}, {"Montevideo", "Montevideo"}}}}}},
  };
  return d;
}

class OptionsForm : public FormWindow {
 public:
  OptionsForm(Workspace& ws, Request r) : FormWindow(ws, optionsForm(), r) {}
  QStringList reactions;

 protected:
  // The saving flag is left out of the log, because the test using this form never accepts it.
  bool react(const ControlDecl& c, bool) override {
    reactions << QString::fromLatin1(c.name);
    return true;
  }
};

TEST(FormWindow, OptionGroupsAndDropDownsCarryTheirValues) {
  test::TestFolder folder;
  auto ws = folder.workspace();
  ws->open(Label::Trabajadores);
  // Clearing first gives the fields that are not set below a known start.
  ws->clear(Label::Trabajadores);
  ws->rec<Label::Trabajadores>().TIPO = "DO";
  ws->rec<Label::Trabajadores>().SEXO = 2;
  OptionsForm f(*ws, Request::Change);
  f.show();
  // A radio button is named after its control plus its position counted from 1, so "TRA:TIPO:1" is
  // the "DO" choice.
  EXPECT_TRUE(f.findChild<QRadioButton*>("TRA:TIPO:1")->isChecked());
  EXPECT_TRUE(f.findChild<QRadioButton*>("TRA:SEXO:2")->isChecked());
  QTest::mouseClick(f.findChild<QRadioButton*>("TRA:TIPO:2"), Qt::LeftButton);
  QTest::mouseClick(f.findChild<QRadioButton*>("TRA:SEXO:1"), Qt::LeftButton);
  auto* dep = qobject_cast<QComboBox*>(f.control("TRA:DEPARTAMENTO"));
  dep->setCurrentIndex(1);
  // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the signal is
  // sent by hand. Index 1 is the second item, "Montevideo".
  emit dep->activated(1);
  EXPECT_EQ(f.reactions, QStringList({"TRA:TIPO", "TRA:SEXO", "TRA:DEPARTAMENTO"}));
  EXPECT_EQ(ws->rec<Label::Trabajadores>().TIPO, "PA");
  EXPECT_EQ(ws->rec<Label::Trabajadores>().SEXO, 1);
  EXPECT_EQ(ws->rec<Label::Trabajadores>().DEPARTAMENTO, "Montevideo");
  // This form reads the buffer the first one has just changed, so the "PA" button is the checked
  // one. It is never shown, which means that building it is enough to load the values.
  OptionsForm v(*ws, Request::View);
  EXPECT_FALSE(v.findChild<QRadioButton*>("TRA:TIPO:1")->isEnabled());
  EXPECT_TRUE(v.findChild<QRadioButton*>("TRA:TIPO:2")->isChecked());
  EXPECT_FALSE(v.control("TRA:DEPARTAMENTO")->isEnabled());
}

TEST(FormWindow, ControlsAreAcceptedOnlyWhenTheUserChangesThem) {
  test::TestFolder folder;
  auto ws = folder.workspace();
  RecordingForm f(*ws, Request::Insert);
  f.show();
  auto* bps = qobject_cast<QLineEdit*>(f.control("EMP:BPS"));
  auto* name = qobject_cast<QLineEdit*>(f.control("EMP:NOMBRE"));
  // Text set by code must not count as a user's change, so EMP:NOMBRE has to be missing from the
  // reactions below.
  name->setText("puesto por el programa");
  bps->setFocus();
  QTest::keyClicks(bps, "123");
  // The reaction belongs to leaving the entry, not to each key: three typed digits give a single
  // "EMP:BPS", and the buffer then holds "123".
  test::leave(bps);
  EXPECT_EQ(f.reactions, QStringList{"EMP:BPS"});
  EXPECT_EQ(ws->rec<Label::Empresa>().BPS, "123");
  QTest::mouseClick(qobject_cast<QPushButton*>(f.control("BUTTON1")), Qt::LeftButton);
  EXPECT_EQ(f.reactions.last(), "BUTTON1 pressed");
}

TEST(FormWindow, SavePassRunsEveryReactionInWindowOrder) {
  test::TestFolder folder;
  auto ws = folder.workspace();
  RecordingForm f(*ws, Request::Insert);
  f.show();
  // No reaction comes from setText, so the log holds the save pass alone. The look-up button
  // declared between the two entries adds nothing to it.
  qobject_cast<QLineEdit*>(f.control("EMP:BPS"))->setText("500");
  f.accept();
  EXPECT_EQ(f.reactions, QStringList({"EMP:BPS saving", "EMP:NOMBRE saving"}));
  EXPECT_EQ(f.response(), Response::Completed);
}

// Enter is "&Aceptar" wherever the focus stands in the form (an entry, as
// typed, with its reaction run once in the save pass), but on a focused
// button it presses that button.
TEST(FormWindow, EnterAcceptsTheFormAndPressesAFocusedButton) {
  test::TestFolder folder;
  auto ws = folder.workspace();
  {
    RecordingForm f(*ws, Request::Insert);
    f.show();
    auto* ok = qobject_cast<QPushButton*>(f.control("OK"));
    EXPECT_TRUE(ok->isDefault());
    auto* bps = qobject_cast<QLineEdit*>(f.control("EMP:BPS"));
    bps->setFocus();
    // The entry is not left before Return is pressed, so "700" reaches the record through
    // accepting the form, and no plain "EMP:BPS" is logged ahead of the save pass.
    QTest::keyClicks(bps, "700");
    QTest::keyClick(bps, Qt::Key_Return);
    EXPECT_EQ(f.reactions, QStringList({"EMP:BPS saving", "EMP:NOMBRE saving"}));
    EXPECT_EQ(f.response(), Response::Completed);
    // Emptying the buffer makes the fetch prove that the record was stored. RUT stays blank in the
    // key, as the form has no entry for it.
    ws->clear(Label::Empresa);
    ws->rec<Label::Empresa>().BPS = "700";
    EXPECT_TRUE(ws->fetch(Label::Empresa, Empresa::CLAVEBPSRUT));
  }
  {
    RecordingForm f(*ws, Request::Insert);
    f.show();
    auto* cancel = qobject_cast<QPushButton*>(f.control("Cancel"));
    qobject_cast<QLineEdit*>(f.control("EMP:BPS"))->setText("701");
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Return);
    EXPECT_TRUE(f.hasFinished());
    EXPECT_EQ(f.response(), Response::Cancelled);
    // An empty log shows that cancelling runs no save pass, even with "701" waiting in the entry.
    EXPECT_TRUE(f.reactions.isEmpty());
  }
}

TEST(FormWindow, ViewMakesEntriesReadOnlyAndLookUpsDisabled) {
  test::TestFolder folder;
  auto ws = folder.workspace();
  RecordingForm f(*ws, Request::View);
  EXPECT_TRUE(qobject_cast<QLineEdit*>(f.control("EMP:BPS"))->isReadOnly());
  EXPECT_FALSE(f.control("BUTTON1")->isEnabled());
}

TEST(FormWindow, FailedDeleteAsksToTryAgain) {
  test::TestFolder folder;
  auto ws = folder.workspace();
  test::addCompanies(*ws, {{"100", "1", "Mercado Central"}});
  ws->rec<Label::Empresa>().BPS = "100";
  ws->rec<Label::Empresa>().RUT = "1";
  ASSERT_TRUE(ws->fetch(Label::Empresa, Empresa::CLAVEBPSRUT));
  {
    // Another window deletes it first.
    auto other = folder.workspace();
    // The copy hands the key values to the second workspace, which then fetches the record itself
    // before erasing it. The first workspace still holds its fetched copy, so its own delete
    // fails.
    other->rec<Label::Empresa>() = ws->rec<Label::Empresa>();
    ASSERT_TRUE(other->fetch(Label::Empresa, Empresa::CLAVEBPSRUT));
    ASSERT_TRUE(other->erase(Label::Empresa));
  }
  // Answers are queued before the call and used in order, one per question. Yes, Yes, No therefore
  // gives two failed attempts, the error text twice in the log, and Cancelled.
  folder.desk.answer(Yes);  // Confirm Delete
  folder.desk.answer(Yes);  // try again
  folder.desk.answer(No);   // give up
  FormWindow f(*ws, fichaEmpresa(), Request::Delete);
  EXPECT_EQ(f.carryOutDelete(), Response::Cancelled);
  EXPECT_EQ(folder.desk.lines(),
            QStringList({"Confirm Delete / Are you sure you want to delete the highlighted record?",
                         "Record Delete Error / An error was experienced deleting this record. Do you want to try "
                         "to delete it again?",
                         "Record Delete Error / An error was experienced deleting this record. Do you want to try "
                         "to delete it again?"}));
}

TEST(FormWindow, ListKeysOpenTheFormWithTheirRequest) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    Request request;
  };
  // Qt reports the keypad's Enter as a key of its own with KeypadModifier set, so it needs a
  // separate case to show that it acts like Ctrl+Return.
  const Case cases[] = {{Qt::Key_Insert, Qt::NoModifier, Request::Insert},
                        {Qt::Key_Return, Qt::ControlModifier, Request::Change},
                        {Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, Request::Change}};
  test::TestFolder folder;
  auto ws = folder.workspace();
  test::addCompanies(*ws, {{"100", "1", "Mercado Central"}});
  registerForms();
  for (const Case& c : cases) {
    ListWindow l(*ws, browseEmpresa(), Request::None);
    l.show();
    l.view()->setFocus();
    QTest::keyClick(l.view(), c.key, c.mods);
    FormWindow* f = test::shownWindow<FormWindow>("FichaEmpresa");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->request(), c.request);
    // Ends the form before its list goes out of scope and before the next pass searches for a
    // window of the same name.
    f->cancel();
  }
}

TEST(FormWindow, AliasLookUpLeavesTheCompanyBufferAlone) {
  test::TestFolder folder;
  auto ws = folder.workspace();
  test::addCompanies(*ws, {{"100", "1", "Mercado Central"}, {"200", "2", "Alfa Ltda"}});
  // Company 100 is put in the Empresa buffer first, so a look-up that wrote there would be noticed
  // at the end.
  ws->rec<Label::Empresa>().BPS = "100";
  ws->rec<Label::Empresa>().RUT = "1";
  ASSERT_TRUE(ws->fetch(Label::Empresa, Empresa::CLAVEBPSRUT));
  ListWindow l(*ws, browseAliasEmpresa(), Request::Select);
  l.show();
  // Rows count from 0. By name Alfa would come first, so row 1 gives "Alfa Ltda" only in stored
  // order.
  l.setCurrent(1);  // stored order: Alfa second
  l.choose();
  EXPECT_EQ(l.response(), Response::Completed);
  EXPECT_EQ(ws->rec<Label::AliasEmpresa>().NOMBRE, "Alfa Ltda");
  EXPECT_EQ(ws->rec<Label::Empresa>().NOMBRE, "Mercado Central");
}

}  // namespace
}  // namespace vt
