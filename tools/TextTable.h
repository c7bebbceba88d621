#pragma once

// A table printed as lines of text: each column as wide as its widest
// cell, columns two blanks apart, numbers aligned right. The commands that
// end with one table of outcomes (import of many files, month) print it so.

#include <QString>
#include <QStringList>
#include <cstdio>
#include <vector>

namespace vt::tool {

struct TextTable {
  QStringList header;
  std::vector<bool> right;  // per column: aligned right
  std::vector<QStringList> rows;

  void print(FILE* out) const {
    std::vector<qsizetype> width(size_t(header.size()), 0);
    auto measure = [&](const QStringList& r) {
      for (qsizetype i = 0; i < r.size() && i < header.size(); ++i) width[size_t(i)] = std::max(width[size_t(i)], r[i].size());
    };
    measure(header);
    for (const QStringList& r : rows) measure(r);
    auto line = [&](const QStringList& r) {
      QString s;
      for (qsizetype i = 0; i < header.size(); ++i) {
        const QString cell = i < r.size() ? r[i] : QString();
        const bool last = i + 1 == header.size();
        const bool alignRight = size_t(i) < right.size() && right[size_t(i)];
        if (i > 0) s += QStringLiteral("  ");
        if (alignRight) s += cell.rightJustified(width[size_t(i)]);
        else s += last ? cell : cell.leftJustified(width[size_t(i)]);
      }
      while (s.endsWith(u' ')) s.chop(1);
      std::fprintf(out, "%s\n", s.toLocal8Bit().constData());
    };
    line(header);
    for (const QStringList& r : rows) line(r);
    std::fflush(out);
  }
};

}  // namespace vt::tool
