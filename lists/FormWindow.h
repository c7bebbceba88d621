#pragma once

#include <QPointer>
#include <vector>

#include "FormDecl.h"
#include "Window.h"
#include "Workspace.h"

class QPushButton;
class QTabWidget;

namespace vt {

class FocusMark;

// The update form: one request (insert, change, delete, view) on the current
// record of its primary file, with entries bound to fields through their
// pictures, "&Aceptar" and "&Cancelar", the history key Ctrl+H and the focus
// mark. A form of the system is a FormDecl plus, where it has rules, a
// subclass that overrides the reactions; the save routine is the same
// whether the form is a child window or a modal dialog.
class FormWindow : public Window {
  Q_OBJECT
 public:
  FormWindow(Workspace& ws, const FormDecl& decl, Request request, QWidget* parent = nullptr);

  const FormDecl& decl() const { return m_decl; }
  Request request() const { return m_request; }
  Workspace& workspace() { return m_ws; }

  // The delete request: no window; asks "Confirm Delete" and deletes the
  // record last read with its dependants. Returns the response.
  virtual Response carryOutDelete();

  // The control of a name ("EMP:BPS", "OK"); null when there is none.
  QWidget* control(const QString& name) const;
  FocusMark* focusMark() const { return m_mark; }

  // "&Aceptar": the save pass (every reaction once more in window order,
  // the form's own checks, the write through the data store's rules).
  void accept();
  // "&Cancelar": ends cancelled, nothing written, without a question.
  void cancel();

 protected:
  // The reaction to a control the user accepted; also run by the save pass
  // (`saving`). Returning false stops the save pass. The default does
  // nothing.
  virtual bool react(const ControlDecl& c, bool saving);
  // A look-up or other button of the form pressed.
  virtual void pressed(const ControlDecl& c);
  // The form's own checks before the write; false keeps the form open.
  virtual bool validate() { return true; }
  // Shows the record buffers in the controls.
  virtual void refresh();

  // Screen value of every bound control into its record.
  void takeScreen();
  // Screen value of one control into its record; false when it is not a
  // valid value for the field (the record keeps its value).
  bool takeField(const ControlDecl& c);
  void showField(const ControlDecl& c);
  void focusFirst();
  void closeEvent(QCloseEvent* e) override;
  const std::vector<const ControlDecl*>& controls() const { return m_order; }

 private:
  void build();
  void accepted(const ControlDecl& c);
  void history(const ControlDecl& c);
  bool eventFilter(QObject* o, QEvent* e) override;

  Workspace& m_ws;
  const FormDecl& m_decl;
  Request m_request;
  std::vector<char> m_before;  // the record as read (change)
  std::vector<const ControlDecl*> m_order;
  std::vector<QWidget*> m_widgets;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
  FocusMark* m_mark = nullptr;
  QString m_previousProcedure;
  bool m_reacting = false;
};

// The standard messages of the form machinery.
namespace msg {
inline constexpr const char* ConfirmDeleteCaption = "Confirm Delete";
inline constexpr const char* ConfirmDeleteText = "Are you sure you want to delete the highlighted record?";
inline constexpr const char* DeleteErrorCaption = "Record Delete Error";
inline constexpr const char* DeleteErrorText =
    "An error was experienced deleting this record. Do you want to try to delete it again?";
inline constexpr const char* UpdateErrorCaption = "Record Update Error";
inline constexpr const char* UpdateErrorText =
    "An error was experienced changing this record. Do you want to try to save again?";
}  // namespace msg

}  // namespace vt
