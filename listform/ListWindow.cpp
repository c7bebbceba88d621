/*
 * Shows a list with its tabs, buttons, context menu and scroll bar, and turns clicks and keys into
 * moves of the highlight or into update forms. Buttons, menu entries and keys lead to the same
 * methods, which act only while their button is enabled, so updateButtons decides in one place
 * what is allowed. For an update, the highlighted record is reread into the workspace, a form
 * works on it, and afterForm refills the list around the workspace's record. The list's scroll bar
 * follows the highlight through the model's position, and moving it asks the model for the
 * matching row.
 */
#include "listform/ListWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include "desk/DialogUnits.h"
#include "listform/FocusMark.h"
#include "listform/FormRegistry.h"
#include "listform/FormWindow.h"
#include "listform/GroupHeaderView.h"
#include "desk/Hosting.h"
#include "listform/ListExport.h"
#include "data/OpenRepair.h"

namespace vt {
namespace {

// Empty until setExportHandler stores a function; exportList then calls that instead of running
// the export itself.
ExportHandler& exportHandler() {
  static ExportHandler h;
  return h;
}

// Texts of the context menu entries, in menu order.
struct Entry {
  ButtonRole role;
  const char* text;
};
// build leaves out the entries whose role the list has no button for. Closing has no entry here.
constexpr Entry kEntries[] = {
    {ButtonRole::Insert, "&Insertar"},
    {ButtonRole::Change, "&Cambiar"},
    {ButtonRole::Delete, "&Borrar"},
    {ButtonRole::Select, "&Elegir"},
    {ButtonRole::Export, "Exportar"},
};

// A list window that owns the workspace it was opened on (from the menu).
class MenuListWindow : public ListWindow {
 public:
  // The base class is built before m_ws, so it takes its reference while the parameter still owns
  // the workspace. Moving the pointer does not move the workspace, and the reference stays good.
  MenuListWindow(std::unique_ptr<Workspace> ws, const ListDecl& decl)
      : ListWindow(*ws, decl, Request::None), m_ws(std::move(ws)) {}
  // Qt deletes a window's children in the base destructor, after m_ws is gone. The model has to be
  // deleted here, while its workspace still exists.
  ~MenuListWindow() override { releaseModel(); }

 private:
  void releaseModel() {
    // The model's cursor reads through the workspace: it goes first.
    view()->setModel(nullptr);
    // Deleting a child takes it off its parent's list, so the window does not delete it a second
    // time.
    delete &model();
  }
  std::unique_ptr<Workspace> m_ws;
};

}  // namespace

void setExportHandler(ExportHandler handler) { exportHandler() = std::move(handler); }

ListWindow::ListWindow(Workspace& ws, const ListDecl& decl, Request request, QWidget* parent)
    : Window(parent), m_ws(ws), m_decl(decl), m_request(request) {
  setObjectName(QString::fromLatin1(decl.name));
  setWindowTitle(QString::fromUtf8(decl.title));
  // The opener's procedure name comes back when the window finishes, so that later messages carry
  // the right name again.
  m_previousProcedure = ws.procedure();
  ws.setProcedure(QString::fromUtf8(decl.procedure));
  connect(this, &Window::finished, this, [this] { m_ws.setProcedure(m_previousProcedure); });
  // The model must exist before build, which hands it to the view and reads its state.
  m_model = new ListModel(ws, decl, this);
  build();
  // The tab bar took its first tab before build connected currentChanged, so the first page has to
  // be asked for here.
  m_model->setTab(0);
  reportRead();
  setCurrent(m_model->isEmpty() ? -1 : 0);
  updateButtons();
}

void ListWindow::reportRead() {
  // A list that could not be read says so rather than showing no rows.
  const Status& s = m_model->lastStatus();
  // Finding no record is normal for an empty list and is not reported. Nor is anything said here
  // when the file is not open.
  if (!s && s.code != err::NoRecord && m_ws.isOpen(m_decl.label)) warnRecordRetrieval(m_ws, m_decl.label, s);
}

// Takes away the focus mark that build made. The null pointer makes a second call delete nothing.
void ListWindow::setDetail(Detail d) {
  m_detail = std::move(d);
  delete m_mark;
  m_mark = nullptr;
}

// Takes away inserting, changing and deleting; a double click then opens the record's form for
// viewing.
void ListWindow::setReadOnly(bool on) {
  m_readOnly = on;
  updateButtons();
}

ListWindow::~ListWindow() = default;

void ListWindow::build() {
  const DialogUnits du = DialogUnits::of(font());
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(du.px(12), du.py(4), du.px(6), du.py(4));
  outer->setSpacing(0);

  m_tabs = new QTabBar(this);
  m_tabs->setObjectName(QStringLiteral("Sheet"));
  m_tabs->setExpanding(false);
  m_tabs->setFocusPolicy(Qt::NoFocus);
  for (const TabDecl& t : m_decl.tabs) m_tabs->addTab(QString::fromUtf8(t.caption));
  outer->addWidget(m_tabs);
  // One order without a caption needs no tab.
  if (m_decl.tabs.size() == 1 && !*m_decl.tabs[0].caption) m_tabs->hide();

  m_view = new QTableView(this);
  m_view->setObjectName(QStringLiteral("List"));
  // The header is set before the model and its columns sized after it, since there are no sections
  // to resize until a model brings columns.
  m_view->setHorizontalHeader(new GroupHeaderView(m_view));
  m_view->setModel(m_model);
  m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_view->setSelectionMode(QAbstractItemView::SingleSelection);
  m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab leaves the table for the next control instead of stepping through the cells.
  m_view->setTabKeyNavigation(false);
  m_view->setWordWrap(false);
  m_view->verticalHeader()->hide();
  m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 4);
  // Scrolling by items makes the bar's value a row number, which the valueChanged handler below
  // relies on when it adds the number of new rows.
  m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  m_view->setStatusTip(QString::fromLatin1(m_decl.status));
  m_view->setContextMenuPolicy(Qt::CustomContextMenu);
  // Each column as designed, but never narrower than its header's text.
  for (int i = 0; i < int(m_decl.columns.size()); ++i)
    m_view->horizontalHeader()->resizeSection(
        i, std::max(du.px(m_decl.columns[size_t(i)].width), m_view->horizontalHeader()->sectionSizeHint(i)));
  m_view->installEventFilter(this);
  // The view's own scroll bar only pages through the rows held; the list's
  // scroll bar stands for the whole order.
  m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_thumb = new QScrollBar(Qt::Vertical, this);
  m_thumb->setObjectName(QStringLiteral("Thumb"));
  m_thumb->setFocusPolicy(Qt::NoFocus);
  auto* listRow = new QHBoxLayout;
  listRow->setSpacing(0);
  listRow->addWidget(m_view, 1);
  listRow->addWidget(m_thumb);
  outer->addLayout(listRow, 1);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, du.py(4), 0, 0);
  // Room for the focus mark on the left of each button.
  row->setSpacing(du.px(10));
  row->addStretch(1);
  // The list's own actions stand after the last update button ("&Borra").
  size_t actionsAfter = 0;
  // Insert, Change, Delete and Close give 3, so the actions go in before Close. Without an update
  // button it stays 0 and they come first. If an update button is the last one, it equals the
  // number of buttons and they follow the loop.
  for (size_t i = 0; i < m_decl.buttons.size(); ++i) {
    const ButtonRole r = m_decl.buttons[i].role;
    if (r == ButtonRole::Insert || r == ButtonRole::Change || r == ButtonRole::Delete) actionsAfter = i + 1;
  }
  const auto addActions = [this, row] {
    for (const ActionDecl& a : m_decl.actions) {
      auto* p = new QPushButton(QString::fromUtf8(a.text), this);
      p->setObjectName(QString::fromLatin1(a.name));
      p->setAutoDefault(false);
      if (a.tip && *a.tip) {
        p->setToolTip(QString::fromUtf8(a.tip));
        p->setStatusTip(QString::fromUtf8(a.tip));
      }
      // A declaration may leave the handler empty, and calling an empty std::function throws.
      connect(p, &QPushButton::clicked, this, [this, h = a.handler] {
        if (h) h(*this);
      });
      m_actions.push_back(p);
      row->addWidget(p);
    }
  };
  if (actionsAfter == 0) addActions();
  for (size_t i = 0; i < m_decl.buttons.size(); ++i) {
    const ButtonDecl& b = m_decl.buttons[i];
    // At 0 the actions were already added before the loop; the test on i keeps them from being
    // added twice.
    if (i == actionsAfter && i > 0) addActions();
    auto* p = new QPushButton(QString::fromUtf8(b.text), this);
    p->setObjectName(QString::fromLatin1(roleName(b.role)));
    p->setAutoDefault(false);
    if (b.tip && *b.tip) {
      p->setToolTip(QString::fromUtf8(b.tip));
      p->setStatusTip(QString::fromUtf8(b.tip));
    }
    // One button per role: with two of the same role, button() would find only the later one.
    m_buttons[b.role] = p;
    row->addWidget(p);
    switch (b.role) {
      case ButtonRole::Insert: connect(p, &QPushButton::clicked, this, &ListWindow::insert); break;
      case ButtonRole::Change: connect(p, &QPushButton::clicked, this, &ListWindow::change); break;
      case ButtonRole::Delete: connect(p, &QPushButton::clicked, this, &ListWindow::remove); break;
      case ButtonRole::Select:
        connect(p, &QPushButton::clicked, this, &ListWindow::choose);
        // Shown, and the default button, only in select mode.
        p->setVisible(selectMode());
        p->setDefault(selectMode());
        break;
      case ButtonRole::Export: connect(p, &QPushButton::clicked, this, &ListWindow::exportList); break;
      case ButtonRole::Close:
        connect(p, &QPushButton::clicked, this, [this] { finish(Response::Cancelled); });
        break;
    }
  }
  // The test for more than 0 covers a list with no buttons at all, whose actions were added before
  // the loop.
  if (actionsAfter == m_decl.buttons.size() && actionsAfter > 0) addActions();
  outer->addLayout(row);
  // Lets eventFilter see the keys pressed while a button has the focus.
  for (const auto& [role, p] : m_buttons) p->installEventFilter(this);
  for (QPushButton* p : m_actions) p->installEventFilter(this);

  m_menu = new QMenu(this);
  m_menu->setObjectName(QStringLiteral("ContextMenu"));
  for (const Entry& e : kEntries) {
    if (!m_decl.has(e.role) || (e.role == ButtonRole::Select && !selectMode())) continue;
    QAction* a = m_menu->addAction(QString::fromUtf8(e.text));
    a->setObjectName(QString::fromLatin1(roleName(e.role)));
    m_entries[e.role] = a;
    // The entry clicks the button, so menu and button cannot come to behave differently, and a
    // disabled button blocks both.
    connect(a, &QAction::triggered, this, [this, role = e.role] {
      if (QPushButton* p = button(role); p && p->isEnabled()) p->click();
    });
  }
  // A table view gives the point in its viewport's coordinates, so the viewport must map it; the
  // header would otherwise shift the menu.
  connect(m_view, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { m_menu->popup(m_view->viewport()->mapToGlobal(at)); });
  // A double click chooses in select mode, otherwise changes the record, or shows it when the list
  // is read-only.
  connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) {
    if (selectMode()) choose();
    else if (QPushButton* p = button(ButtonRole::Change); p && p->isEnabled()) change();
    else if (m_readOnly && current() >= 0) openForm(Request::View);
  });
  // Connected after the tabs were added, so that filling the tab bar does not read the list.
  connect(m_tabs, &QTabBar::currentChanged, this, [this](int t) {
    m_model->setTab(t);
    reportRead();
    setCurrent(m_model->isEmpty() ? -1 : 0);
    updateButtons();
  });
  // Reaching either end of the rows held reads another page. Rows added above push the visible
  // ones down, so the bar moves on by the same number: at 0 with 32 rows added it goes to 32, and
  // the user keeps seeing the same records.
  connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
    QScrollBar* bar = m_view->verticalScrollBar();
    if (v == bar->minimum() && m_model->canFetchBack()) {
      const int n = m_model->fetchBack();
      if (n > 0) bar->setValue(v + n);
    } else if (v == bar->maximum() && m_model->canFetchForward()) {
      m_model->fetchForward();
    }
  });
  connect(m_model, &QAbstractItemModel::modelReset, this, &ListWindow::updateButtons);
  connect(m_model, &QAbstractItemModel::rowsInserted, this, &ListWindow::updateButtons);
  connect(m_thumb, &QAbstractSlider::actionTriggered, this, &ListWindow::thumbAction);
  // updateThumb does nothing during a drag; on release it puts the thumb where the highlighted row
  // really lies.
  connect(m_thumb, &QAbstractSlider::sliderReleased, this, &ListWindow::updateThumb);
  // The selection model comes with setModel. Another setModel on the view would replace it and
  // lose this connection.
  connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, &ListWindow::updateThumb);
  connect(m_model, &QAbstractItemModel::modelReset, this, &ListWindow::updateThumb);
  connect(m_model, &QAbstractItemModel::rowsInserted, this, &ListWindow::updateThumb);

  m_mark = new FocusMark(this);
  // The designed size; wider columns scroll.
  setDesignedSize(du.size(m_decl.width, m_decl.height));
  setFocusProxy(m_view);
}

QPushButton* ListWindow::button(ButtonRole r) const {
  auto it = m_buttons.find(r);
  return it == m_buttons.end() ? nullptr : it->second;
}

QPushButton* ListWindow::action(const QString& name) const {
  for (QPushButton* p : m_actions)
    if (p->objectName() == name) return p;
  return nullptr;
}

// Reads the view's current index, not its selection; -1 when there is none.
int ListWindow::current() const {
  const QModelIndex i = m_view->currentIndex();
  return i.isValid() ? i.row() : -1;
}

// A row outside the list, such as the -1 of an empty one, only clears the selection.
void ListWindow::setCurrent(int row) {
  if (row < 0 || row >= m_model->rowCount()) {
    m_view->clearSelection();
    return;
  }
  const QModelIndex i = m_model->index(row, 0);
  m_view->setCurrentIndex(i);
  m_view->selectionModel()->select(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // Scrolling to the top can make the scroll bar's handler fetch rows above and so renumber them
  // all. Callers that need the row number afterwards ask current() again.
  m_view->scrollTo(i);
}

void ListWindow::updateButtons() {
  const bool rows = !m_model->isEmpty();
  // Sets button and menu entry together; a role that the list does not have is passed over.
  auto enable = [this](ButtonRole r, bool on) {
    if (QPushButton* p = button(r)) p->setEnabled(on);
    if (auto it = m_entries.find(r); it != m_entries.end()) it->second->setEnabled(on);
  };
  // Inserting does not depend on rows, since an empty list must be able to get its first record.
  enable(ButtonRole::Insert, !m_readOnly);
  enable(ButtonRole::Change, rows && !m_readOnly);
  enable(ButtonRole::Delete, rows && !m_readOnly);
  enable(ButtonRole::Select, rows && selectMode());
  enable(ButtonRole::Export, rows);
}

// Rereads the record by its row id, so that the form or the caller gets what the file holds now
// and not the copy kept for display. Without a highlighted row it answers with a status of its own
// and reads nothing.
Status ListWindow::loadHighlighted() {
  const Row* r = m_model->row(current());
  if (!r) {
    Status none;
    none.code = err::NoRecord;
    none.text = QStringLiteral("Record Not Available");
    return none;
  }
  return m_ws.reget(m_decl.label, r->rowid);
}

// The Insert key calls this directly, so the button's state is tested here too. A detail's
// mayInsert can still refuse; an empty one allows it.
void ListWindow::insert() {
  if (QPushButton* p = button(ButtonRole::Insert); !p || !p->isEnabled()) return;
  if (m_detail.mayInsert && !m_detail.mayInsert()) return;
  openForm(Request::Insert);
}

void ListWindow::change() {
  if (QPushButton* p = button(ButtonRole::Change); !p || !p->isEnabled()) return;
  openForm(Request::Change);
}

void ListWindow::remove() {
  if (QPushButton* p = button(ButtonRole::Delete); !p || !p->isEnabled()) return;
  openForm(Request::Delete);
}

// Does nothing for a list without a form. For an existing record the load comes first, and if it
// fails no form is made.
void ListWindow::openForm(Request r) {
  if (!m_decl.form) return;
  if (r != Request::Insert && !loadHighlighted().ok()) return;
  FormWindow* form = makeForm(m_decl.form(), m_ws, r);
  if (!form) {
    m_ws.message(QStringLiteral("ATENCION"), QStringLiteral("Esta ventana todavía no está disponible."));
    return;
  }
  // Deleting needs no open window: the form carries it out at once and, never having been shown,
  // is deleted here.
  if (r == Request::Delete) {
    const Response resp = form->carryOutDelete();
    delete form;
    afterForm(r, resp);
    return;
  }
  // Before the form opens, so that the user sees the primed values from the start.
  if (r == Request::Insert && m_detail.prime) m_detail.prime(*form);
  // A list inside a form disables the whole form while its detail is open.
  Window* opener = this;
  // The loop goes on past the first match, so the outermost window wins.
  for (QWidget* p = parentWidget(); p; p = p->parentWidget())
    if (auto* w = qobject_cast<Window*>(p)) opener = w;
  // The list may be gone by the time the form ends; the guarded pointer is then null and the
  // answer is dropped.
  QPointer<ListWindow> self(this);
  openFrom(opener, form, false, [self, r](Response resp) {
    if (self) self->afterForm(r, resp);
  });
}

// Refills only after a completed update, so a cancelled form leaves rows and highlight alone. The
// detail's callback and the signal come last and find the list already up to date.
void ListWindow::afterForm(Request request, Response r) {
  if (r == Response::Completed) refill();
  m_view->setFocus();
  if (m_detail.ended) m_detail.ended(request, r);
  emit formEnded(r);
}

// The workspace's record and position tell where to refill. If that record no longer exists,
// reloadAt highlights the one after it.
void ListWindow::refill() { refillAt(m_ws.buffer(m_decl.label), m_ws.position(m_decl.label)); }

void ListWindow::refillAt(const char* record, int64_t rowid) {
  const int row = m_model->reloadAt(record, rowid);
  reportRead();
  setCurrent(row);
  updateButtons();
}

// The chosen record is left loaded in the workspace, which is how the caller of lookUp gets it. If
// it cannot be read, the window stays open.
void ListWindow::choose() {
  if (!selectMode()) return;
  if (QPushButton* p = button(ButtonRole::Select); !p || !p->isEnabled()) return;
  if (!loadHighlighted().ok()) return;
  finish(Response::Completed);
}

void ListWindow::exportList() {
  if (QPushButton* p = button(ButtonRole::Export); !p || !p->isEnabled()) return;
  if (exportHandler()) {
    exportHandler()(*this);
    return;
  }
  // False means that the list could not be exported, and only then does the message appear.
  if (runListExport(*this)) return;
  m_ws.message(QStringLiteral("ATENCION"), QStringLiteral("La exportación todavía no está disponible."));
}

// Returning true keeps the key from the control; the rest goes on to the base class and then to
// the control's own handling.
bool ListWindow::eventFilter(QObject* o, QEvent* e) {
  // On the list's buttons, Home, End, PgUp and PgDn move the highlight as
  // on the list control, the focus staying on the button.
  if (e->type() == QEvent::KeyPress && o != m_view && qobject_cast<QPushButton*>(o)) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Keys from the numeric pad carry an extra modifier, which would make the comparisons with
    // NoModifier fail.
    const auto mods = k->modifiers() & ~Qt::KeypadModifier;
    // One row less than fits, so that a row of the old page stays in sight: with 10 rows shown, a
    // page moves 9.
    const int page = std::max(1, shownRows() - 1);
    const bool homeEnd = k->key() == Qt::Key_Home || k->key() == Qt::Key_End;
    if (homeEnd && (mods == Qt::NoModifier || mods == Qt::ControlModifier)) {
      if (!m_model->isEmpty()) setCurrent(k->key() == Qt::Key_Home ? m_model->first() : m_model->last());
      return true;
    }
    if ((k->key() == Qt::Key_PageUp || k->key() == Qt::Key_PageDown) && mods == Qt::NoModifier) {
      if (!m_model->isEmpty()) moveBy(k->key() == Qt::Key_PageUp ? -page : page);
      return true;
    }
    return Window::eventFilter(o, e);
  }
  if (o != m_view || e->type() != QEvent::KeyPress) return Window::eventFilter(o, e);
  auto* k = static_cast<QKeyEvent*>(e);
  const auto mods = k->modifiers() & ~Qt::KeypadModifier;
  const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
  if (k->key() == Qt::Key_Insert && mods == Qt::NoModifier) {
    insert();
    return true;
  }
  if (enter && mods == Qt::ControlModifier) {
    change();
    return true;
  }
  if (k->key() == Qt::Key_Delete && mods == Qt::NoModifier) {
    remove();
    return true;
  }
  // Outside select mode Enter does nothing, but it is still consumed here.
  if (enter && mods == Qt::NoModifier) {
    if (selectMode()) choose();
    return true;
  }
  // Home and End, with or without Ctrl: the first and the last record.
  const bool homeEnd = k->key() == Qt::Key_Home || k->key() == Qt::Key_End;
  if (homeEnd && (mods == Qt::NoModifier || mods == Qt::ControlModifier)) {
    // first and last refill the list from that end, so the cost does not depend on how far away it
    // is.
    setCurrent(k->key() == Qt::Key_Home ? m_model->first() : m_model->last());
    return true;
  }
  // Moving past the rows held reads the next page that way.
  if ((k->key() == Qt::Key_Up || k->key() == Qt::Key_PageUp) && current() <= 0) m_model->fetchBack();
  // The rows are fetched before the view handles the key. The event then goes on to the view,
  // whose own movement finds the new rows.
  if ((k->key() == Qt::Key_Down || k->key() == Qt::Key_PageDown) && current() >= m_model->rowCount() - 1)
    m_model->fetchForward();
  const QString t = k->text();
  // A printable character goes to the locator. Blanks and combinations with Ctrl or Alt are left
  // to the view; Shift is allowed for capitals.
  if (t.size() == 1 && t[0].isPrint() && !t[0].isSpace() && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
    setCurrent(m_model->locate(t[0], current()));
    return true;
  }
  return Window::eventFilter(o, e);
}

// Whole rows only: 205 pixels with rows of 20 give 10. Never less than 1, and the inner max
// prevents a division by zero.
int ListWindow::shownRows() const {
  return std::max(1, m_view->viewport()->height() / std::max(1, m_view->verticalHeader()->defaultSectionSize()));
}

// Gives the row number while all rows are held, otherwise a step from 0 to kThumbSteps. Both end
// steps are kept for the first and last record: a tiny position that rounds to 0 becomes 1, so the
// thumb touches an end only when the list is there.
int ListWindow::thumbValue() const {
  const int row = current();
  if (row < 0) return 0;
  if (m_exactThumb) return row;
  const double p = m_model->position(row);
  if (p <= 0) return 0;
  if (p >= 1) return kThumbSteps;
  return std::clamp(int(std::lround(p * kThumbSteps)), 1, kThumbSteps - 1);
}

void ListWindow::updateThumb() {
  // While the thumb is dragged it stays where the user holds it.
  if (!m_thumb || m_thumb->isSliderDown()) return;
  const QSignalBlocker block(m_thumb);
  const int rows = m_model->rowCount();
  // Decided before thumbValue is called, which reads it. Fetching can complete the rows held, and
  // the bar then changes from steps to row numbers.
  m_exactThumb = m_model->holdsAll();
  const int shown = shownRows();
  if (m_exactThumb) {
    // For an empty list the range is 0 to 0 and not 0 to -1.
    m_thumb->setRange(0, std::max(0, rows - 1));
    m_thumb->setPageStep(shown);
  } else {
    m_thumb->setRange(0, kThumbSteps);
    m_thumb->setPageStep(kThumbSteps / 20);
  }
  m_thumb->setValue(thumbValue());
  m_thumb->setEnabled(rows > 0);
}

// The list must not be empty, since clamp needs an upper bound of at least 0; the callers test
// this. From row 3, moving -9 gives -6; fetching 32 rows above makes it 26, the same place in the
// new numbering.
void ListWindow::moveBy(int n) {
  int target = current() + n;
  while (target < 0 && m_model->canFetchBack()) {
    const int added = m_model->fetchBack();
    if (added == 0) break;
    target += added;
  }
  // Rows added below leave the numbering alone, so the target stays as it is.
  while (target >= m_model->rowCount() && m_model->canFetchForward())
    if (m_model->fetchForward() == 0) break;
  setCurrent(std::clamp(target, 0, m_model->rowCount() - 1));
}

// Qt sends the action after moving the slider position but before setting the value, so the
// position can still be corrected here.
void ListWindow::thumbAction(int action) {
  if (m_model->isEmpty()) return;
  const int page = std::max(1, shownRows() - 1);
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: moveBy(1); break;
    case QAbstractSlider::SliderSingleStepSub: moveBy(-1); break;
    case QAbstractSlider::SliderPageStepAdd: moveBy(page); break;
    case QAbstractSlider::SliderPageStepSub: moveBy(-page); break;
    case QAbstractSlider::SliderToMinimum: setCurrent(m_model->first()); break;
    case QAbstractSlider::SliderToMaximum: setCurrent(m_model->last()); break;
    case QAbstractSlider::SliderMove: {
      // Dragged: the highlight follows, the thumb stays under the pointer.
      const int v = m_thumb->sliderPosition();
      if (m_exactThumb) setCurrent(std::min(v, m_model->rowCount() - 1));
      else setCurrent(m_model->seekPosition(double(v) / kThumbSteps));
      return;
    }
    default: return;
  }
  // The bar has moved the slider by its own step, which need not match the rows moved; this puts
  // it at the highlighted row's place.
  m_thumb->setSliderPosition(thumbValue());
}

// The window takes over the workspace, which therefore lasts as long as the window.
ListWindow* openMenuList(std::unique_ptr<Workspace> ws, const ListDecl& decl) {
  auto* w = new MenuListWindow(std::move(ws), decl);
  openChild(w, nullptr);
  return w;
}

// Runs the list in select mode on the caller's own workspace, so that after Completed the chosen
// record is found there.
Response lookUp(Workspace& ws, const ListDecl& decl, const char* near) {
  auto* w = new ListWindow(ws, decl, Request::Select);
  // No row id is known, so 0 is passed and the highlight goes by the key values in near. Without
  // near it stays on the first row.
  if (near) w->refillAt(near, 0);
  return runModal(w);
}

}  // namespace vt
