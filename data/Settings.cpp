/*
 * Ties a QSettings object to one INI file, synced on request and at destruction.
 */
#include "data/Settings.h"

#include <QDir>

namespace vt {

Settings::Settings(const QString& folder)
    : m_settings(std::make_unique<QSettings>(QDir(folder).filePath(QStringLiteral("VT.INI")),
                                             QSettings::IniFormat)) {}

Settings::~Settings() { writeBack(); }

bool Settings::writeBack() {
  m_settings->sync();
  // sync() returns nothing, so its outcome is read from status().
  return m_settings->status() == QSettings::NoError;
}

}  // namespace vt
