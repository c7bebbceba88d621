#pragma once

#include "listform/FormDecl.h"
#include "listform/FormWindow.h"

namespace vt {

// The small forms of the code files: a code and a name. Opened by the
// maintenance windows (see CodeLists.h) to add, change or delete a code.
const FormDecl& fichaPaises();
const FormDecl& fichaCategorias();
const FormDecl& fichaCausaBaja();

// The form of a code file. Before the record is written it refuses, with
// "ATENCION" and one message for each fault: a code that is not a whole
// number from 1 to 65535 (0 means "no code" in every file that refers to
// one; the range is the entry's own, see EntryLimits.h) or not given, a
// blank name, and a name that Windows-1252 cannot hold. A change of the code is carried to the
// workers or declaration lines that use it, a delete of a code in use is
// refused: both by the relations of the data store.
class CodeForm : public FormWindow {
  Q_OBJECT
 public:
  CodeForm(Workspace& ws, const FormDecl& decl, Request request, QWidget* parent = nullptr);

 protected:
  // Runs before the screen is taken, so its own messages come first.
  bool checkBeforeSave() override;
};

}  // namespace vt
