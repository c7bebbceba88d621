#include "desk/QtDesk.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "core/Version.h"
#include "desk/OpenerModal.h"
#include "desk/PagePreview.h"

namespace vt {
namespace {

QMessageBox::Icon toQt(Icon i) {
  switch (i) {
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Hand: return QMessageBox::Critical;
    case Icon::Information: return QMessageBox::Information;
    case Icon::None: break;
  }
  return QMessageBox::NoIcon;
}

struct ButtonMap {
  Button ours;
  QMessageBox::StandardButton qt;
};
constexpr ButtonMap kButtons[] = {
    {Ok, QMessageBox::Ok},         {Yes, QMessageBox::Yes},     {No, QMessageBox::No},
    {Abort, QMessageBox::Abort},   {Retry, QMessageBox::Retry}, {Ignore, QMessageBox::Ignore},
    {Cancel, QMessageBox::Cancel},
};

// Takes every key and click the program gets while it lives, so that
// input given while the program waits for the desktop reaches nothing.
class InputHold : public QObject {
 public:
  InputHold() { qApp->installEventFilter(this); }
  ~InputHold() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel: return true;
      default: return false;
    }
  }
};

class ProgressWindow;

// The progress windows open now.
std::vector<ProgressWindow*>& progressWindows() {
  static std::vector<ProgressWindow*> open;
  return open;
}

// The progress window: a title, two lines, a bar and, when the run can be
// cancelled, a Cancel button; Esc asks to cancel too. A message shown while
// it is open (the run's outcome, most often) hides it; it shows again when
// the run goes on.
class ProgressWindow : public QDialog, public Progress {
 public:
  ~ProgressWindow() override {
    std::erase(progressWindows(), this);
    hide();
    // The control that had the focus before the run gets it back: a
    // desktop that activates no window would leave the keyboard nowhere.
    if (!QApplication::activeModalWidget()) giveFocusBack(m_before);
  }
  ProgressWindow(const QString& title, bool cancellable, const QString& cancelCaption)
      : QDialog(dialogParent()), m_before(focusedControl()) {
    progressWindows().push_back(this);
    setObjectName(QStringLiteral("Progress"));
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    auto* l = new QVBoxLayout(this);
    m_line1 = new QLabel(this);
    m_line2 = new QLabel(this);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    l->addWidget(m_line1);
    l->addWidget(m_line2);
    l->addWidget(m_bar);
    if (cancellable) {
      auto* b = new QPushButton(cancelCaption, this);
      b->setObjectName(QStringLiteral("Cancel"));
      b->setAutoDefault(false);
      QObject::connect(b, &QPushButton::clicked, this, [this] { cancel(false); });
      l->addWidget(b, 0, Qt::AlignHCenter);
    }
    m_cancellable = cancellable;
    resize(360, sizeHint().height());
    show();
    QApplication::processEvents();
  }
  void setText(const QString& a, const QString& b) override {
    reappear();
    m_line1->setText(a);
    m_line2->setText(b);
  }
  void setPercent(int p) override {
    reappear();
    m_bar->setValue(qBound(0, p, 100));
  }
  bool poll() override {
    reappear();
    QApplication::processEvents();
    const bool c = m_cancel;
    m_cancel = false;
    return c;
  }
  bool escaped() const override { return m_escaped; }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Escape) {
      cancel(true);
      return;
    }
    QDialog::keyPressEvent(e);
  }
  // The close box.
  void reject() override {
    cancel(false);
  }

 private:
  void cancel(bool byEsc) {
    if (!m_cancellable) return;
    m_cancel = true;
    m_escaped = byEsc;
  }
  void reappear() {
    if (!isVisible()) show();
  }

  QPointer<QWidget> m_before;
  QLabel* m_line1;
  QLabel* m_line2;
  QProgressBar* m_bar;
  bool m_cancel = false;
  bool m_escaped = false;  // the last cancel came from Esc
  bool m_cancellable = false;
};

}  // namespace

// Every button of a message answers to a letter of its own, typed alone or
// with Alt ("Sí" as "&Sí" beside "&No"): a button the translation left
// without one takes the first letter of its text that no other button uses.
static void giveMnemonics(const QList<QAbstractButton*>& buttons) {
  QString used;
  for (QAbstractButton* b : buttons) {
    const QString t = b->text();
    const qsizetype i = t.indexOf(u'&');
    if (i >= 0 && i + 1 < t.size()) used += t.at(i + 1).toLower();
  }
  for (QAbstractButton* b : buttons) {
    const QString t = b->text();
    if (t.contains(u'&')) continue;
    for (qsizetype i = 0; i < t.size(); ++i) {
      const QChar c = t.at(i).toLower();
      if (!c.isLetter() || used.contains(c)) continue;
      used += c;
      b->setText(t.left(i) + u'&' + t.mid(i));
      break;
    }
  }
}

QtDesk::QtDesk() : m_caption(QStringLiteral("Declaraciones Juradas - VANTU - Version %1").arg(programVersion())) {}

QWidget* dialogParent() {
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  if (QWidget* w = QApplication::activeWindow()) return w;
  return topDialog();
}

// Makes the box at least as wide as its caption needs on a desktop's
// title bar (its text in bold, and room for the bar's buttons).
static void fitCaption(QMessageBox& box) {
  QFont bold = box.font();
  bold.setBold(true);
  const int wanted = QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + 120;
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

Button QtDesk::message(const Message& m) {
  for (ProgressWindow* p : progressWindows()) p->hide();
  QMessageBox box(dialogParent());
  // A message without a caption of its own carries the program's.
  box.setWindowTitle(m.caption.isEmpty() ? m_caption : m.caption);
  box.setText(QString(m.text).replace(QLatin1Char('|'), QLatin1Char('\n')));
  box.setIcon(toQt(m.icon));
  int buttons = m.buttons ? m.buttons : int(Ok);
  for (const ButtonMap& b : kButtons) {
    if (!(buttons & b.ours)) continue;
    QPushButton* p = box.addButton(b.qt);
    for (const auto& [button, text] : m.buttonTexts)
      if (button == b.ours && !text.isEmpty()) p->setText(text);
    if (b.ours == m.defaultButton) box.setDefaultButton(p);
  }
  if (buttons & Cancel) box.setEscapeButton(QMessageBox::Cancel);
  giveMnemonics(box.buttons());
  fitCaption(box);
  // The control that had the focus gets it back when the message closes:
  // a desktop that activates no window would leave the keyboard nowhere.
  // It waits for its answer blocking only the window it was shown from.
  QPointer<QWidget> before = focusedControl();
  runForOpener(box, before);
  if (!QApplication::activeModalWidget()) giveFocusBack(before);
  const auto pressed = box.standardButton(box.clickedButton());
  for (const ButtonMap& b : kButtons)
    if (b.qt == pressed) return b.ours;
  return m.defaultButton;
}

std::unique_ptr<Progress> QtDesk::progress(const QString& title, bool cancellable) {
  return std::make_unique<ProgressWindow>(title, cancellable, QStringLiteral("&Cancelar"));
}

std::unique_ptr<Progress> QtDesk::reportProgress(const QString& title) {
  return std::make_unique<ProgressWindow>(title, true, QStringLiteral("Cancel"));
}

std::unique_ptr<Progress> QtDesk::waiting(const QString& title, const QString& text) {
  auto w = std::make_unique<ProgressWindow>(title, true, QStringLiteral("&Cancelar"));
  w->setText(text, QString());
  return w;
}

namespace {

std::optional<QStringList> fileDialog(const FileRequest& request, QFileDialog::FileMode mode) {
  QStringList filters;
  for (const auto& [name, patterns] : request.filters) filters << name + QStringLiteral(" (") + patterns + u')';
  QFileDialog dialog(dialogParent(), request.title, request.initialPath, filters.join(QStringLiteral(";;")));
  dialog.setObjectName(QStringLiteral("FileDialog"));
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(mode);
  if (mode == QFileDialog::Directory) dialog.setOption(QFileDialog::ShowDirsOnly);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles();
}

}  // namespace

std::optional<QString> QtDesk::chooseFile(const FileRequest& request) {
  const auto mode = request.folder ? QFileDialog::Directory : request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile;
  if (const auto chosen = fileDialog(request, mode)) return chosen->first();
  return std::nullopt;
}

std::optional<QStringList> QtDesk::chooseFiles(const FileRequest& request) {
  return fileDialog(request, QFileDialog::ExistingFiles);
}

int QtDesk::openDocument(const QString& path) {
  if (!QFileInfo::exists(path)) return 2;
  // xdg-open returns once the program has the file, or stays while a
  // terminal program shows it; only a prompt failure is a failure.
  auto* p = new QProcess(qApp);
  p->start(m_openCommand, {QFileInfo(path).absoluteFilePath()});
  if (!p->waitForStarted(5000)) {
    p->deleteLater();
    return 31;
  }
  QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
  {
    // Until the desktop has said how it went the program takes no input
    // (the wait cursor shows, the windows keep painting): a key or click
    // meanwhile would otherwise fall on the message that follows.
    InputHold hold;
    setBusy(true);
    QEventLoop wait;
    QObject::connect(p, &QProcess::finished, &wait, &QEventLoop::quit);
    QTimer::singleShot(3000, &wait, &QEventLoop::quit);
    if (p->state() != QProcess::NotRunning) wait.exec();
    setBusy(false);
  }
  if (p->state() != QProcess::NotRunning) return 42;
  if (p->exitStatus() != QProcess::NormalExit) return 31;
  switch (p->exitCode()) {
    case 0: return 42;
    case 2: return 2;  // xdg-open: file does not exist
    default: return 31;
  }
}

bool QtDesk::preview(const PageSet& pages, const QString& title) {
  return showPagePreview(pages, title, dialogParent());
}

void QtDesk::setBusy(bool busy) {
  if (busy) {
    if (m_busy++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
  } else if (m_busy > 0) {
    if (--m_busy == 0) QApplication::restoreOverrideCursor();
  }
}

}  // namespace vt
