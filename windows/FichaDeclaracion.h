#pragma once

#include "data/DeclarationLines.h"
#include "listform/FormDecl.h"
#include "listform/FormWindow.h"
#include "listform/ListDecl.h"

namespace vt {

// The lines of one declaration inside the declaration form: country,
// document, the worker's first surname (read through the list's own
// cursor), concept, earnings and contribution, under the group headers
// "Declaracion de Haberes" and "Declaracion Aportes"; its form is
// FichaDeclaraTra.
const ListDecl& browseDeclaraTra();

// "Ficha Declaración": the header of one declaration over the list of its
// lines.
const FormDecl& fichaDeclaracionDecl();


// The declaration form with its rules. In insert mode a company,
// contracting company and month that another declaration holds is refused
// with "Ya existe Declaracion para esa empresa en ese mes|Utilice el boton
// cambiar" (month emptied, company "0", contracting company "0" under
// contract and blank otherwise), also during the save pass, which it
// stops. A line is added only with a month, a company and, under contract,
// a contracting company ("Debe Indicar ..."), and the same three tests run
// at save. The count and totals are recomputed over every stored line of
// the declaration when the form opens and after each line form, and are
// only shown. The key cannot change in change mode, nor once the form
// holds a line. A line saved or deleted stores the stored header's count
// and totals with it, in one transaction, so "&Cancelar" leaves a header
// that agrees with its lines; "&Cancelar" of a new declaration removes the
// lines added through it. A declaration holds at most 9,999 lines, what
// the declaration file can carry.
class FichaDeclaracion : public FormWindow {
  Q_OBJECT
 public:
  // The form's own reactions, as its controls declare them.
  enum Reaction : int {
    KeyPart = 1,    // the month, the company, the contracting company
    Contract,       // "Por Contrato": the contracting company's group
    CompanyChosen,  // a company chosen through "Buscar Empresa"
  };

  FichaDeclaracion(Workspace& ws, Request request, QWidget* parent = nullptr);

  const DeclarationTotals& totals() const { return m_totals; }

 protected:
  bool beforeLookUp(const ControlDecl& c, bool saving) override;
  bool react(const ControlDecl& c, bool saving) override;
  void pressed(const ControlDecl& c) override;
  bool validate() override;
  void refresh() override;
  void opened() override;
  bool mayInsertDetail(const ControlDecl& list) override;
  void detailEnded(const ControlDecl& list, Request r, Response resp) override;

 private:
  // True (after the message and the reset) when another declaration holds
  // the key; insert mode only.
  bool duplicate();
  // The three "Debe Indicar ..." tests; false after the message, with the
  // focus on the field.
  bool keyComplete();
  // Recounts the lines into the header's count and totals; false on a
  // read failure, which leaves them as they were.
  bool recount();
  void lockKey();
  // A new declaration's key as typed may already have lines (stored
  // before their header was, say): the list shows them and the totals
  // count them.
  void linesOfKey();

  DeclarationTotals m_totals;
  bool m_locked = false;
};

}  // namespace vt
