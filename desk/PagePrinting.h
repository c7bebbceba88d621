#pragma once

#include <QSizeF>
#include <QString>
#include <vector>

#include "core/Desk.h"

class QPrinter;

namespace vt {

// The printer as the report sees it: its number of copies and collation as
// the user set them up, whether its driver makes copies itself, and a job
// that takes pages one after the other. Tests record what it is sent.
class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  virtual int copies() const = 0;
  virtual void setCopies(int n) = 0;
  virtual bool collateCopies() const = 0;
  virtual void setCollateCopies(bool collate) = 0;
  // True when the printer driver prints several copies of a job itself.
  virtual bool printsCopies() const = 0;
  // Starts a job; false when the printer cannot be used.
  virtual bool begin(const QString& title, QSizeF pageInches) = 0;
  // Sends page `index` of `pages` as the next sheet of the job.
  virtual void printPage(const PageSet& pages, int index) = 0;
  // Ends the job; false when it failed.
  virtual bool end() = 0;
};

// What to send for `copies` copies of `pageCount` pages: the pages in the
// order they go to the printer, and the printer's own number of copies and
// collation for the job.
//  - one copy, or a driver that makes copies and no collation asked: the
//    pages once, the driver making the copies;
//  - collated copies: the whole document repeated, one copy from the driver;
//  - copies the driver cannot make, not collated: each page repeated.
struct CopyPlan {
  std::vector<int> pages;
  int printerCopies = 1;
  bool printerCollate = false;
};
CopyPlan planCopies(int pageCount, int copies, bool collate, bool driverPrintsCopies);

// Prints every page of `pages` in as many copies as the printer is set up
// for, by planCopies; the printer's copies and collation are set for the job
// and given back afterwards. False when the job could not start or failed.
bool printPages(const PageSet& pages, PrinterPort& printer, const QString& title);

// A PrinterPort over a Qt printer: the paper corner is the origin and pages
// are drawn in thousandths of an inch at the printer's resolution.
class QtPrinterPort : public PrinterPort {
 public:
  explicit QtPrinterPort(QPrinter& printer);
  ~QtPrinterPort() override;
  int copies() const override;
  void setCopies(int n) override;
  bool collateCopies() const override;
  void setCollateCopies(bool collate) override;
  bool printsCopies() const override;
  bool begin(const QString& title, QSizeF pageInches) override;
  void printPage(const PageSet& pages, int index) override;
  bool end() override;

 private:
  struct Job;
  QPrinter& m_printer;
  Job* m_job = nullptr;
};

// The printer the report prints on when its caller names none: the
// system's default printer at first, at high resolution. The frame's printer
// set-up edits this one, so the copies and collation chosen there are the
// ones the report honours. Lives until the process ends; GUI thread only.
QPrinter& reportPrinter();

// Writes every page to a PDF file at a resolution of 1000 dots per inch, so
// that the layout's thousandths are the file's own units. False when the
// file cannot be written.
bool writePdf(const PageSet& pages, const QString& path, const QString& title);

}  // namespace vt
