#pragma once

#include "listform/FormDecl.h"
#include "listform/FormWindow.h"

namespace vt {

// The link of a worker to a company, opened from the worker form's list:
// the company looked up by its BPS (and the RUT read at the last refresh)
// or chosen from BrowseEmpresa, its name read at every refresh, and the
// hire date. The worker's key comes from the worker form.
const FormDecl& fichaTrabEmpre();

// Its one rule of its own: a link is never stored without its company
// ("Debe Indicar el BPS"). A second link of the worker to the same company
// number is refused by the unique key.
class FichaTrabEmpre : public FormWindow {
  Q_OBJECT
 public:
  FichaTrabEmpre(Workspace& ws, Request request, QWidget* parent = nullptr);

 protected:
  bool checkBeforeSave() override;
};

}  // namespace vt
