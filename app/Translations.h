#pragma once

class QCoreApplication;

namespace vt {

// Installs Qt's own Spanish texts (file and print dialogs, standard buttons)
// on `app`, from the translations of the Qt the program runs on (Debian's
// qt6-translations-l10n). False when they are not installed; Qt then speaks
// English.
bool installSpanishTranslations(QCoreApplication& app);

}  // namespace vt
