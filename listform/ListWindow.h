#pragma once

#include <QPointer>
#include <functional>
#include <map>

#include "listform/ListDecl.h"
#include "listform/ListModel.h"
#include "desk/Window.h"

class QMenu;
class QPushButton;
class QScrollBar;
class QTabBar;
class QTableView;

namespace vt {

class FocusMark;
class FormWindow;
class ListWindow;

// What "E&xportar" does when set (tests, another export); otherwise the
// list runs the program's export (ListExport.h), or says that the export is
// not available when the list has none.
using ExportHandler = std::function<void(ListWindow&)>;
void setExportHandler(ExportHandler handler);

// The list window: a list control over a ListModel on a tab sheet with one
// tab per sort order, the buttons of its declaration, their keys and the
// context menu, the step locator and select mode. Its update form is opened
// by name and, when it ends completed, the list is refilled in its place.
class ListWindow : public Window {
  Q_OBJECT
 public:
  // `request` is None (browse) or Select (a look-up).
  ListWindow(Workspace& ws, const ListDecl& decl, Request request, QWidget* parent = nullptr);
  ~ListWindow() override;

  const ListDecl& decl() const { return m_decl; }
  Workspace& workspace() { return m_ws; }
  ListModel& model() { return *m_model; }
  QTableView* view() const { return m_view; }
  QTabBar* tabs() const { return m_tabs; }
  QPushButton* button(ButtonRole r) const;
  // A button of the list's own actions, by its object name; null when none.
  QPushButton* action(const QString& name) const;
  bool selectMode() const { return m_request == Request::Select; }
  // The context menu, built from the buttons present.
  QMenu* contextMenu() const { return m_menu; }
  FocusMark* focusMark() const { return m_mark; }

  // The highlighted row, -1 when none.
  int current() const;
  void setCurrent(int row);

  // The list's scroll bar. Its thumb shows where the highlighted record lies
  // in the order (exactly while the list holds every row, approximately
  // otherwise); moving it moves the highlight, its ends to the first and the
  // last record.
  QScrollBar* thumb() const { return m_thumb; }
  static constexpr int kThumbSteps = 10000;

  // The actions of the buttons.
  void insert();
  void change();
  void remove();
  void choose();
  void exportList();

  // Refills in the current order; after a completed form, around the
  // record the form left in the buffer.
  void refill();
  // Refills around `record` (a record of the listed label, with its row
  // id), highlighting it, or the row after it when it is gone.
  void refillAt(const char* record, int64_t rowid);

  // Reads the highlighted row's record in full into the label's record
  // buffer and makes it the record last read, as the update buttons do
  // before opening the form. err::NoRecord when nothing is highlighted (the
  // buffer is left as it was); the engine's status when the record cannot
  // be read again, as when another window deleted it.
  Status loadHighlighted();

  // A list inside a form (see ControlDecl in FormDecl.h): `prime` gets a
  // new detail record's form before it shows, `mayInsert` is asked before
  // every "Agrega" (button, Insert key, context entry), `ended` hears the
  // request and response of every detail form, after the refill. The list
  // shows no focus mark of its own (its form's marks the focus).
  struct Detail {
    std::function<void(FormWindow&)> prime;
    std::function<bool()> mayInsert;
    std::function<void(Request, Response)> ended;
  };
  void setDetail(Detail d);
  // No updates at all: insert, change and delete stay disabled and their
  // keys do nothing; a double click shows the record in view mode.
  void setReadOnly(bool on);
  bool isReadOnly() const { return m_readOnly; }

 signals:
  // A form opened from this list ended (tests and callers wait on it).
  void formEnded(vt::Response r);

 private:
  void build();
  void updateButtons();
  void openForm(Request r);
  void afterForm(Request request, Response r);
  void reportRead();
  bool eventFilter(QObject* o, QEvent* e) override;
  void updateThumb();
  void thumbAction(int action);
  int thumbValue() const;
  int shownRows() const;  // rows the view shows at once
  void moveBy(int rows);

  Workspace& m_ws;
  const ListDecl& m_decl;
  Request m_request;
  ListModel* m_model = nullptr;
  QTableView* m_view = nullptr;
  QTabBar* m_tabs = nullptr;
  QMenu* m_menu = nullptr;
  FocusMark* m_mark = nullptr;
  QScrollBar* m_thumb = nullptr;
  bool m_exactThumb = true;
  std::map<ButtonRole, QPushButton*> m_buttons;
  std::vector<QPushButton*> m_actions;
  std::map<ButtonRole, QAction*> m_entries;
  QString m_previousProcedure;
  Detail m_detail;
  bool m_readOnly = false;
};

// Opens a list from the menu: a new window of the frame on `ws` (owned by the
// window from then on).
ListWindow* openMenuList(std::unique_ptr<Workspace> ws, const ListDecl& decl);

// A look-up: opens the list in select mode, modal, on the caller's
// workspace. Completed leaves the chosen record in the label's buffer.
// `near`, a record of the list's label, opens it at the first record at or
// after that one in its first order (the value the user typed, say).
Response lookUp(Workspace& ws, const ListDecl& decl, const char* near = nullptr);

}  // namespace vt
