/*
 * Tightens the line edits of a form already built.
 */
#include "listform/FormLook.h"

#include <QLineEdit>

namespace vt {

void fitEntries(QWidget& form, const std::function<bool(const QString& name)>& numeric) {
  for (QLineEdit* e : form.findChildren<QLineEdit*>()) {
    // A minimum width left at 0 would collapse the entry.
    e->setMaximumWidth(e->minimumWidth());
    if (numeric(e->objectName())) e->setAlignment(Qt::AlignRight);
  }
}

}  // namespace vt
