#pragma once

#include <QByteArray>
#include <QString>
#include <zip.h>

#include "export/ExportSource.h"

#include <ostream>

// Shows a QString in a failed expectation.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vt::test {

// A list for the export: fixed rows, widths and title; counts how it was
// switched to all rows and back.
class FakeSource : public ExportSource {
 public:
  FakeSource(const ExportListDef& def, std::vector<int> widths, std::vector<ExportRow> rows,
             QString title = QStringLiteral("Empresas"))
      : m_def(def), m_widths(std::move(widths)), m_rows(std::move(rows)), m_title(title) {}

  const ExportListDef& exportDef() const override { return m_def; }
  QString windowTitle() const override { return m_title; }
  std::vector<int> columnWidths() const override { return m_widths; }
  bool readAllRows(std::vector<ExportRow>& rows,
                   const std::function<void(int64_t)>& progress) override {
    ++reads;
    for (const ExportRow& r : m_rows) {
      rows.push_back(r);
      progress(int64_t(rows.size()));
    }
    holdsAll = holdsPage;
    return holdsPage;
  }
  void backToPage() override { ++backs; }

  void setWidth(size_t column, int width) { m_widths[column] = width; }

  bool holdsPage = true;  // what readAllRows answers
  bool holdsAll = false;
  int reads = 0;
  int backs = 0;

 private:
  const ExportListDef& m_def;
  std::vector<int> m_widths;
  std::vector<ExportRow> m_rows;
  QString m_title;
};

// The bytes of one member of a zip file; empty when it is missing.
inline QByteArray unzipEntry(const QString& zipPath, const char* name) {
  int err = 0;
  zip_t* z = zip_open(zipPath.toUtf8().constData(), ZIP_RDONLY, &err);
  if (!z) return {};
  QByteArray out;
  zip_stat_t st;
  if (zip_stat(z, name, 0, &st) == 0) {
    if (zip_file_t* f = zip_fopen(z, name, 0)) {
      out.resize(qsizetype(st.size));
      const zip_int64_t n = zip_fread(f, out.data(), st.size);
      out.resize(n < 0 ? 0 : qsizetype(n));
      zip_fclose(f);
    }
  }
  zip_close(z);
  return out;
}

}  // namespace vt::test
