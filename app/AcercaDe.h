#pragma once

#include "desk/Window.h"

namespace vt {

// "Acerca de VANTU Software": the version, the developer, the release month
// and the developer's logo; no buttons, closed with its close box.
class AcercaDe : public Window {
  Q_OBJECT
 public:
  explicit AcercaDe(QWidget* parent = nullptr);
};

}  // namespace vt
