/*
 * Asks for a month in one entry and leaves it in G_MES. The button, Enter, Esc and closing the
 * window lead to siguiente, which either stores the month and finishes the window or refuses the
 * text and keeps it open. The window may sit inside a host, so showEvent puts an event filter on
 * the host and eventFilter gives the host's close and Esc the same treatment.
 */
#include "windows/PidoMes.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "desk/DialogUnits.h"
#include "listform/FocusMark.h"
#include "desk/Hosting.h"
#include "core/Picture.h"
#include "data/Workspace.h"

namespace vt {

int32_t G_MES = 0;

namespace {
const Picture& monthPicture() {
  static const Picture p = Picture::of("@d14");
  return p;
}
}  // namespace

PidoMes::PidoMes(Workspace& ws, QWidget* parent) : Window(parent), m_ws(ws) {
  setObjectName(QStringLiteral("PidoMes"));
  setWindowTitle(QStringLiteral("Ingrese Mes a Crear"));
  const DialogUnits du = DialogUnits::of(font());
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(du.px(14), du.py(8), du.px(8), du.py(8));
  outer->setSpacing(du.py(6));
  auto* row = new QHBoxLayout;
  // Room for the focus mark between the prompt and the entry.
  row->setSpacing(du.px(10));
  auto* prompt = new QLabel(QStringLiteral("Mes a Crear :"), this);
  m_entry = new QLineEdit(this);
  m_entry->setObjectName(QStringLiteral("G:MES"));
  m_entry->setMaxLength(7);
  m_entry->setText(G_MES ? monthPicture().formatDate(G_MES) : QString());
  m_entry->setFixedWidth(du.px(40));
  prompt->setBuddy(m_entry);
  row->addWidget(prompt);
  row->addWidget(m_entry);
  row->addStretch(1);
  outer->addLayout(row);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  m_next = new QPushButton(QStringLiteral("Siguiente"), this);
  m_next->setObjectName(QStringLiteral("Siguiente"));
  m_next->setDefault(true);
  buttons->addWidget(m_next);
  outer->addLayout(buttons);
  connect(m_next, &QPushButton::clicked, this, [this] { siguiente(); });
  connect(m_entry, &QLineEdit::returnPressed, this, [this] { siguiente(); });
  new FocusMark(this);
  setDesignedSize(du.size(120, 46).expandedTo(sizeHint()));
  setFocusProxy(m_entry);
}

// Blank text leaves month at 0 and is accepted; other text must parse to a day number above 0.
// G_MES is written after these checks, so a refusal leaves it as it was. Once finished, a further
// call returns true without reading the entry again, since several events can lead here during one
// closing.
bool PidoMes::siguiente() {
  if (hasFinished()) return true;
  const QString text = m_entry->text().trimmed();
  int32_t month = 0;
  if (!text.isEmpty()) {
    const auto parsed = monthPicture().parseDate(text);
    if (!parsed || *parsed <= 0) {
      m_ws.message(QStringLiteral("ATENCION"),
                   QStringLiteral("El Mes a Crear no es un mes válido|Ingréselo como mm/aaaa"));
      m_entry->setText(G_MES ? monthPicture().formatDate(G_MES) : QString());
      m_entry->setFocus();
      m_entry->selectAll();
      return false;
    }
    month = *parsed;
  }
  G_MES = month;
  finish(Response::Completed);
  return true;
}

// Installing the same filter again on a later show does not make it run twice, as Qt keeps one
// entry per filter object.
void PidoMes::showEvent(QShowEvent* e) {
  Window::showEvent(e);
  // Hosted in a dialog, the host's close box comes here first.
  if (window() != this) window()->installEventFilter(this);
  m_entry->setFocus();
}

void PidoMes::closeEvent(QCloseEvent* e) {
  if (hasFinished() || siguiente()) {
    Window::closeEvent(e);
    return;
  }
  e->ignore();
}

void PidoMes::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    siguiente();
    e->accept();
    return;
  }
  Window::keyPressEvent(e);
}

bool PidoMes::eventFilter(QObject* o, QEvent* e) {
  if (o == window() && o != this && !hasFinished()) {
    if (e->type() == QEvent::Close) {
      if (!siguiente()) e->ignore();
      // Refused: true stops the event here and the host stays open. Taken: false lets the host go
      // on closing.
      return !hasFinished();
    }
    // Stops Esc even after a refusal; passed on, it could close the host with the month still not
    // taken.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
      siguiente();
      return true;
    }
  }
  return Window::eventFilter(o, e);
}

void pidoMes(Workspace& ws) { runModal(new PidoMes(ws)); }

}  // namespace vt
