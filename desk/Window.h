#pragma once

#include <QWidget>

class QPushButton;

namespace vt {

// What a window was opened for, set by its caller.
enum class Request { None, Select, Insert, Change, Delete, View };

// How a window ended, for its caller.
enum class Response { Cancelled, Completed };

// A list, form or other window of the program. It ends once, with a
// response; closing it with the close box ends it cancelled. How it is shown
// (a child of the frame or a modal dialog) is the host's business, see
// Hosting.h, so a window class is the same in both hostings.
class Window : public QWidget {
  Q_OBJECT
 public:
  explicit Window(QWidget* parent = nullptr);

  Response response() const { return m_response; }
  bool hasFinished() const { return m_finished; }

  // Ends the window: remembers the response, emits finished() and closes
  // the window's host. A second call does nothing.
  void finish(Response r);

  // True while the window, or the window it is part of (a list inside a
  // form), is hosted as an application-modal dialog; what it opens is then
  // modal too.
  bool isModalHosted() const;
  void setModalHosted(bool modal) { m_modal = modal; }

  // The smallest size of the window, as designed.
  void setDesignedSize(QSize size);

  // The button Enter presses wherever the focus is but on another button
  // ("&Aceptar" of a form); it is drawn as the default button. None: Enter
  // presses only a focused button.
  void setDefaultButton(QPushButton* b);
  QPushButton* defaultButton() const { return m_default; }

  // Gives the focus to the window's first enabled control in tab order,
  // passing over tab headers; the host calls it when the window opens. A
  // window with no such control takes the focus itself.
  virtual void focusFirstControl();

 signals:
  void finished(vt::Response r);

 protected:
  void closeEvent(QCloseEvent* e) override;
  // Enter on a focused push button presses it, elsewhere it presses the
  // default button; Esc closes the window as its close box does (a form
  // thereby cancels). A window inside another one leaves Esc to the outer
  // window.
  void keyPressEvent(QKeyEvent* e) override;

 private:
  Response m_response = Response::Cancelled;
  bool m_finished = false;
  bool m_modal = false;
  QPushButton* m_default = nullptr;
};

}  // namespace vt
