#pragma once

#include <QPointer>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "listform/FormDecl.h"
#include "listform/ListDecl.h"
#include "desk/Window.h"
#include "data/Workspace.h"
#include "core/Picture.h"

class QFormLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vt {

class FocusMark;
class ListWindow;

// The update form: one request (insert, change, delete, view) on the current
// record of its primary file, with entries bound to fields through their
// pictures, "&Aceptar" and "&Cancelar", the history key Ctrl+H and the focus
// mark. A form of the system is a FormDecl (look-ups, lists inside it,
// descriptions read at refresh, groups and sheets are declared there) plus,
// where it has rules, a subclass that overrides the hooks below; the save
// routine is the same whether the form is a child window or a modal dialog.
//
// Every form refuses, with a message and keeping the old value, a number
// outside what its field (and, for fields the declaration file carries,
// the file) can hold and a fraction in a whole-number field; it writes back
// only the entries the user changed; it does not react in view mode or on
// a read-only entry; "&Cancelar" restores every record buffer the form
// may have changed.
class FormWindow : public Window {
  Q_OBJECT
 public:
  FormWindow(Workspace& ws, const FormDecl& decl, Request request, QWidget* parent = nullptr);
  ~FormWindow() override;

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

  // A new detail record opened from a list inside another form: runs
  // `prime` on the cleared primary record (insert request only) and shows
  // it. Called by that list before the form is shown.
  void primeNew(const std::function<void(char* record)>& prime);
  // The list inside the form of that control name; null when none.
  ListWindow* innerList(const QString& name) const;

 protected:
  // The reaction to a control the user accepted; also run by the save pass
  // (`saving`). Returning false stops the save pass. The default does
  // nothing.
  virtual bool react(const ControlDecl& c, bool saving);
  // What a control does before its look-up (an entry's, when it was
  // accepted or in the save pass, `saving`; a look-up button's, after the
  // screen values are taken). Returning false skips the look-up and the
  // reaction, and stops the save pass. The default does nothing.
  virtual bool beforeLookUp(const ControlDecl& c, bool saving);
  // A look-up or other button of the form pressed.
  virtual void pressed(const ControlDecl& c);
  // The form's own checks before the write; false keeps the form open.
  virtual bool validate() { return true; }
  // Shows the record buffers in the controls; outside the save pass it
  // first reads the records the declaration's `reads` name.
  virtual void refresh();
  // The check at the very start of "&Aceptar", before the screen values
  // are taken and the save pass runs; false keeps the form open.
  virtual bool checkBeforeSave() { return true; }
  // Called once, when the window is first shown (never for a delete
  // request, which builds no window), after the first refresh.
  virtual void opened() {}
  // Asked before "Agrega" of a list inside the form; false opens nothing.
  virtual bool mayInsertDetail(const ControlDecl& list);
  // Fills more of a new detail record, after its range values were set.
  virtual void primeDetail(const ControlDecl& list, char* record);
  // A detail form of that list ended (after the list was refilled).
  virtual void detailEnded(const ControlDecl& list, Request r, Response resp);

  // The look-up of a control (see LookupDecl), as the generic reaction
  // runs it; false when it stopped (cancelled or failed).
  bool lookUpControl(const ControlDecl& c);
  // The look-up button variant, for a Lookup control.
  void lookUpButton(const ControlDecl& c);
  // With the look-up's probe in its label's buffer and the key's other
  // components blank: the one record with the probed values, read into the
  // buffer; err::NotFound when none or several have them.
  Status takeTheOnlyOne(const LookupDecl& l);
  bool saving() const { return m_saving; }

  // Screen value of every bound control into its record; false (after the
  // message, with the focus on it) at the first refused value.
  bool takeScreen();
  // Screen value of one control into its record; false when it is not a
  // valid value for the field (the message shown, the record keeps its
  // value). An entry the user did not change is not taken.
  bool takeField(const ControlDecl& c);
  void showField(const ControlDecl& c);
  void focusFirst();
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  const std::vector<const ControlDecl*>& controls() const { return m_order; }
  // The control declared under that name; null when none.
  const ControlDecl* declOf(const QString& name) const;

 private:
  struct Inner {
    const ControlDecl* control;
    ListDecl decl;  // the declared list, ranged by this form
    ListWindow* window = nullptr;
    std::vector<int64_t> added;  // details added while the form is open
  };
  void build();
  void buildControls(QWidget* page, QFormLayout* form, const std::vector<ControlDecl>& controls);
  QWidget* makeControl(QWidget* page, const ControlDecl& c);
  void makeInner(const ControlDecl& c, QWidget* page, ListWindow*& out);
  void accepted(const ControlDecl& c);
  void history(const ControlDecl& c);
  void showReadOnly(QLineEdit* e);
  bool eventFilter(QObject* o, QEvent* e) override;
  QWidget* widgetOf(const ControlDecl& c) const;
  // After a look-up chosen from an entry left with Tab: moves the focus off
  // the look-up button it landed on, to the next control that takes data.
  void passLookupButton();
  const LookupDecl* lookupOf(const ControlDecl& c) const;
  bool readDescriptions();
  void refuse(const ControlDecl& c, const QString& text);
  void lockRangeControls(const ControlDecl& list);
  void snapshot(Label l);
  void restoreSnapshots();

  Workspace& m_ws;
  const FormDecl& m_decl;
  Request m_request;
  std::vector<char> m_before;  // the record as read (change)
  std::vector<const ControlDecl*> m_order;
  std::vector<QWidget*> m_widgets;
  std::vector<std::optional<Picture>> m_pictures;  // each control's picture, parsed
  std::vector<QString> m_shown;  // what each entry showed at the last refresh
  std::map<Label, std::vector<char>> m_snapshots;  // buffers as they were at opening
  std::deque<Inner> m_inner;
  std::set<Label> m_warned;  // descriptions whose read failure was shown
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
  FocusMark* m_mark = nullptr;
  QString m_previousProcedure;
  bool m_reacting = false;
  bool m_saving = false;
  bool m_opened = false;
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
