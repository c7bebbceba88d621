#include "app/AcercaDe.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "desk/DialogUnits.h"

namespace vt {

AcercaDe::AcercaDe(QWidget* parent) : Window(parent) {
  setObjectName(QStringLiteral("AcercaDe"));
  setWindowTitle(QStringLiteral("Acerca de VANTU Software"));
  const DialogUnits du = DialogUnits::of(font());
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(du.px(12), du.py(8), du.px(12), du.py(8));
  l->setSpacing(du.py(3));
  const char* lines[] = {"Versión 3.7", "Desarrollado por VANTU Software", "para el VANTU", "Abril 2026"};
  for (const char* t : lines) {
    auto* label = new QLabel(QString::fromUtf8(t), this);
    label->setAlignment(Qt::AlignHCenter);
    l->addWidget(label);
  }
  auto* logo = new QLabel(this);
  logo->setObjectName(QStringLiteral("Logo"));
  logo->setPixmap(QPixmap(QStringLiteral(":/images/acerca-logo.png")));
  logo->setAlignment(Qt::AlignHCenter);
  l->addWidget(logo);
  setDesignedSize(sizeHint());
}

}  // namespace vt
