// Scrolling a list of any size to its ends and through it: Home and End,
// the scroll bar's thumb, on a large file read a page at a time and on a
// small one held whole.
#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <cstdio>
#include <functional>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/support/Companies.h"
#include "listform/ListWindow.h"
#include "windows/MasterLists.h"
#include "tests/support/TestFolder.h"

namespace vt {
namespace {

// Companies whose BPS and name orders differ: BPS grows with i, names are
// a permutation of the numbers behind a common word.
struct Seeded {
  std::vector<std::string> bps, names;
};
Seeded seed(Workspace& ws, int n) {
  Seeded s;
  std::vector<test::Company> cs;
  cs.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    s.bps.push_back(std::to_string(10000000 + 3 * i));
    char name[32];
    std::snprintf(name, sizeof name, "Empresa %05d", int((int64_t(i) * 7919) % n));
    s.names.push_back(name);
  }
  for (int i = 0; i < n; ++i) cs.push_back({s.bps[size_t(i)].c_str(), "1", s.names[size_t(i)].c_str()});
  Transaction tx(ws, {Label::Empresa}, 2, true);
  test::addCompanies(ws, cs);
  EXPECT_TRUE(tx.commit().ok());
  std::sort(s.bps.begin(), s.bps.end());
  std::sort(s.names.begin(), s.names.end());
  return s;
}

class ListScrollTest : public ::testing::TestWithParam<int> {
 public:
  void SetUp() override {
    ws = folder.workspace();
    data = seed(*ws, GetParam());
    w = std::make_unique<ListWindow>(*ws, browseEmpresa(), Request::None);
    w->resize(700, 400);
    w->show();
    QApplication::processEvents();
    // More records than the list reads at once.
    ASSERT_FALSE(w->model().holdsAll());
  }
  // The sorted keys of the tab shown, and the highlighted record's key.
  const std::vector<std::string>& keys() const { return w->tabs()->currentIndex() == 0 ? data.bps : data.names; }
  std::string highlighted() const {
    return w->model().text(w->current(), w->tabs()->currentIndex() == 0 ? 0 : 2).toStdString();
  }
  // Where the highlighted record lies in the order, 0 to n-1.
  long rank() const {
    const auto& k = keys();
    return std::lower_bound(k.begin(), k.end(), highlighted()) - k.begin();
  }
  void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { keyOn(w->view(), k, m); }
  // The key pressed with the focus on `control` of the list window.
  void keyOn(QWidget* control, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    control->setFocus();
    QTest::keyClick(control, k, m);
    EXPECT_EQ(QApplication::focusWidget(), control) << "the focus stays where it was";
  }
  QWidget* button(ButtonRole r) const { return w->button(r); }
  // The thumb dragged to `value` and let go.
  void drag(int value) {
    QScrollBar* bar = w->thumb();
    bar->setSliderDown(true);
    bar->setSliderPosition(value);
    bar->setSliderDown(false);
  }

  test::TestFolder folder;
  std::unique_ptr<Workspace> ws;
  Seeded data;
  std::unique_ptr<ListWindow> w;
};

TEST_P(ListScrollTest, KeysAndTheThumbsEndsReachTheFirstAndTheLastRecord) {
  struct Move {
    const char* what;
    std::function<void(ListScrollTest&)> run;
    bool toLast;
  };
  const Move moves[] = {
      {"Ctrl+End", [](ListScrollTest& t) { t.key(Qt::Key_End, Qt::ControlModifier); }, true},
      {"Ctrl+Home", [](ListScrollTest& t) { t.key(Qt::Key_Home, Qt::ControlModifier); }, false},
      {"End", [](ListScrollTest& t) { t.key(Qt::Key_End); }, true},
      {"Home", [](ListScrollTest& t) { t.key(Qt::Key_Home); }, false},
      {"End on Salir", [](ListScrollTest& t) { t.keyOn(t.button(ButtonRole::Close), Qt::Key_End); }, true},
      {"Home on Agrega", [](ListScrollTest& t) { t.keyOn(t.button(ButtonRole::Insert), Qt::Key_Home); }, false},
      {"Ctrl+End on Cambia",
       [](ListScrollTest& t) { t.keyOn(t.button(ButtonRole::Change), Qt::Key_End, Qt::ControlModifier); }, true},
      {"Ctrl+Home on Exportar",
       [](ListScrollTest& t) { t.keyOn(t.button(ButtonRole::Export), Qt::Key_Home, Qt::ControlModifier); }, false},
      {"thumb to the bottom", [](ListScrollTest& t) { t.drag(t.w->thumb()->maximum()); }, true},
      {"thumb to the top", [](ListScrollTest& t) { t.drag(t.w->thumb()->minimum()); }, false},
      {"bar's bottom end",
       [](ListScrollTest& t) { t.w->thumb()->triggerAction(QAbstractSlider::SliderToMaximum); }, true},
      {"bar's top end",
       [](ListScrollTest& t) { t.w->thumb()->triggerAction(QAbstractSlider::SliderToMinimum); }, false},
  };
  for (int tab : {0, 1}) {
    w->tabs()->setCurrentIndex(tab);
    for (const Move& m : moves) {
      SCOPED_TRACE(testing::Message() << "tab " << tab << ", " << m.what);
      m.run(*this);
      EXPECT_EQ(highlighted(), m.toLast ? keys().back() : keys().front());
      EXPECT_EQ(w->thumb()->value(), m.toLast ? w->thumb()->maximum() : w->thumb()->minimum());
      // The highlighted row is on screen.
      const QRect r = w->view()->visualRect(w->model().index(w->current(), 0));
      EXPECT_TRUE(w->view()->viewport()->rect().contains(r.center()));
    }
  }
}

TEST_P(ListScrollTest, TheThumbFollowsTheHighlightInOrderAndDraggedLandsNearItsPlace) {
  const int n = GetParam();
  for (int tab : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "tab " << tab);
    w->tabs()->setCurrentIndex(tab);
    QScrollBar* bar = w->thumb();
    // Dragged to places in order: the records come in order, each near its
    // share of the file, and the thumb, let go, stays in order too.
    long lastRank = -1;
    int lastValue = bar->minimum();
    for (double f : {0.1, 0.25, 0.5, 0.75, 0.9}) {
      const int v = bar->minimum() + int(f * (bar->maximum() - bar->minimum()));
      drag(v);
      const long r = rank();
      EXPECT_GT(r, lastRank) << f;
      EXPECT_NEAR(double(r), f * (n - 1), 0.1 * n + 1) << f;
      EXPECT_GT(bar->value(), lastValue) << f;
      EXPECT_LT(bar->value(), bar->maximum()) << f;
      EXPECT_NEAR(double(bar->value() - bar->minimum()) / (bar->maximum() - bar->minimum()), f, 0.1) << f;
      lastRank = r;
      lastValue = bar->value();
    }
    // Down and the bar's arrow move one record; the thumb never goes back.
    key(Qt::Key_Home);
    for (int step = 1; step <= 5; ++step) {
      const int before = bar->value();
      if (step % 2) key(Qt::Key_Down);
      else bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      EXPECT_EQ(rank(), step);
      EXPECT_GE(bar->value(), before);
      EXPECT_GT(bar->value(), bar->minimum());
    }
    // From the end, the bar's page step goes back a page of records.
    key(Qt::Key_End);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_LT(rank(), n - 1);
    EXPECT_GT(rank(), n - 1 - ListModel::kPage);
    EXPECT_LT(bar->value(), bar->maximum());
  }
}

TEST_P(ListScrollTest, PgDnAndPgUpOnAButtonMoveAPageOfRecordsPastTheRowsHeld) {
  const int n = GetParam();
  const int held = w->model().rowCount();
  key(Qt::Key_Home);
  QWidget* salir = button(ButtonRole::Close);
  keyOn(salir, Qt::Key_PageDown);
  const long page = rank();
  ASSERT_GT(page, 1);
  long expected = page;
  while (expected < held + page && expected < n - 1) {
    keyOn(salir, Qt::Key_PageDown);
    expected = std::min<long>(expected + page, n - 1);
    ASSERT_EQ(rank(), expected);
  }
  keyOn(button(ButtonRole::Insert), Qt::Key_PageUp);
  EXPECT_EQ(rank(), expected - page);
}

TEST_P(ListScrollTest, TheWheelStillReadsOnPastTheRowsHeld) {
  QWidget* vp = w->view()->viewport();
  const int held = w->model().rowCount();
  for (int i = 0; i < 40 && w->model().rowCount() == held; ++i) {
    const QPointF at(vp->width() / 2.0, vp->height() / 2.0);
    QWheelEvent wheel(at, vp->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp, &wheel);
  }
  EXPECT_GT(w->model().rowCount(), held);
}

TEST(ListScrollSmall, OnAListHeldWholeTheThumbIsTheHighlightedRow) {
  test::TestFolder folder;
  auto ws = folder.workspace();
  const Seeded data = seed(*ws, 17);
  ListWindow w(*ws, browseEmpresa(), Request::None);
  w.resize(700, 300);
  w.show();
  QApplication::processEvents();
  ASSERT_TRUE(w.model().holdsAll());
  QScrollBar* bar = w.thumb();
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 16);
  w.view()->setFocus();
  for (int row = 1; row <= 16; ++row) {
    QTest::keyClick(w.view(), Qt::Key_Down);
    EXPECT_EQ(bar->value(), row);
    EXPECT_EQ(w.model().text(w.current(), 0).toStdString(), data.bps[size_t(row)]);
  }
  QTest::keyClick(w.view(), Qt::Key_Home);
  EXPECT_EQ(bar->value(), 0);
  bar->setSliderDown(true);
  bar->setSliderPosition(8);
  bar->setSliderDown(false);
  EXPECT_EQ(w.model().text(w.current(), 0).toStdString(), data.bps[8]);
  QTest::keyClick(w.view(), Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(bar->value(), 16);
  EXPECT_EQ(w.model().text(w.current(), 0).toStdString(), data.bps.back());
}

// The lines of one declaration, as a form embeds them: a range on the first
// three components of the lines' key.
const ListDecl& rangedLines() {
  static const ListDecl d{
      .name = "Lineas",
      .procedure = "FichaDeclaracion",
      .title = "Lineas",
      .label = Label::DeclaraTra,
      .status = "Browsing the DeclaraTra file",
      .columns = {{"Pais", 28, Qt::AlignRight, "PAIS", "@n6"}, {"Documento", 68, Qt::AlignLeft, "DOCUMENTO", "@s16"}},
      .tabs = {{"Lineas", DeclaraTra::CLAVEBPSBPSSUBMESPAISTIPODOC.index, "PAIS"}},
      .buttons = {buttons::Close},
      .rangeComponents = 3,
      .range =
          [](Workspace& ws, char* record) {
            auto& line = *reinterpret_cast<DeclaraTra*>(record);
            line.BPS = ws.rec<Label::Declaracion>().BPS.view();
            line.MES = ws.rec<Label::Declaracion>().MES;
          },
  };
  return d;
}

TEST(ListScrollRange, TheEndsAndThePositionsStayInsideTheRange) {
  test::TestFolder folder;
  auto ws = folder.workspace();
  constexpr int kLines = 100;
  {
    Transaction tx(*ws, {Label::DeclaraTra}, 2, true);
    for (const char* bps : {"100", "200", "300"}) {
      for (int i = 0; i < kLines; ++i) {
        ws->clear(Label::DeclaraTra);
        DeclaraTra& l = ws->rec<Label::DeclaraTra>();
        l.BPS = bps;
        l.MES = 2460000;
        l.PAIS = uint16_t(1 + i / 10);
        l.TIPO = "DO";
        l.DOCUMENTO = std::to_string(1000 + i);
        ASSERT_TRUE(ws->add(Label::DeclaraTra));
      }
    }
    ASSERT_TRUE(tx.commit());
  }
  ws->clear(Label::Declaracion);
  ws->rec<Label::Declaracion>().BPS = "200";
  ws->rec<Label::Declaracion>().MES = 2460000;
  ListModel m(*ws, rangedLines());
  m.setTab(0);
  ASSERT_FALSE(m.holdsAll());
  const auto line = [&m](int row) { return reinterpret_cast<const DeclaraTra*>(m.row(row)->record.data()); };
  // The line's place among the declaration's: its document number's.
  const auto rank = [&](int row) { return std::stoi(line(row)->DOCUMENTO.str()) - 1000; };

  const int last = m.last();
  ASSERT_GE(last, 0);
  EXPECT_EQ(line(last)->BPS, "200");
  EXPECT_EQ(rank(last), kLines - 1);
  EXPECT_EQ(m.position(last), 1.0);
  const int first = m.first();
  EXPECT_EQ(line(first)->BPS, "200");
  EXPECT_EQ(rank(first), 0);
  EXPECT_EQ(m.position(first), 0.0);
  int lastRank = -1;
  double lastPosition = 0;
  for (double f : {0.2, 0.5, 0.8}) {
    const int at = m.seekPosition(f);
    ASSERT_GE(at, 0) << f;
    EXPECT_EQ(line(at)->BPS, "200") << f;
    EXPECT_GT(rank(at), lastRank) << f;
    EXPECT_NEAR(rank(at), f * (kLines - 1), 0.1 * kLines + 1) << f;
    const double p = m.position(at);
    EXPECT_GT(p, lastPosition) << f;
    EXPECT_LT(p, 1.0) << f;
    lastRank = rank(at);
    lastPosition = p;
  }
}

// A range on the BPS of the companies' key: its last record is the one with
// the highest RUT, whatever characters the RUTs hold.
TEST(ListScrollRange, TheLastRecordOfARangeOnText) {
  static const ListDecl byBps{
      .name = "EmpresasDeUnBps",
      .procedure = "Empresas",
      .title = "Empresas",
      .label = Label::Empresa,
      .status = "Browsing the Empresa file",
      .columns = {{"RUT", 60, Qt::AlignLeft, "RUT", "@s14"}},
      .tabs = {{"Por BPS y RUT", Empresa::CLAVEBPSRUT.index, "RUT"}},
      .buttons = {buttons::Close},
      .rangeComponents = 1,
      .range = [](Workspace&, char* record) { reinterpret_cast<Empresa*>(record)->BPS = "200"; },
  };
  test::TestFolder folder;
  auto ws = folder.workspace();
  // Stored in no order; "Œ" has the highest code of them.
  const std::vector<QString> ruts = {"zz", QString::fromUtf8("Œuvre"), "A", QString::fromUtf8("ÿ"),
                                     QString::fromUtf8("Ñandú"), "9"};
  for (const char* bps : {"100", "200", "300"}) {
    for (const QString& r : ruts) {
      ws->clear(Label::Empresa);
      ws->rec<Label::Empresa>().BPS = bps;
      ASSERT_TRUE(ws->rec<Label::Empresa>().RUT.setText(r));
      ASSERT_TRUE(ws->add(Label::Empresa));
    }
  }
  ListModel m(*ws, byBps);
  m.setTab(0);
  const int last = m.last();
  ASSERT_EQ(last, int(ruts.size()) - 1);
  EXPECT_EQ(m.text(last, 0), QString::fromUtf8("Œuvre"));
  EXPECT_EQ(m.text(m.first(), 0), "9");
}

// A file read a page at a time, and one of a few pages.
INSTANTIATE_TEST_SUITE_P(Sizes, ListScrollTest, testing::Values(30000, 150));

}  // namespace
}  // namespace vt
