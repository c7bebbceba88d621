/*
 * Stands in for a printer and keeps the title, settings and page order of the job it receives,
 * drawing each page onto a throwaway picture.
 */
#pragma once

#include <QPainter>
#include <QPicture>
#include <vector>

#include "desk/PagePrinting.h"

namespace vt::test {

// A printer that records the job it is sent.
class RecordingPrinter : public PrinterPort {
 public:
  RecordingPrinter(int copies, bool collate, bool driverCopies)
      : m_copies(copies), m_collate(collate), m_driver(driverCopies) {}
  int copies() const override { return m_copies; }
  void setCopies(int n) override { m_copies = n; }
  bool collateCopies() const override { return m_collate; }
  void setCollateCopies(bool c) override { m_collate = c; }
  bool printsCopies() const override { return m_driver; }
  bool begin(const QString& title, QSizeF) override {
    jobTitle = title;
    // Copied at this moment because printPages puts the printer's own settings back afterwards,
    // when the test can no longer see what the job used.
    jobCopies = m_copies;
    jobCollate = m_collate;
    ++jobs;
    return !refuse;
  }
  void printPage(const PageSet& pages, int index) override {
    // Declared before the painter so that it outlives it.
    QPicture sheet;
    QPainter p(&sheet);
    pages.drawPage(index, p);
    sent.push_back(index);
  }
  bool end() override { return true; }

  std::vector<int> sent;
  QString jobTitle;
  int jobCopies = 0;
  bool jobCollate = false;
  int jobs = 0;
  // Set before the job to make begin() fail; the job is still recorded and counted.
  bool refuse = false;

 private:
  int m_copies;
  bool m_collate;
  bool m_driver;
};

}  // namespace vt::test
