#pragma once

#include "listform/FormDecl.h"
#include "listform/FormWindow.h"
#include "listform/ListDecl.h"

namespace vt {

// The worker form: the worker's identity and personal data, the country
// look-up (BrowsePaises) with the country's name read at every refresh,
// and the companies the worker is linked to, a list inside the form whose
// "Agrega", "Cambia" and "Borra" open FichaTrabEmpre.
const FormDecl& fichaTrabajadores();
// The worker's links, as the worker form lists them.
const ListDecl& browseTrabEmpre();

// The departments the worker form offers, in the order it offers them.
const std::vector<std::pair<const char*, const char*>>& departamentos();

// Its rules: a worker and its links are never stored without the worker's
// document ("Debe Indicar el Documento" on "&Aceptar" and on "Agrega").
// Everything else is the declaration's: links added to a new worker that
// is then cancelled go with it; once one exists the key cannot be typed
// over until the worker is saved; in change mode the links are listed and
// primed by the key as stored, so the save's cascade carries them.
class FichaTrabajadores : public FormWindow {
  Q_OBJECT
 public:
  FichaTrabajadores(Workspace& ws, Request request, QWidget* parent = nullptr);

 protected:
  bool checkBeforeSave() override;
  bool mayInsertDetail(const ControlDecl& list) override;

 private:
  bool hasDocument();
};

}  // namespace vt
