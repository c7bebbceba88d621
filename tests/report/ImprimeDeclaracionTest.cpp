#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "report/ImprimeDeclaracion.h"
#include "tests/report/RecordingPrinter.h"
#include "tests/report/ReportSupport.h"
#include "tests/support/TestFolder.h"

namespace vt {
namespace {

const QString kAsk = QStringLiteral("Vista Previa / Desea una Vista Previa ?");
const QString kSure = QStringLiteral("Question / Are you sure you want to CANCEL this Report?");
const QString kPartial =
    QStringLiteral("Question / Report Cancellation Requested!||Preview Report generated so far?");
const QString kNothingPrvw = QStringLiteral("NOTE... / Nothing to Preview.");
const QString kNothingPrnt = QStringLiteral("NOTE... / Nothing to Print.");

// A declaration of `lines` type 2 lines in the print work files, its
// company and the workers of its lines, in a fresh folder.
struct Seeded {
  test::TestFolder folder;
  std::unique_ptr<Workspace> ws = folder.workspace(QStringLiteral("Declaracion"));

  explicit Seeded(int lines) {
    const int32_t mes = test::month(3, 2014);
    Transaction tx(*ws, {Label::Empresa, Label::AuxDC, Label::AuxDT, Label::Trabajadores}, 1, true);
    EXPECT_TRUE(tx.ok());
    ws->clear(Label::Empresa);
    ws->rec<Label::Empresa>().BPS = "BPS1";
    ws->rec<Label::Empresa>().RUT = "RUT1";
    ws->rec<Label::Empresa>().NOMBRE = "LA EMPRESA";
    EXPECT_TRUE(ws->add(Label::Empresa));
    ws->clear(Label::AuxDC);
    AuxDC& dc = ws->rec<Label::AuxDC>();
    dc.BPS = "BPS1";
    dc.RUT = "RUT1";
    dc.MES = mes;
    dc.CANT = uint16_t(lines);
    dc.TOTALIMPONIBLE = 1000.0 * lines;
    EXPECT_TRUE(ws->add(Label::AuxDC));
    for (int i = 0; i < lines; ++i) {
      const std::string doc = std::to_string(1000 + i);
      ws->clear(Label::AuxDT);
      ws->rec<Label::AuxDT>() = test::auxLine(2, mes, 1000, 0, 99, 1, doc.c_str());
      EXPECT_TRUE(ws->add(Label::AuxDT));
      if (i % 2) continue;  // odd lines name a worker that is not stored
      ws->clear(Label::Trabajadores);
      Trabajadores& t = ws->rec<Label::Trabajadores>();
      t.PAIS = 1;
      t.TIPO = "DO";
      t.DOCUMENTO = doc;
      t.APELLIDO1 = "PEREZ";
      t.NOMBRE1 = "ANA";
      EXPECT_TRUE(ws->add(Label::Trabajadores));
    }
    EXPECT_TRUE(tx.commit());
    ws->closeAll();
  }
  ScriptedDesk& desk() { return folder.desk; }
};

struct RunCase {
  const char* name;
  int lines;
  std::vector<Button> answers;
  int cancelAtPoll;   // -1: never
  bool askToPrint;    // the preview's answer
  QStringList messages;
  QStringList progress;  // titles of the progress windows
  int previewPages;      // pages of the preview shown, 0 for none
  int sheets;            // sheets sent to the printer
  bool completed;
  bool withEsc = false;  // the cancel comes from Esc, not the Cancel button
};

// 100 lines make 4 pages (31, 35 and 34 lines, then the totals); a step is
// 25 rows, so a cancel at the second poll comes with 50 lines made, one
// page of them complete.
TEST(ImprimeDeclaracion, runBranches) {
  const QString prvw = QStringLiteral("Generating Report"), prnt = QStringLiteral("Printing Report");
  const RunCase cases[] = {
      {"Cancel at the question", 3, {Cancel}, -1, true, {kAsk}, {}, 0, 0, false},
      {"nothing to preview", 0, {Yes}, -1, true, {kAsk, kNothingPrvw}, {prvw}, 0, 0, false},
      {"nothing to print", 0, {No}, -1, true, {kAsk, kNothingPrnt}, {prnt}, 0, 0, false},
      {"preview, then print", 40, {Yes}, -1, true, {kAsk}, {prvw}, 2, 2, true},
      {"preview closed", 40, {Yes}, -1, false, {kAsk}, {prvw}, 2, 0, false},
      {"direct printing", 40, {No}, -1, true, {kAsk}, {prnt}, 0, 2, true},
      {"cancel, Yes: the pages made", 100, {Yes, Yes, Yes}, 1, true, {kAsk, kSure, kPartial}, {prvw}, 2, 2, true},
      {"cancel, No: cancelled", 100, {Yes, Yes, No}, 1, true, {kAsk, kSure, kPartial}, {prvw}, 0, 0, false},
      {"cancel, Ignore: goes on", 100, {Yes, Yes, Ignore}, 1, true, {kAsk, kSure, kPartial}, {prvw}, 4, 4, true},
      {"cancel not confirmed", 100, {Yes, No}, 1, true, {kAsk, kSure}, {prvw}, 4, 4, true},
      {"cancel before a page is made", 100, {Yes, Yes}, 0, true, {kAsk, kSure}, {prvw}, 0, 0, false},
      // Printing directly, a cancel prints the pages made (31 and 19 lines),
      // unless it came from Esc.
      {"cancel of direct printing", 100, {No, Yes}, 1, true, {kAsk, kSure}, {prnt}, 0, 2, false},
      {"Esc in direct printing", 100, {No, Yes}, 1, true, {kAsk, kSure, kNothingPrnt}, {prnt}, 0, 0, false, true},
      {"Esc in a preview", 100, {Yes, Yes, Yes}, 1, true, {kAsk, kSure, kPartial}, {prvw}, 2, 2, true, true},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    Seeded s(c.lines);
    for (Button b : c.answers) s.desk().answer(b);
    s.desk().cancelAtPoll = c.cancelAtPoll;
    s.desk().cancelWithEsc = c.withEsc;
    s.desk().previewAnswer = c.askToPrint;
    test::RecordingPrinter printer(1, false, true);
    ImprimeOptions o;
    o.printer = &printer;
    const ImprimeResult r = ImprimeDeclaracion(*s.ws, o).run();
    EXPECT_EQ(c.messages, s.desk().lines());
    EXPECT_EQ(c.progress, s.desk().progressTitles);
    EXPECT_EQ(c.previewPages > 0 ? 1 : 0, s.desk().previews);
    EXPECT_EQ(c.previewPages, s.desk().previewPages);
    EXPECT_EQ(c.sheets, int(printer.sent.size()));
    EXPECT_EQ(c.completed, r.completed);
    EXPECT_TRUE(r.halt.isEmpty());
    EXPECT_TRUE(s.desk().answers.empty());
    // Files the run opened are closed again.
    EXPECT_FALSE(s.ws->isOpen(Label::AuxDT));
    EXPECT_FALSE(s.ws->isOpen(Label::Trabajadores));
  }
}

// The report's questions and notes take their buttons' captions from the
// display strings, the defaults without them.
TEST(ImprimeDeclaracion, buttonsAreCaptionedByTheDisplayStrings) {
  using Captions = std::vector<QStringList>;
  const auto captions = [](const ScriptedDesk& d) {
    Captions out;
    for (const Message& m : d.messages) {
      QStringList texts;
      for (const auto& [button, text] : m.buttonTexts) texts << text;
      out.push_back(texts);
    }
    return out;
  };
  {
    Seeded s(100);
    for (Button b : {Yes, Yes, Yes}) s.desk().answer(b);
    s.desk().cancelAtPoll = 1;
    ImprimeDeclaracion(*s.ws, ImprimeOptions{}).run();
    EXPECT_EQ((Captions{{"&Yes", "&No", "&Cancel"}, {"&Yes", "&No"}, {"&Yes", "&No", "&Ignore"}}), captions(s.desk()));
  }
  Seeded s(0);
  QFile ini(s.folder.file(QStringLiteral("CPCSRPTS.INI")));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[DISPLAY STRINGS 2.0]\nButtonYesNoCancel=&S\xC3\xAD|&No|&Cancelar\nButtonOk=&Aceptar\n");
  ini.close();
  s.desk().answer(No);
  ImprimeDeclaracion(*s.ws, ImprimeOptions{}).run();
  EXPECT_EQ((QStringList{kAsk, kNothingPrnt}), s.desk().lines());
  EXPECT_EQ((Captions{{"&Sí", "&No", "&Cancelar"}, {"&Aceptar"}}), captions(s.desk()));
}

// A desk that looks at the report it is asked to preview, and moves the
// current folder as an outside previewer might.
class LookingDesk : public ScriptedDesk {
 public:
  bool preview(const PageSet& pages, const QString& title) override {
    ScriptedDesk::preview(pages, title);
    if (auto* r = dynamic_cast<const DeclarationReport*>(&pages)) {
      lines = r->lines();
      header = r->header();
      totals = r->totals();
    }
    QDir::setCurrent(elsewhere.path());
    return false;
  }
  std::vector<ReportLine> lines;
  ReportHeader header;
  ReportTotals totals;
  QTemporaryDir elsewhere;
};

TEST(ImprimeDeclaracion, joinsRecomputesInMemoryAndRestoresTheFolder) {
  Seeded s(3);
  LookingDesk desk;
  Workspace ws(s.folder.path(), desk, QStringLiteral("Declaracion"));
  ASSERT_TRUE(ws.open(Label::Empresa));  // open before: stays open
  const QString before = QDir::currentPath();
  ImprimeOptions o;
  o.mode = ImprimeOptions::Mode::Preview;
  ImprimeDeclaracion(ws, o).run();
  EXPECT_EQ(before, QDir::currentPath());
  EXPECT_TRUE(ws.isOpen(Label::Empresa));
  EXPECT_FALSE(ws.isOpen(Label::AuxDC));

  ASSERT_EQ(3u, desk.lines.size());
  EXPECT_EQ("LA EMPRESA", desk.header.NOMBRE.toQString());
  EXPECT_EQ(3, desk.header.dc.CANT);
  EXPECT_EQ("PEREZ", desk.lines[0].APELLIDO1.toQString());
  EXPECT_TRUE(desk.lines[1].APELLIDO1.isEmpty());  // worker not stored
  EXPECT_TRUE(desk.lines[1].NOMBRE1.isEmpty());
  EXPECT_EQ("1001", desk.lines[1].aux.DOCUMENTO.toQString());
  EXPECT_DOUBLE_EQ(5, desk.lines[0].aux.APORTACION);  // 0.5 % of 1000, not the stored 99
  EXPECT_DOUBLE_EQ(15, desk.totals.L_APORTACION2);
  EXPECT_EQ(QStringList({"|  0% Completed", "| 33% Completed", "| 66% Completed", "|100% Completed"}),
            desk.progressTexts);

  // The work file keeps what it holds.
  auto cursor = ws.cursor(Label::AuxDT, AuxDT::CLAVEBPSBPSSUBMESPAISTIPODOC);
  std::vector<Row> rows;
  ASSERT_TRUE(cursor->forward(nullptr, 10, rows));
  ASSERT_EQ(3u, rows.size());
  AuxDT stored;
  std::memcpy(static_cast<void*>(&stored), rows[0].record.data(), sizeof stored);
  EXPECT_DOUBLE_EQ(99, stored.APORTACION);
}

TEST(ImprimeDeclaracion, writesAPdfWithoutQuestions) {
  Seeded s(5);
  const QString pdf = s.folder.file(QStringLiteral("out.pdf"));
  ImprimeOptions o;
  o.mode = ImprimeOptions::Mode::Pdf;
  o.pdfPath = pdf;
  const ImprimeResult r = ImprimeDeclaracion(*s.ws, o).run();
  EXPECT_TRUE(r.completed);
  EXPECT_EQ(1, r.pages);
  EXPECT_TRUE(s.desk().messages.empty());
  EXPECT_GT(QFileInfo(pdf).size(), 1000);
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// A work file that cannot be opened ends the run before any row is read,
// with the text the program halts with.
TEST(ImprimeDeclaracion, unusableWorkFileHaltsTheRun) {
  Seeded s(2);
  QFile bad(s.folder.file(QStringLiteral("AuxDTN.tps")));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
  bad.write(QByteArray(4096, 'x'));
  bad.close();
  s.desk().answer(Yes);  // preview
  const ImprimeResult r = ImprimeDeclaracion(*s.ws).run();
  EXPECT_FALSE(r.completed);
  EXPECT_EQ("Invalid File!", r.halt);
  EXPECT_TRUE(s.desk().progressTitles.isEmpty());
  EXPECT_EQ(0, s.desk().previews);
  EXPECT_EQ(QStringList({kAsk, QStringLiteral("Invalid File / Error: (Invalid Record Declaration (47)) "
                                               "accessing AuxDTN.tps.  Press OK to end this "
                                               "application.")}),
            s.desk().lines());
}

}  // namespace
}  // namespace vt
