#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace vt {

// Entries as wide as their pictures (so that groups can stand side by
// side); those `numeric` names aligned to the right.
void fitEntries(QWidget& form, const std::function<bool(const QString& name)>& numeric);

}  // namespace vt
