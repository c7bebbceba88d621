/*
 * Builds a window from a FormDecl and runs one request on the current record of its primary label.
 * The workspace's record buffers are the shared state: showField() and refresh() carry them to the
 * widgets, takeField() and takeScreen() carry the widgets back. An accepted control goes through
 * takeField(), react() and refresh(); accept() takes the whole screen, runs react() again for the
 * bound controls, then validate(), then writes. m_before holds the buffer as it stood at opening,
 * for the comparison before a write and for cancel(). A delete request builds no widgets and is
 * run by carryOutDelete().
 */
#include "FormWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstring>

#include "DialogUnits.h"
#include "FocusMark.h"
#include "Picture.h"
#include "Relations.h"

namespace vt {
namespace {

// Null when the control names no field or its label has none by that name; callers then treat the
// control as unbound. The pointer goes into the label's definition.
const FieldDef* fieldOf(const ControlDecl& c) {
  if (!c.field) return nullptr;
  const LabelDef& d = labelDef(c.label);
  const int i = d.fieldIndex(c.field);
  return i < 0 ? nullptr : &d.field(i);
}

// Look-ups and buttons do not count even when they name a field, so refresh(), takeScreen() and
// the save pass skip them.
bool bound(const ControlDecl& c) {
  return c.kind != ControlKind::Lookup && c.kind != ControlKind::Button && fieldOf(c);
}

// A text is decoded and shown without its picture. A date is stored as a whole number, so its
// picture must be tested before the plain number formats, or the bare integer would show.
QString fieldShown(const char* rec, const FieldDef& f, const char* picture) {
  const auto pic = picture ? Picture::parse(QString::fromLatin1(picture)) : std::nullopt;
  if (f.type == FieldType::String) return fromCp1252(fieldText(rec, f));
  if (pic && pic->kind() == Picture::Kind::Date) return pic->formatDate(int32_t(fieldInt(rec, f)));
  const double v = f.type == FieldType::Real ? fieldReal(rec, f) : double(fieldInt(rec, f));
  if (pic && pic->kind() == Picture::Kind::Number) return pic->format(v).trimmed();
  return f.type == FieldType::Real ? QString::fromStdString(shortestDecimal(v)) : QString::number(int64_t(v));
}

}  // namespace

// `decl` must outlive the window: m_decl is a reference, and m_order and the signal handlers refer
// to its controls. The procedure name set here is put back when the window finishes, or by
// carryOutDelete() when there is no window.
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
  // Taken after the clear above, so cancelling an insert goes back to a cleared record. For a
  // change these are the bytes that accept() compares with and hands to putWithRules().
  m_before.assign(rec, rec + labelDef(decl.label).size);
  if (request == Request::Delete) return;  // no window
  build();
  // During construction this runs FormWindow::refresh(), even when a subclass overrides it.
  refresh();
}

// m_order and m_widgets grow together, one entry each per control, so an index found in one serves
// for the other; showField(), takeField() and eventFilter() rely on that.
void FormWindow::build() {
  const DialogUnits du = DialogUnits::of(font());
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(du.px(12), du.py(6), du.px(6), du.py(6));
  auto* tabs = new QTabWidget(this);
  tabs->setObjectName(QStringLiteral("Sheet"));
  outer->addWidget(tabs);
  const bool view = m_request == Request::View;
  for (const FormTab& t : m_decl.tabs) {
    auto* page = new QWidget(tabs);
    auto* form = new QFormLayout(page);
    form->setContentsMargins(du.px(14), du.py(6), du.px(6), du.py(6));
    form->setHorizontalSpacing(du.px(12));
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    // Empty at the start of each tab, so a look-up that comes first on a page gets its own row
    // instead of joining one of the previous page.
    QHBoxLayout* row = nullptr;
    for (const ControlDecl& c : t.controls) {
      QWidget* w = nullptr;
      const FieldDef* f = fieldOf(c);
      switch (c.kind) {
        case ControlKind::Entry:
        case ControlKind::Display: {
          auto* e = new QLineEdit(page);
          // Width in characters: the field's own for texts, 12 for numbers, 20 without a field,
          // unless the picture has a width. The bounds below turn 2 into 4 and 100 into 60.
          int chars = f ? (f->type == FieldType::String ? f->width : 12) : 20;
          if (c.picture) {
            if (auto p = Picture::parse(QString::fromLatin1(c.picture)); p && p->width() > 0) chars = p->width();
          }
          // CP1252 takes one byte per character, so a limit in characters keeps the text within
          // the field's bytes.
          if (f && f->type == FieldType::String) e->setMaxLength(f->width);
          e->setMinimumWidth(e->fontMetrics().averageCharWidth() * qBound(4, chars, 60) + du.px(6));
          e->setReadOnly(view || c.kind == ControlKind::Display);
          if (c.kind == ControlKind::Display) e->setFocusPolicy(Qt::NoFocus);
          // Raised by Enter or by leaving the entry, not by the setText() in showField(), so a
          // refresh starts no reaction.
          connect(e, &QLineEdit::editingFinished, this, [this, &c] { accepted(c); });
          e->installEventFilter(this);
          w = e;
          break;
        }
        case ControlKind::Check: {
          auto* b = new QCheckBox(QString::fromUtf8(c.prompt), page);
          b->setEnabled(!view);
          // Like activated and idClicked below, this signal comes from the user's action and not
          // from setChecked(), so showField() can set the box without starting accepted().
          connect(b, &QCheckBox::clicked, this, [this, &c] { accepted(c); });
          w = b;
          break;
        }
        case ControlKind::Combo: {
          auto* b = new QComboBox(page);
          // The stored value travels as item data: showField() finds the item by it and
          // takeField() reads it back.
          for (const auto& [value, text] : c.items) b->addItem(QString::fromUtf8(text), value);
          for (const auto& [value, text] : c.textItems) b->addItem(QString::fromUtf8(text), QString::fromUtf8(value));
          b->setEnabled(!view);
          connect(b, &QComboBox::activated, this, [this, &c] { accepted(c); });
          w = b;
          break;
        }
        case ControlKind::Options: {
          auto* g = new QGroupBox(QString::fromUtf8(c.prompt ? c.prompt : ""), page);
          auto* grid = new QGridLayout(g);
          auto* buttons = new QButtonGroup(g);
          const int n = int(c.items.size() + c.textItems.size());
          // Buttons run down each column: with 5 buttons and perColumn 3, the button with index 3
          // lands in row 0 of column 1. Without buttons `per` is 0, but then the loop that divides
          // by it does not run.
          const int per = c.perColumn > 0 ? c.perColumn : n;
          for (int i = 0; i < n; ++i) {
            const bool isText = i >= int(c.items.size());
            const char* text = isText ? c.textItems[size_t(i) - c.items.size()].second : c.items[size_t(i)].second;
            auto* r = new QRadioButton(QString::fromUtf8(text), g);
            // "DTRA:CONCEPTO:1" for the first button of DTRA:CONCEPTO.
            r->setObjectName(QString::fromLatin1(c.name) + u':' + QString::number(i + 1));
            r->setEnabled(!view);
            buttons->addButton(r, i);
            grid->addWidget(r, i % per, i / per);
          }
          connect(buttons, &QButtonGroup::idClicked, this, [this, &c] { accepted(c); });
          w = g;
          break;
        }
        case ControlKind::Lookup:
        case ControlKind::Button: {
          auto* b = new QPushButton(QString::fromUtf8(c.prompt ? c.prompt : ""), page);
          // Keeps Enter, pressed in an entry of a dialog, from also pressing this button.
          b->setAutoDefault(false);
          if (c.kind == ControlKind::Lookup) {
            b->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
            // Look-ups are disabled in view mode.
            b->setEnabled(!view);
          }
          connect(b, &QPushButton::clicked, this, [this, &c] { pressed(c); });
          w = b;
          break;
        }
      }
      w->setObjectName(QString::fromLatin1(c.name));
      if (c.tip) w->setToolTip(QString::fromUtf8(c.tip));
      m_order.push_back(&c);
      m_widgets.push_back(w);
      // The last item of a row is its stretch, so the button goes in before it, beside the
      // control. `row` is left as it is, and a further look-up joins the same row.
      if (c.kind == ControlKind::Lookup && row) {
        row->insertWidget(row->count() - 1, w);
        continue;
      }
      row = new QHBoxLayout;
      row->setSpacing(du.px(3));
      row->addWidget(w);
      row->addStretch(1);
      // Check boxes, buttons and option groups show their text themselves, so their row gets no
      // prompt.
      const QString prompt = c.kind == ControlKind::Check || c.kind == ControlKind::Button ||
                                     c.kind == ControlKind::Options || !c.prompt
                                 ? QString()
                                 : QString::fromUtf8(c.prompt);
      form->addRow(prompt, row);
    }
    tabs->addTab(page, QString::fromUtf8(t.caption));
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  m_ok = new QPushButton(QStringLiteral("&Aceptar"), this);
  m_ok->setObjectName(QStringLiteral("OK"));
  m_ok->setToolTip(QStringLiteral("Aceptar Operacion"));
  m_ok->setAutoDefault(false);
  m_cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
  m_cancel->setObjectName(QStringLiteral("Cancel"));
  m_cancel->setToolTip(QStringLiteral("Cancelar Operacion"));
  m_cancel->setAutoDefault(false);
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);
  outer->addLayout(buttons);
  connect(m_ok, &QPushButton::clicked, this, &FormWindow::accept);
  connect(m_cancel, &QPushButton::clicked, this, &FormWindow::cancel);
  m_mark = new FocusMark(this);
  // The designed size is a minimum; contents that need more room enlarge the window.
  setDesignedSize(du.size(m_decl.width, m_decl.height).expandedTo(sizeHint()));
}

QWidget* FormWindow::control(const QString& name) const {
  return findChild<QWidget*>(name);
}

void FormWindow::showField(const ControlDecl& c) {
  const FieldDef* f = fieldOf(c);
  if (!f) return;
  auto it = std::find(m_order.begin(), m_order.end(), &c);
  if (it == m_order.end()) return;
  QWidget* w = m_widgets[size_t(it - m_order.begin())];
  const char* rec = m_ws.buffer(c.label);
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setText(fieldShown(rec, *f, c.picture));
    e->setModified(false);
    e->setCursorPosition(0);
  } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
    b->setChecked(fieldInt(rec, *f) != 0);
  } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
    if (f->type == FieldType::String) cb->setCurrentIndex(cb->findData(fromCp1252(fieldText(rec, *f))));
    else cb->setCurrentIndex(cb->findData(int(fieldInt(rec, *f))));
  } else if (c.kind == ControlKind::Options) {
    // The button of the field's value; none when the value has no button.
    const auto radios = w->findChildren<QRadioButton*>();
    auto* group = radios.isEmpty() ? nullptr : radios.first()->group();
    // An exclusive group does not let its checked button be unchecked, so exclusiveness is lifted
    // while the states are set. Otherwise a value without a button would leave the former choice
    // showing.
    if (group) group->setExclusive(false);
    for (int i = 0; i < int(radios.size()); ++i) {
      // Indexes run through items first and then textItems, as in build(): with 2 items, button 3
      // stands for textItems[1].
      const bool isText = i >= int(c.items.size());
      const bool on = isText ? fieldText(rec, *f) == c.textItems[size_t(i) - c.items.size()].first
                             : fieldInt(rec, *f) == c.items[size_t(i)].first;
      radios[i]->setChecked(on);
    }
    if (group) group->setExclusive(true);
  }
}

// True also when there is nothing to take, as for an unbound or display control. On false the
// record is untouched, which lets accepted() show the former value again.
bool FormWindow::takeField(const ControlDecl& c) {
  const FieldDef* f = fieldOf(c);
  if (!f || c.kind == ControlKind::Display) return true;
  auto it = std::find(m_order.begin(), m_order.end(), &c);
  if (it == m_order.end()) return true;
  QWidget* w = m_widgets[size_t(it - m_order.begin())];
  char* rec = m_ws.buffer(c.label);
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    const QString t = e->text();
    if (f->type == FieldType::String) {
      const auto enc = toCp1252(t);
      if (!enc) return false;
      setFieldText(rec, *f, *enc);
      return true;
    }
    const auto pic = c.picture ? Picture::parse(QString::fromLatin1(c.picture)) : std::nullopt;
    if (pic && pic->kind() == Picture::Kind::Date) {
      const auto d = pic->parseDate(t);
      if (!d) return false;
      setFieldInt(rec, *f, *d);
      return true;
    }
    std::optional<double> v;
    // Without a picture an empty entry counts as 0, and other text must be a number as a whole:
    // "12a" is refused.
    if (pic) v = pic->parseNumber(t);
    else if (t.trimmed().isEmpty()) v = 0;
    else {
      bool okNum = false;
      const double d = t.trimmed().toDouble(&okNum);
      if (okNum) v = d;
    }
    if (!v) return false;
    // The cast for whole-number fields cuts the fraction: 7.9 is stored as 7.
    if (f->type == FieldType::Real) setFieldReal(rec, *f, *v);
    else setFieldInt(rec, *f, int64_t(*v));
    return true;
  }
  if (auto* b = qobject_cast<QCheckBox*>(w)) {
    setFieldInt(rec, *f, b->isChecked() ? 1 : 0);
  } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
    // Nothing is chosen when findData() in showField() did not find the record's value; returning
    // here keeps that value instead of overwriting it.
    if (cb->currentIndex() < 0) return true;
    if (f->type == FieldType::String) {
      const auto enc = toCp1252(cb->currentData().toString());
      if (enc) setFieldText(rec, *f, *enc);
    } else {
      setFieldInt(rec, *f, cb->currentData().toInt());
    }
  } else if (c.kind == ControlKind::Options) {
    const auto radios = w->findChildren<QRadioButton*>();
    for (int i = 0; i < int(radios.size()); ++i) {
      // With no button checked the loop stores nothing, so a value that has no button survives.
      if (!radios[i]->isChecked()) continue;
      if (i >= int(c.items.size())) setFieldText(rec, *f, c.textItems[size_t(i) - c.items.size()].first);
      else setFieldInt(rec, *f, c.items[size_t(i)].first);
    }
  }
  return true;
}

// Where a text is not valid for its field, the record keeps its former value and the pass goes on
// with the next control.
void FormWindow::takeScreen() {
  for (const ControlDecl* c : m_order)
    if (bound(*c)) takeField(*c);
}

void FormWindow::refresh() {
  for (const ControlDecl* c : m_order)
    if (bound(*c)) showField(*c);
}

bool FormWindow::react(const ControlDecl&, bool) { return true; }
void FormWindow::pressed(const ControlDecl&) {}

void FormWindow::accepted(const ControlDecl& c) {
  // A reaction that opens a look-up moves the focus, which must not trigger
  // the reaction again.
  if (m_reacting || hasFinished()) return;
  m_reacting = true;
  // A refused value gives way to the record's, and the reaction then works on the record. The
  // refresh comes last because a reaction may change fields shown in other controls.
  if (!takeField(c)) showField(c);
  react(c, false);
  refresh();
  m_reacting = false;
}

void FormWindow::focusFirst() {
  for (QWidget* w : m_widgets) {
    // Display entries have no focus policy, so they are passed over like disabled controls.
    if (w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
      w->setFocus();
      return;
    }
  }
}

void FormWindow::history(const ControlDecl& c) {
  const FieldDef* f = fieldOf(c);
  if (!f || c.kind != ControlKind::Entry) return;
  const LabelDef& d = labelDef(c.label);
  std::vector<char>& h = m_ws.history(c.label);
  std::vector<char> empty;
  // A history that does not have the record's size counts as none; a cleared record takes its
  // place, and the key then empties the field.
  if (h.size() != d.size) {
    empty.resize(d.size);
    clearRecord(d, empty.data());
  }
  const char* src = h.size() == d.size ? h.data() : empty.data();
  // Only this field's bytes are copied, so what was typed in the other fields stays.
  std::memcpy(m_ws.buffer(c.label) + f->offset, src + f->offset, f->width);
  showField(c);
  // showField() has just marked the entry unmodified; the flag is set again so that the repeated
  // value counts as an edit.
  if (auto* e = qobject_cast<QLineEdit*>(control(QString::fromLatin1(c.name)))) e->setModified(true);
}

bool FormWindow::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Only Ctrl+H without further modifiers, and only in requests that write the record. Returning
    // true below keeps the key from the entry itself.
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

// The order matters: the whole screen is taken first so that each reaction sees the values of all
// controls, and the checks of validate() come after the reactions because these may still change
// fields.
void FormWindow::accept() {
  if (hasFinished()) return;
  if (m_request == Request::View) {
    finish(Response::Cancelled);
    return;
  }
  const Label l = m_decl.label;
  takeScreen();
  // Keeps accepted() from running while a reaction moves the focus. Both ways out of the loop must
  // clear it, or later entries would get no reaction.
  m_reacting = true;
  for (const ControlDecl* c : m_order) {
    if (!bound(*c)) continue;
    if (!react(*c, true)) {
      m_reacting = false;
      refresh();
      return;
    }
  }
  m_reacting = false;
  if (!validate()) return;
  const LabelDef& d = labelDef(l);
  // The history key repeats what was accepted last, written or not.
  m_ws.history(l).assign(m_ws.buffer(l), m_ws.buffer(l) + d.size);
  // A change that altered no byte completes without a write.
  if (m_request == Request::Change && std::memcmp(m_ws.buffer(l), m_before.data(), d.size) == 0) {
    finish(Response::Completed);
    return;
  }
  // Repeats until the write succeeds or the user stops. When reported() is true no retry question
  // is asked and the form stays open. Otherwise Yes tries again, No on a change restores the
  // record and cancels, and Cancel, or No on an insert, goes back to the form with its values
  // kept.
  for (;;) {
    const Status s = m_request == Request::Insert ? addWithRules(m_ws, l) : putWithRules(m_ws, l, m_before.data());
    if (s) {
      finish(Response::Completed);
      return;
    }
    if (reported(s)) {
      refresh();
      focusFirst();
      return;
    }
    const Button b = m_ws.desk().ask(QString::fromLatin1(msg::UpdateErrorCaption),
                                     QString::fromLatin1(msg::UpdateErrorText), Yes | No | Cancel, Cancel);
    if (b == Yes) continue;
    if (b == No && m_request == Request::Change) {
      std::memcpy(m_ws.buffer(l), m_before.data(), d.size);
      finish(Response::Cancelled);
      return;
    }
    focusFirst();
    return;
  }
}

void FormWindow::cancel() {
  if (hasFinished()) return;
  // The buffer goes back to the record as it was read.
  std::memcpy(m_ws.buffer(m_decl.label), m_before.data(), m_before.size());
  finish(Response::Cancelled);
}

// Closing the window counts as cancelling. Once the form has finished, cancel() returns at once,
// so a close after a save does not put the former record back.
void FormWindow::closeEvent(QCloseEvent* e) {
  cancel();
  Window::closeEvent(e);
}

Response FormWindow::carryOutDelete() {
  const Button b = m_ws.desk().ask(QString::fromLatin1(msg::ConfirmDeleteCaption),
                                   QString::fromLatin1(msg::ConfirmDeleteText), Yes | No, No);
  Response r = Response::Cancelled;
  // Completed is returned only after a delete that succeeded. Declining either question, or a
  // failure for which reported() is true, leaves Cancelled.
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
  // No window finishes here, so the handler that restores the name on the finished signal does not
  // run.
  m_ws.setProcedure(m_previousProcedure);
  return r;
}

}  // namespace vt
