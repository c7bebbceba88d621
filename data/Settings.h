#pragma once

#include <QSettings>
#include <QString>
#include <memory>

namespace vt {

// The program's settings store: "VT.INI" in the data folder, in INI
// format. It is opened when the process starts and written back when it
// ends; the program keeps no value of its own in it, but whatever another
// tool put there is kept as it was.
class Settings {
 public:
  // Opens "VT.INI" in `folder`; a missing file is an empty store.
  explicit Settings(const QString& folder);
  // Writes the store back.
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  QSettings& store() { return *m_settings; }
  QString path() const { return m_settings->fileName(); }

  // Writes the store back now. False when the file could not be written;
  // the values stay in memory.
  bool writeBack();

 private:
  std::unique_ptr<QSettings> m_settings;
};

}  // namespace vt
