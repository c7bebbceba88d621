/*
 * Serves the check mark icon, registering its resources once, outside any namespace as
 * Q_INIT_RESOURCE requires.
 */
#include "listform/ListIcons.h"

static void initListResources() { Q_INIT_RESOURCE(lists); }

namespace vt {

QIcon checkMarkIcon() {
  static const bool loaded = (initListResources(), true);
  (void)loaded;
  return QIcon(QStringLiteral(":/lists/check.png"));
}

}  // namespace vt
