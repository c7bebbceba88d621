#pragma once

#include "data/Contribution.h"
#include "listform/FormDecl.h"
#include "listform/FormWindow.h"

namespace vt {

// "Declaracion del Trabajador": one line of a declaration, opened from the
// lines list of the declaration form.
const FormDecl& fichaDeclaraTraDecl();

// The line form with the fund's contribution rules: a new line starts as a
// permanent worker of the construction sector, concept 1, monthly pay and
// contribution type 1; every accepted amount, the concept and the
// contribution type recompute the taxable total, the contribution and its
// split (computeContribution); the caption of type 1 follows the month and
// concept; "&Aceptar" first tests the three contribution-type rules, then
// runs the save pass, in which a blank document is refused with "Debe
// Indicar el Trabajador" and an unknown one with the validation's message.
// The declaration's key is shown, never edited; meal tickets cannot be
// typed for a month before January 2014.
class FichaDeclaraTra : public FormWindow {
  Q_OBJECT
 public:
  // The form's own reactions, as its controls declare them.
  enum Reaction : int {
    Document = 1,  // the document: validated; at save, refused blank
    Days,          // the days: a warning above 31
    Compute,       // an amount, the concept, the contribution type: recompute
  };

  FichaDeclaraTra(Workspace& ws, Request request, QWidget* parent = nullptr);

  // The worker's and the employer's shares, as last computed (L:TRABAJADOR
  // and L:EMPRESA).
  const ContributionShares& shares() const { return m_shares; }

 protected:
  bool react(const ControlDecl& c, bool saving) override;
  bool checkBeforeSave() override;
  void refresh() override;
  void opened() override;

 private:
  void compute();
  ContributionShares m_shares;
};

}  // namespace vt
