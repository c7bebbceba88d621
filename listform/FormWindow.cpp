#include "listform/FormWindow.h"

#include "desk/OpenerModal.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>
#include <cstring>

#include "desk/DialogUnits.h"
#include "desk/OptionGroup.h"
#include "listform/EntryLimits.h"
#include "listform/FocusMark.h"
#include "listform/ListWindow.h"
#include "listform/RowJoin.h"
#include "data/OpenRepair.h"
#include "core/Picture.h"
#include "data/Relations.h"

namespace vt {
namespace {

const FieldDef* fieldNamed(Label l, const char* name) {
  if (!name) return nullptr;
  const LabelDef& d = labelDef(l);
  const int i = d.fieldIndex(name);
  return i < 0 ? nullptr : &d.field(i);
}

const FieldDef* fieldOf(const ControlDecl& c) { return fieldNamed(c.label, c.field); }

bool bound(const ControlDecl& c) {
  switch (c.kind) {
    case ControlKind::Entry:
    case ControlKind::Display:
    case ControlKind::Check:
    case ControlKind::Combo:
    case ControlKind::Options: return fieldOf(c) != nullptr;
    default: return false;
  }
}

// Copies one field's value between records of different labels, converting
// between number types; text to text only.
void copyField(char* to, const FieldDef& t, const char* from, const FieldDef& f) {
  if (t.type == FieldType::String || f.type == FieldType::String) {
    if (t.type == FieldType::String && f.type == FieldType::String) setFieldText(to, t, fieldText(from, f));
    return;
  }
  if (t.type == FieldType::Real) setFieldReal(to, t, f.type == FieldType::Real ? fieldReal(from, f) : double(fieldInt(from, f)));
  else setFieldInt(to, t, f.type == FieldType::Real ? int64_t(fieldReal(from, f)) : fieldInt(from, f));
}

void copyFields(Label toLabel, char* to, Label fromLabel, const char* from, const std::vector<FieldCopy>& copies) {
  for (const FieldCopy& c : copies) {
    const FieldDef* t = fieldNamed(toLabel, c.to);
    const FieldDef* f = fieldNamed(fromLabel, c.from);
    if (t && f) copyField(to, *t, from, *f);
  }
}

bool isEmptyValue(const char* rec, const FieldDef& f) {
  if (f.type == FieldType::String) return fieldText(rec, f).empty();
  if (f.type == FieldType::Real) return fieldReal(rec, f) == 0;
  return fieldInt(rec, f) == 0;
}

// True when the field is a component of a key of its label: its entry is
// sized for the widest text it can hold.
bool isKeyField(Label l, const FieldDef& f) {
  const LabelDef& d = labelDef(l);
  const int fi = int(&f - &d.field(0));
  for (int k = 0; k < d.keyCount(); ++k)
    for (int c : d.key(KeyNo{k}).components)
      if (c == fi) return true;
  return false;
}

QString fieldShown(const char* rec, const FieldDef& f, const std::optional<Picture>& pic) {
  if (f.type == FieldType::String) return fromCp1252(fieldText(rec, f));
  if (pic && pic->kind() == Picture::Kind::Date) return pic->formatDate(int32_t(fieldInt(rec, f)));
  const double v = f.type == FieldType::Real ? fieldReal(rec, f) : double(fieldInt(rec, f));
  if (pic && pic->kind() == Picture::Kind::Number) return pic->format(v).trimmed();
  return f.type == FieldType::Real ? QString::fromStdString(shortestDecimal(v)) : QString::number(int64_t(v));
}

// What the user typed into a number entry, as a number: a sign the
// picture takes no sign for still makes a number (one outside the range
// the entry accepts, not text).
std::optional<double> typedNumber(const std::optional<Picture>& pic, const QString& typed) {
  const QString t = typed.trimmed();
  if (!pic) {
    if (t.isEmpty()) return 0.0;
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
  }
  if (auto v = pic->parseNumber(t)) return v;
  if (t.startsWith(u'-') && !pic->signAllowed())
    if (auto v = pic->parseNumber(t.mid(1)); v && *v != 0) return -*v;
  return std::nullopt;
}

QString shownNumber(double v) {
  return QString::fromStdString(shortestDecimal(v));
}

constexpr const char* kAtencion = "ATENCION";

}  // namespace

FormWindow::FormWindow(Workspace& ws, const FormDecl& decl, Request request, QWidget* parent)
    : Window(parent), m_ws(ws), m_decl(decl), m_request(request) {
  setObjectName(QString::fromLatin1(decl.name));
  setWindowTitle(QString::fromUtf8(decl.title));
  m_previousProcedure = ws.procedure();
  ws.setProcedure(QString::fromUtf8(decl.procedure));
  connect(this, &Window::finished, this, [this] { m_ws.setProcedure(m_previousProcedure); });
  ws.open(decl.label);
  if (request == Request::Insert) ws.clear(decl.label);
  const char* rec = ws.buffer(decl.label);
  m_before.assign(rec, rec + labelDef(decl.label).size);
  if (request == Request::Delete) return;  // no window
  snapshot(decl.label);
  for (const ReadDecl& r : decl.reads) snapshot(r.label);
  build();
  for (const ControlDecl* c : m_order) {
    if (bound(*c)) snapshot(c->label);
    if (const LookupDecl* l = c->lookup ? &*c->lookup : nullptr) snapshot(l->label);
  }
  for (const Inner& in : m_inner) snapshot(in.decl.label);
  refresh();
}

FormWindow::~FormWindow() {
  // The lists inside the form read through their declarations, held here.
  for (Inner& in : m_inner) delete in.window;
}

void FormWindow::snapshot(Label l) {
  if (m_snapshots.count(l)) return;
  const char* rec = m_ws.buffer(l);
  m_snapshots[l].assign(rec, rec + labelDef(l).size);
}

void FormWindow::restoreSnapshots() {
  for (const auto& [l, bytes] : m_snapshots) std::memcpy(m_ws.buffer(l), bytes.data(), bytes.size());
}

void FormWindow::build() {
  const DialogUnits du = DialogUnits::of(font());
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(du.px(12), du.py(6), du.px(6), du.py(6));
  auto* tabs = new QTabWidget(this);
  tabs->setObjectName(QStringLiteral("Sheet"));
  outer->addWidget(tabs);
  for (const FormTab& t : m_decl.tabs) {
    auto* page = new QWidget(tabs);
    auto* form = new QFormLayout(page);
    form->setContentsMargins(du.px(14), du.py(6), du.px(6), du.py(6));
    form->setHorizontalSpacing(du.px(12));
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    buildControls(page, form, t.controls);
    tabs->addTab(page, QString::fromUtf8(t.caption));
  }
  if (!m_decl.below.empty()) {
    auto* area = new QWidget(this);
    auto* form = new QFormLayout(area);
    form->setContentsMargins(0, du.py(2), 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    buildControls(area, form, m_decl.below);
    outer->addWidget(area);
  }
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(du.px(10));
  buttons->addStretch(1);
  m_ok = new QPushButton(QStringLiteral("&Aceptar"), this);
  m_ok->setObjectName(QStringLiteral("OK"));
  m_ok->setToolTip(QStringLiteral("Aceptar Operacion"));
  m_ok->setAutoDefault(false);
  // Enter accepts the form, wherever the focus is but on another button.
  setDefaultButton(m_ok);
  m_cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
  m_cancel->setObjectName(QStringLiteral("Cancel"));
  m_cancel->setToolTip(QStringLiteral("Cancelar Operacion"));
  m_cancel->setAutoDefault(false);
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);
  outer->addLayout(buttons);
  connect(m_ok, &QPushButton::clicked, this, &FormWindow::accept);
  connect(m_cancel, &QPushButton::clicked, this, &FormWindow::cancel);
  // Tab goes from control to control, into a sheet's page and its list,
  // never onto a sheet's tab header; Ctrl+Tab and Ctrl+PgDown/PgUp switch
  // sheets as before.
  for (QTabBar* bar : findChildren<QTabBar*>()) bar->setFocusPolicy(Qt::NoFocus);
  m_mark = new FocusMark(this);
  setDesignedSize(du.size(m_decl.width, m_decl.height).expandedTo(sizeHint()));
}

void FormWindow::buildControls(QWidget* page, QFormLayout* form, const std::vector<ControlDecl>& controls) {
  const DialogUnits du = DialogUnits::of(font());
  // Rows close together, as the forms were designed, so that the larger
  // ones fit the frame; room for the focus mark between a prompt and its
  // control.
  form->setVerticalSpacing(du.py(2));
  form->setHorizontalSpacing(du.px(12));
  bool prompted = false;
  for (const ControlDecl& c : controls)
    prompted = prompted || (c.kind != ControlKind::Lookup && !c.sameRow && c.prompt && *c.prompt &&
                            (c.kind == ControlKind::Entry || c.kind == ControlKind::Display ||
                             c.kind == ControlKind::Combo || c.kind == ControlKind::List));
  QHBoxLayout* row = nullptr;
  for (const ControlDecl& c : controls) {
    m_pictures.push_back(Picture::parse(controlPicture(c)));
    QWidget* w = makeControl(page, c);
    w->setObjectName(controlName(c));
    if (c.tip) w->setToolTip(QString::fromUtf8(c.tip));
    if (c.status) w->setStatusTip(QString::fromUtf8(c.status));
    m_order.push_back(&c);
    m_widgets.push_back(w);
    m_shown.emplace_back();
    // Containers lay out their children in window order where they stand.
    if (c.kind == ControlKind::Group || c.kind == ControlKind::Column || c.kind == ControlKind::Tab) {
      auto* inner = new QFormLayout(w);
      inner->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
      if (c.kind == ControlKind::Column) inner->setContentsMargins(0, 0, 0, 0);
      buildControls(w, inner, c.children);
    } else if (c.kind == ControlKind::Sheet) {
      auto* sheet = static_cast<QTabWidget*>(w);
      for (const ControlDecl& t : c.children) {
        m_pictures.emplace_back();
        auto* tab = makeControl(sheet, t);
        tab->setObjectName(controlName(t));
        m_order.push_back(&t);
        m_widgets.push_back(tab);
        m_shown.emplace_back();
        auto* inner = new QFormLayout(tab);
        inner->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        buildControls(tab, inner, t.children);
        sheet->addTab(tab, QString::fromUtf8(t.prompt ? t.prompt : ""));
      }
    }
    const bool hasPrompt = c.prompt && *c.prompt &&
                           (c.kind == ControlKind::Entry || c.kind == ControlKind::Display ||
                            c.kind == ControlKind::Combo || c.kind == ControlKind::List);
    if (row && (c.kind == ControlKind::Lookup || c.sameRow)) {
      const bool grows = c.kind == ControlKind::Sheet || c.kind == ControlKind::List;
      row->insertWidget(row->count() - 1, w, grows ? 1 : 0, grows ? Qt::Alignment() : Qt::AlignTop);
      if (hasPrompt && c.kind != ControlKind::Lookup) {
        auto* p = new QLabel(QString::fromUtf8(c.prompt), page);
        p->setBuddy(w);
        row->insertWidget(row->indexOf(w), p);
      }
      continue;
    }
    if (c.kind == ControlKind::Line) {
      form->addRow(w);
      row = nullptr;
      continue;
    }
    row = new QHBoxLayout;
    // Room for the focus mark on the left of each control of the row.
    row->setSpacing(du.px(10));
    const bool grows = c.kind == ControlKind::Sheet || c.kind == ControlKind::List;
    row->addWidget(w, grows ? 1 : 0, grows ? Qt::Alignment() : Qt::AlignTop);
    row->addStretch(grows ? 0 : 1);
    // Where no row has a prompt (columns of groups, say), the rows take the
    // whole width instead of leaving an empty prompt column.
    if (prompted) form->addRow(hasPrompt ? QString::fromUtf8(c.prompt) : QString(), row);
    else form->addRow(row);
  }
}

QWidget* FormWindow::makeControl(QWidget* page, const ControlDecl& c) {
  const DialogUnits du = DialogUnits::of(font());
  const bool view = m_request == Request::View;
  const FieldDef* f = fieldOf(c);
  switch (c.kind) {
    case ControlKind::Entry:
    case ControlKind::Display: {
      auto* e = new QLineEdit(page);
      int chars = f ? (f->type == FieldType::String ? f->width : 12) : 20;
      const std::optional<Picture>& pic = m_pictures.back();
      if (pic && pic->width() > 0) chars = pic->width();
      // Typed text is held to the picture (the field may hold more).
      if (f && f->type == FieldType::String) e->setMaxLength(qMin(int(f->width), chars > 0 ? chars : int(f->width)));
      // A key entry holds any text of its picture, 14 wide capitals say;
      // numbers and dates their digits; others are sized for average text.
      const QFontMetrics fm = e->fontMetrics();
      const bool digits = pic ? pic->kind() != Picture::Kind::Text : f && f->type != FieldType::String;
      const int text = f && f->type == FieldType::String && isKeyField(c.label, *f)
                           ? fm.horizontalAdvance(QString(chars, u'W'))
                       : digits ? fm.horizontalAdvance(QString(qBound(3, chars, 60), u'0'))
                                : fm.averageCharWidth() * qBound(4, chars, 60);
      // The entry is as wide as what it holds: a three-digit code takes a
      // narrow entry, not the toolkit's default width, so a form fits.
      e->setFixedWidth(text + du.px(8));
      // Numbers stand to the right, as in the lists.
      if (pic && pic->kind() == Picture::Kind::Number) e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      e->setReadOnly(view || c.kind == ControlKind::Display);
      if (c.kind == ControlKind::Display) e->setFocusPolicy(Qt::NoFocus);
      connect(e, &QLineEdit::editingFinished, this, [this, &c] { accepted(c); });
      e->installEventFilter(this);
      showReadOnly(e);
      return e;
    }
    case ControlKind::Check: {
      auto* b = new QCheckBox(QString::fromUtf8(c.prompt), page);
      b->setEnabled(!view);
      connect(b, &QCheckBox::clicked, this, [this, &c] { accepted(c); });
      return b;
    }
    case ControlKind::Combo: {
      // Not editable: only the listed values can be chosen.
      auto* b = new QComboBox(page);
      for (const auto& [value, text] : c.items) b->addItem(QString::fromUtf8(text), value);
      for (const auto& [value, text] : c.textItems) b->addItem(QString::fromUtf8(text), QString::fromUtf8(value));
      if (const std::optional<Picture>& p = m_pictures.back(); p && p->width() > 0)
        b->setMinimumContentsLength(p->width());
      b->setEnabled(!view);
      connect(b, &QComboBox::activated, this, [this, &c] { accepted(c); });
      return b;
    }
    case ControlKind::Options: {
      auto* g = new QGroupBox(QString::fromUtf8(c.prompt ? c.prompt : ""), page);
      auto* grid = new QGridLayout(g);
      grid->setVerticalSpacing(du.py(1));
      // Room for the focus mark on the left of each button.
      grid->setHorizontalSpacing(du.px(10));
      {
        const QMargins m = grid->contentsMargins();
        grid->setContentsMargins(qMax(m.left(), du.px(12)), m.top(), m.right(), m.bottom());
      }
      auto* buttons = new QButtonGroup(g);
      const int n = int(c.items.size() + c.textItems.size());
      const int per = c.perColumn > 0 ? c.perColumn : n;
      for (int i = 0; i < n; ++i) {
        const bool isText = i >= int(c.items.size());
        const char* text = isText ? c.textItems[size_t(i) - c.items.size()].second : c.items[size_t(i)].second;
        auto* r = new QRadioButton(QString::fromUtf8(text), g);
        // "DTRA:CONCEPTO:1" for the first button of DTRA:CONCEPTO.
        r->setObjectName(controlName(c) + u':' + QString::number(i + 1));
        r->setEnabled(!view);
        buttons->addButton(r, i);
        grid->addWidget(r, i % per, i / per);
      }
      // The arrows choose, as in any desktop option group; Tab enters the
      // group on its checked button, or its first.
      makeOptionGroup(buttons);
      connect(buttons, &QButtonGroup::idClicked, this, [this, &c] { accepted(c); });
      return g;
    }
    case ControlKind::Lookup:
    case ControlKind::Button: {
      auto* b = new QPushButton(QString::fromUtf8(c.prompt ? c.prompt : ""), page);
      b->setAutoDefault(false);
      if (c.kind == ControlKind::Lookup) {
        b->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
        // Look-ups are disabled in view mode.
        b->setEnabled(!view);
      }
      connect(b, &QPushButton::clicked, this, [this, &c] {
        if (c.kind == ControlKind::Lookup && lookupOf(c)) lookUpButton(c);
        pressed(c);
      });
      return b;
    }
    case ControlKind::Group:
      return new QGroupBox(QString::fromUtf8(c.prompt ? c.prompt : ""), page);
    case ControlKind::Column:
      return new QWidget(page);
    case ControlKind::Sheet: {
      auto* s = new QTabWidget(page);
      s->setDocumentMode(false);
      return s;
    }
    case ControlKind::Tab:
      return new QWidget(page);
    case ControlKind::Line: {
      auto* l = new QFrame(page);
      l->setFrameShape(QFrame::HLine);
      l->setFrameShadow(QFrame::Sunken);
      return l;
    }
    case ControlKind::List: {
      ListWindow* w = nullptr;
      makeInner(c, page, w);
      return w;
    }
  }
  return new QWidget(page);
}

void FormWindow::makeInner(const ControlDecl& c, QWidget* page, ListWindow*& out) {
  Inner& in = m_inner.emplace_back(Inner{&c, c.list ? c.list() : ListDecl{}, nullptr, {}});
  const Label primary = m_decl.label;
  const Label detail = in.decl.label;
  // The range comes from the form's record: as read, except for a new
  // record, whose details take the key as typed.
  auto source = [this, primary]() -> const char* {
    return m_request == Request::Insert ? m_ws.buffer(primary) : m_before.data();
  };
  if (!c.range.empty()) {
    in.decl.rangeComponents = int(c.range.size());
    in.decl.range = [this, &c, source, primary, detail](Workspace&, char* record) {
      copyFields(detail, record, primary, source(), c.range);
    };
  }
  if (c.width > 0) in.decl.width = c.width;
  if (c.height > 0) in.decl.height = c.height;
  auto* w = new ListWindow(m_ws, in.decl, Request::None, page);
  // Its designed size, not the list control's own idea of one.
  w->view()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  // Its export speaks of this form, and so do the messages while it is open.
  w->setWindowTitle(QString::fromUtf8(m_decl.title));
  m_ws.setProcedure(QString::fromUtf8(m_decl.procedure));
  in.window = w;
  ListWindow::Detail hooks;
  hooks.mayInsert = [this, &c] {
    if (m_request == Request::View || hasFinished()) return false;
    takeScreen();
    return mayInsertDetail(c);
  };
  hooks.prime = [this, &c, source, primary, detail](FormWindow& f) {
    f.primeNew([&](char* record) {
      copyFields(detail, record, primary, source(), c.range);
      primeDetail(c, record);
    });
  };
  Inner* self = &in;
  hooks.ended = [this, &c, self, detail](Request r, Response resp) {
    if (r == Request::Insert && resp == Response::Completed && m_request == Request::Insert) {
      self->added.push_back(m_ws.position(detail));
      lockRangeControls(c);
    }
    detailEnded(c, r, resp);
  };
  w->setDetail(std::move(hooks));
  w->setReadOnly(m_request == Request::View);
  out = w;
}

void FormWindow::lockRangeControls(const ControlDecl& list) {
  for (size_t i = 0; i < m_order.size(); ++i) {
    const ControlDecl& c = *m_order[i];
    if (!bound(c) || c.label != m_decl.label) continue;
    bool ranged = false;
    for (const FieldCopy& r : list.range) ranged = ranged || std::strcmp(r.from, c.field) == 0;
    if (!ranged) continue;
    if (auto* e = qobject_cast<QLineEdit*>(m_widgets[i])) {
      e->setReadOnly(true);
    } else {
      m_widgets[i]->setEnabled(false);
    }
    // Its look-up button too.
    if (i + 1 < m_order.size() && m_order[i + 1]->kind == ControlKind::Lookup && !m_order[i + 1]->lookup)
      m_widgets[i + 1]->setEnabled(false);
  }
}

ListWindow* FormWindow::innerList(const QString& name) const {
  for (const Inner& in : m_inner)
    if (controlName(*in.control) == name) return in.window;
  return nullptr;
}

void FormWindow::primeNew(const std::function<void(char* record)>& prime) {
  if (m_request != Request::Insert || !prime) return;
  prime(m_ws.buffer(m_decl.label));
  refresh();
}

bool FormWindow::mayInsertDetail(const ControlDecl&) { return true; }
void FormWindow::primeDetail(const ControlDecl&, char*) {}
void FormWindow::detailEnded(const ControlDecl&, Request, Response) {}

QWidget* FormWindow::control(const QString& name) const {
  return findChild<QWidget*>(name);
}

const ControlDecl* FormWindow::declOf(const QString& name) const {
  for (const ControlDecl* c : m_order)
    if (controlName(*c) == name) return c;
  return nullptr;
}

QWidget* FormWindow::widgetOf(const ControlDecl& c) const {
  auto it = std::find(m_order.begin(), m_order.end(), &c);
  return it == m_order.end() ? nullptr : m_widgets[size_t(it - m_order.begin())];
}

const LookupDecl* FormWindow::lookupOf(const ControlDecl& c) const {
  if (c.lookup) return &*c.lookup;
  if (c.kind != ControlKind::Lookup) return nullptr;
  auto it = std::find(m_order.begin(), m_order.end(), &c);
  if (it == m_order.begin() || it == m_order.end()) return nullptr;
  const ControlDecl* before = *(it - 1);
  return before->lookup ? &*before->lookup : nullptr;
}

void FormWindow::showField(const ControlDecl& c) {
  auto it = std::find(m_order.begin(), m_order.end(), &c);
  if (it == m_order.end()) return;
  const size_t i = size_t(it - m_order.begin());
  QWidget* w = m_widgets[i];
  if (c.value) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      e->setText(c.value(m_ws));
      e->setCursorPosition(0);
    }
    return;
  }
  const FieldDef* f = fieldOf(c);
  if (!f) return;
  const char* rec = m_ws.buffer(c.label);
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    const QString t = fieldShown(rec, *f, m_pictures[i]);
    // A stored text longer than the entry takes shows cut, and stays whole
    // in the record until the user edits the entry (see takeField).
    e->setText(t);
    e->setModified(false);
    e->setCursorPosition(0);
    m_shown[i] = e->text();
  } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
    b->setChecked(fieldInt(rec, *f) != 0);
  } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
    // A stored text that differs from a listed one only in letter case
    // shows as the listed one.
    if (f->type == FieldType::String)
      cb->setCurrentIndex(cb->findData(fromCp1252(fieldText(rec, *f)), Qt::UserRole, Qt::MatchFixedString));
    else cb->setCurrentIndex(cb->findData(int(fieldInt(rec, *f))));
    m_shown[i] = QString::number(cb->currentIndex());
  } else if (c.kind == ControlKind::Options) {
    // The button of the field's value; none when the value has no button.
    const auto radios = w->findChildren<QRadioButton*>();
    auto* group = radios.isEmpty() ? nullptr : radios.first()->group();
    if (group) group->setExclusive(false);
    for (int r = 0; r < int(radios.size()); ++r) {
      const bool isText = r >= int(c.items.size());
      const bool on = isText ? fieldText(rec, *f) == c.textItems[size_t(r) - c.items.size()].first
                             : fieldInt(rec, *f) == c.items[size_t(r)].first;
      radios[r]->setChecked(on);
    }
    if (group) group->setExclusive(true);
  }
}

void FormWindow::refuse(const ControlDecl& c, const QString& text) {
  m_ws.message(QString::fromLatin1(kAtencion), text);
  showField(c);
  if (QWidget* w = widgetOf(c)) w->setFocus();
}

bool FormWindow::takeField(const ControlDecl& c) {
  const FieldDef* f = fieldOf(c);
  if (!f || c.kind == ControlKind::Display || c.value) return true;
  auto it = std::find(m_order.begin(), m_order.end(), &c);
  if (it == m_order.end()) return true;
  const size_t i = size_t(it - m_order.begin());
  QWidget* w = m_widgets[i];
  char* rec = m_ws.buffer(c.label);
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    const QString t = e->text();
    // What the user did not change stays as stored: showing a rounded
    // amount or a cut text never writes it back.
    if (t == m_shown[i]) return true;
    if (f->type == FieldType::String) {
      const auto enc = toCp1252(t);
      if (!enc) {
        refuse(c, QStringLiteral("El texto tiene caracteres que no se pueden guardar"));
        return false;
      }
      setFieldText(rec, *f, *enc);
      m_shown[i] = t;
      return true;
    }
    const std::optional<Picture>& pic = m_pictures[i];
    if (pic && pic->kind() == Picture::Kind::Date) {
      const auto d = pic->parseDate(t);
      if (!d) {
        refuse(c, QStringLiteral("La fecha no es válida"));
        return false;
      }
      setFieldInt(rec, *f, *d);
      m_shown[i] = t;
      return true;
    }
    // One message for each fault: not a number, a fraction where the field
    // holds whole numbers, or outside what the entry accepts (entryLimit:
    // the range it says is the range it checks).
    const std::optional<double> v = typedNumber(pic, t);
    if (!v) {
      refuse(c, QStringLiteral("El valor no es un número"));
      return false;
    }
    if (const auto lim = entryLimit(c.label, *f, !pic || pic->signAllowed())) {
      if (lim->whole && *v != std::floor(*v)) {
        refuse(c, QStringLiteral("El valor debe ser un número entero"));
        return false;
      }
      if (*v != 0 && (*v < lim->low || *v > lim->high)) {
        refuse(c, QStringLiteral("El valor debe estar entre %1 y %2").arg(shownNumber(lim->low), shownNumber(lim->high)));
        return false;
      }
    }
    if (f->type == FieldType::Real) setFieldReal(rec, *f, *v);
    else setFieldInt(rec, *f, int64_t(*v));
    m_shown[i] = t;
    return true;
  }
  if (auto* b = qobject_cast<QCheckBox*>(w)) {
    setFieldInt(rec, *f, b->isChecked() ? 1 : 0);
  } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
    if (cb->currentIndex() < 0 || QString::number(cb->currentIndex()) == m_shown[i]) return true;
    if (f->type == FieldType::String) {
      const auto enc = toCp1252(cb->currentData().toString());
      if (enc) setFieldText(rec, *f, *enc);
    } else {
      setFieldInt(rec, *f, cb->currentData().toInt());
    }
    m_shown[i] = QString::number(cb->currentIndex());
  } else if (c.kind == ControlKind::Options) {
    const auto radios = w->findChildren<QRadioButton*>();
    for (int r = 0; r < int(radios.size()); ++r) {
      if (!radios[r]->isChecked()) continue;
      if (r >= int(c.items.size())) setFieldText(rec, *f, c.textItems[size_t(r) - c.items.size()].first);
      else setFieldInt(rec, *f, c.items[size_t(r)].first);
    }
  }
  return true;
}

bool FormWindow::takeScreen() {
  for (const ControlDecl* c : m_order)
    if (bound(*c) && !takeField(*c)) return false;
  return true;
}

bool FormWindow::readDescriptions() {
  bool ok = true;
  for (const ReadDecl& r : m_decl.reads) {
    m_ws.clear(r.label);
    copyFields(r.label, m_ws.buffer(r.label), r.from, m_ws.buffer(r.from), r.probe);
    const Status s = m_ws.fetchOrClear(r.label, r.key);
    if (!s && s.code != err::NotFound) {
      // Said once: every refresh would say it again.
      if (m_ws.isOpen(r.label) && m_warned.insert(r.label).second) warnRecordRetrieval(m_ws, r.label, s);
      m_ws.clear(r.label);
      ok = false;
    }
  }
  return ok;
}

void FormWindow::refresh() {
  if (!m_saving) readDescriptions();
  for (const ControlDecl* c : m_order)
    if (bound(*c) || c->value) showField(*c);
}

bool FormWindow::react(const ControlDecl&, bool) { return true; }
void FormWindow::pressed(const ControlDecl&) {}
bool FormWindow::beforeLookUp(const ControlDecl&, bool) { return true; }

void FormWindow::passLookupButton() {
  // The entry was left with Tab, which had put the focus on the look-up
  // button that follows it: the choice made, the user goes on to the next
  // control that takes data, as a second Tab would.
  const auto isLookupButton = [this](QWidget* w) {
    for (size_t i = 0; i < m_order.size(); ++i)
      if (m_widgets[i] == w) return m_order[i]->kind == ControlKind::Lookup;
    return false;
  };
  QWidget* f = focusedControl();
  if (!f || !isLookupButton(f)) return;
  for (QWidget* n = f->nextInFocusChain(); n && n != f; n = n->nextInFocusChain()) {
    if (!isAncestorOf(n) || !(n->focusPolicy() & Qt::TabFocus) || !n->isEnabled() || !n->isVisible()) continue;
    if (isLookupButton(n)) continue;
    n->setFocus(Qt::TabFocusReason);
    return;
  }
}

bool FormWindow::lookUpControl(const ControlDecl& c) {
  const LookupDecl* l = lookupOf(c);
  const FieldDef* f = fieldOf(c);
  if (!l || !f) return true;
  char* rec = m_ws.buffer(c.label);
  if (isEmptyValue(rec, *f)) return true;
  copyFields(l->label, m_ws.buffer(l->label), c.label, rec, l->probe);
  const Status s = m_ws.fetch(l->label, l->key);
  if (s) {
    copyFields(c.label, rec, l->label, m_ws.buffer(l->label), l->copy);
    return true;
  }
  Response r = Response::Cancelled;
  if (s.code == err::NotFound && l->onlyOne) {
    const Status one = takeTheOnlyOne(*l);
    if (one) {
      copyFields(c.label, rec, l->label, m_ws.buffer(l->label), l->copy);
      return true;
    }
    if (one.code != err::NotFound) {
      if (m_ws.isOpen(l->label)) warnRecordRetrieval(m_ws, l->label, one);
      if (QWidget* w = widgetOf(c)) w->setFocus();
      return false;
    }
  }
  if (s.code == err::NotFound) {
    // The list opens where the value typed would stand, so that Enter
    // chooses what the user meant (the first worker of the country typed).
    if (l->list) r = vt::lookUp(m_ws, l->list(), m_ws.buffer(l->label));
  } else if (m_ws.isOpen(l->label)) {
    warnRecordRetrieval(m_ws, l->label, s);
  }
  if (r == Response::Completed) {
    copyFields(c.label, rec, l->label, m_ws.buffer(l->label), l->copy);
    passLookupButton();
    return true;
  }
  if (s.code == err::NotFound) {
    for (const char* b : l->blankOnCancel) {
      if (const FieldDef* bf = fieldNamed(c.label, b)) {
        if (bf->type == FieldType::String) setFieldText(rec, *bf, {});
        else if (bf->type == FieldType::Real) setFieldReal(rec, *bf, 0);
        else setFieldInt(rec, *bf, 0);
      }
    }
  }
  if (QWidget* w = widgetOf(c)) w->setFocus();
  return false;
}

Status FormWindow::takeTheOnlyOne(const LookupDecl& l) {
  Status none;
  none.code = err::NotFound;
  const LabelDef& d = labelDef(l.label);
  const std::vector<int>& key = d.key(l.key).components;
  std::vector<int> probed;
  for (const FieldCopy& p : l.probe) probed.push_back(d.fieldIndex(p.to));
  char* buf = m_ws.buffer(l.label);
  // Only the key's leading components were given; the others are blank.
  for (size_t i = 0; i < key.size(); ++i) {
    const bool given = std::find(probed.begin(), probed.end(), key[i]) != probed.end();
    if (given != (i < probed.size())) return none;
    if (!given && !isEmptyValue(buf, d.field(key[i]))) return none;
  }
  std::vector<Row> rows;
  if (Status s = m_ws.cursor(l.label, l.key)->seek(buf, 2, rows); !s && s.code != err::NoRecord) return s;
  int same = 0;
  for (const Row& r : rows) same += sameKeyValues(d, probed, r.record.data(), buf) ? 1 : 0;
  if (same != 1) return none;
  for (const Row& r : rows)
    if (sameKeyValues(d, probed, r.record.data(), buf)) return m_ws.reget(l.label, r.rowid);
  return none;
}

void FormWindow::lookUpButton(const ControlDecl& c) {
  const LookupDecl* l = lookupOf(c);
  if (!l || !l->list || m_request == Request::View || hasFinished()) return;
  // The control whose look-up this is takes the chosen values.
  const ControlDecl* owner = c.lookup ? &c : nullptr;
  if (!owner) {
    auto it = std::find(m_order.begin(), m_order.end(), &c);
    owner = *(it - 1);
  }
  if (!takeScreen()) return;
  m_reacting = true;
  if (!beforeLookUp(c, false)) {
    m_reacting = false;
    if (!hasFinished()) refresh();
    return;
  }
  if (hasFinished()) return;
  if (vt::lookUp(m_ws, l->list()) == Response::Completed)
    copyFields(owner->label, m_ws.buffer(owner->label), l->label, m_ws.buffer(l->label), l->copy);
  m_reacting = false;
  if (hasFinished()) return;
  refresh();
}

void FormWindow::accepted(const ControlDecl& c) {
  // A reaction that opens a look-up moves the focus, which must not trigger
  // the reaction again. Nothing reacts in view mode or on an entry that
  // cannot be typed in (Return on it still ends its editing).
  if (m_reacting || hasFinished() || m_request == Request::View) return;
  QWidget* w = widgetOf(c);
  if (auto* e = qobject_cast<QLineEdit*>(w); e && e->isReadOnly()) return;
  if (w && !w->isEnabled()) return;
  m_reacting = true;
  if (takeField(c)) {
    if (beforeLookUp(c, false) && !hasFinished() && lookUpControl(c)) react(c, false);
  }
  if (!hasFinished()) refresh();
  m_reacting = false;
}

void FormWindow::focusFirst() {
  for (QWidget* w : m_widgets) {
    if (w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
      w->setFocus();
      return;
    }
  }
}

void FormWindow::history(const ControlDecl& c) {
  const FieldDef* f = fieldOf(c);
  if (!f || c.kind != ControlKind::Entry) return;
  auto* e = qobject_cast<QLineEdit*>(widgetOf(c));
  // A read-only entry is never written.
  if (!e || e->isReadOnly()) return;
  const LabelDef& d = labelDef(c.label);
  std::vector<char>& h = m_ws.history(c.label);
  std::vector<char> empty;
  if (h.size() != d.size) {
    empty.resize(d.size);
    clearRecord(d, empty.data());
  }
  const char* src = h.size() == d.size ? h.data() : empty.data();
  std::memcpy(m_ws.buffer(c.label) + f->offset, src + f->offset, f->width);
  showField(c);
  e->setModified(true);
}

void FormWindow::showReadOnly(QLineEdit* e) {
  // An entry that cannot be typed in has the window's colour behind its
  // text, so it does not look like one that can.
  QPalette p = e->palette();
  p.setBrush(QPalette::Base, e->isReadOnly() ? palette().brush(QPalette::Window) : palette().brush(QPalette::Base));
  e->setPalette(p);
}

bool FormWindow::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::ReadOnlyChange)
    if (auto* entry = qobject_cast<QLineEdit*>(o)) showReadOnly(entry);
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Enter in an entry is "&Aceptar", as anywhere in the form: the save
    // pass takes the entry and runs its reaction with all the others.
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
        (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && qobject_cast<QLineEdit*>(o)) {
      if (m_ok && m_ok->isEnabled() && m_ok->isVisible()) m_ok->click();
      return true;
    }
    if (k->key() == Qt::Key_H && k->modifiers() == Qt::ControlModifier &&
        (m_request == Request::Insert || m_request == Request::Change)) {
      for (size_t i = 0; i < m_widgets.size(); ++i) {
        if (m_widgets[i] == o) {
          history(*m_order[i]);
          return true;
        }
      }
    }
  }
  return Window::eventFilter(o, e);
}

void FormWindow::showEvent(QShowEvent* e) {
  Window::showEvent(e);
  if (m_opened) return;
  m_opened = true;
  // The form's own refresh, now that it is built.
  refresh();
  opened();
}

void FormWindow::accept() {
  if (hasFinished()) return;
  if (m_request == Request::View) {
    finish(Response::Cancelled);
    return;
  }
  if (!checkBeforeSave()) return;
  const Label l = m_decl.label;
  if (!takeScreen()) return;
  m_reacting = true;
  m_saving = true;
  for (const ControlDecl* c : m_order) {
    if (!bound(*c)) continue;
    if (!beforeLookUp(*c, true) || !lookUpControl(*c) || !react(*c, true)) {
      m_reacting = false;
      m_saving = false;
      if (!hasFinished()) refresh();
      return;
    }
  }
  m_reacting = false;
  if (!validate()) {
    m_saving = false;
    return;
  }
  const LabelDef& d = labelDef(l);
  // The history key repeats what was accepted last, written or not.
  m_ws.history(l).assign(m_ws.buffer(l), m_ws.buffer(l) + d.size);
  if (m_request == Request::Change && std::memcmp(m_ws.buffer(l), m_before.data(), d.size) == 0) {
    m_saving = false;
    finish(Response::Completed);
    return;
  }
  for (;;) {
    const Status s = m_request == Request::Insert ? addWithRules(m_ws, l) : putWithRules(m_ws, l, m_before.data());
    if (s) {
      m_saving = false;
      finish(Response::Completed);
      return;
    }
    if (reported(s)) {
      m_saving = false;
      refresh();
      focusFirst();
      return;
    }
    const Button b = m_ws.desk().ask(QString::fromLatin1(msg::UpdateErrorCaption),
                                     QString::fromLatin1(msg::UpdateErrorText), Yes | No | Cancel, Cancel);
    if (b == Yes) continue;
    m_saving = false;
    if (b == No && m_request == Request::Change) {
      cancel();
      return;
    }
    focusFirst();
    return;
  }
}

void FormWindow::cancel() {
  if (hasFinished()) return;
  // Details added to a new record go with it, in one transaction; when
  // they cannot (the rule said why), the form stays open to try again or
  // to save the record after all.
  if (m_request == Request::Insert) {
    for (Inner& in : m_inner) {
      if (in.added.empty()) continue;
      if (!deleteRecordsWithDependants(m_ws, in.decl.label, in.added)) return;
      in.added.clear();
      in.window->refill();
    }
  }
  // Every buffer goes back to what it held when the form opened.
  restoreSnapshots();
  std::memcpy(m_ws.buffer(m_decl.label), m_before.data(), m_before.size());
  finish(Response::Cancelled);
}

void FormWindow::closeEvent(QCloseEvent* e) {
  cancel();
  if (!hasFinished()) {
    e->ignore();
    return;
  }
  Window::closeEvent(e);
}

Response FormWindow::carryOutDelete() {
  const Button b = m_ws.desk().ask(QString::fromLatin1(msg::ConfirmDeleteCaption),
                                   QString::fromLatin1(msg::ConfirmDeleteText), Yes | No, No);
  Response r = Response::Cancelled;
  if (b == Yes) {
    for (;;) {
      const Status s = deleteWithDependants(m_ws, m_decl.label);
      if (s) {
        r = Response::Completed;
        break;
      }
      if (reported(s)) break;
      if (m_ws.desk().ask(QString::fromLatin1(msg::DeleteErrorCaption), QString::fromLatin1(msg::DeleteErrorText),
                          Yes | No, Yes) != Yes)
        break;
    }
  }
  m_ws.setProcedure(m_previousProcedure);
  return r;
}

}  // namespace vt
