/*
 * Fills a window with one column of centred labels, four lines of text above a picture, and takes
 * its size from that column. The constructor does all the work, and the labels, being children of
 * the window, are freed with it.
 */
#include "app/AcercaDe.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "core/Version.h"
#include "desk/DialogUnits.h"

namespace vt {

AcercaDe::AcercaDe(QWidget* parent) : Window(parent) {
  setObjectName(QStringLiteral("AcercaDe"));
  setWindowTitle(QStringLiteral("Acerca de VANTU Software"));
  const DialogUnits du = DialogUnits::of(font());
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(du.px(12), du.py(8), du.px(12), du.py(8));
  l->setSpacing(du.py(3));
  const QString lines[] = {QStringLiteral("Versión ") + programVersion(), QStringLiteral("Desarrollado por VANTU Software"),
                           QStringLiteral("para el VANTU"), QStringLiteral("Abril 2026")};
  for (const QString& t : lines) {
    auto* label = new QLabel(t, this);
    label->setAlignment(Qt::AlignHCenter);
    l->addWidget(label);
  }
  auto* logo = new QLabel(this);
  logo->setObjectName(QStringLiteral("Logo"));
  logo->setPixmap(QPixmap(QStringLiteral(":/images/acerca-logo.png")));
  logo->setAlignment(Qt::AlignHCenter);
  l->addWidget(logo);
  // Comes last because sizeHint() covers only the widgets already in the layout.
  setDesignedSize(sizeHint());
}

}  // namespace vt
