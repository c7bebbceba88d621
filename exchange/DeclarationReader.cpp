/*
 * Walks a file one record at a time and passes the typed lines inside blocks to a sink. The loop
 * owns the file and the result, while the follower keeps the block state and the counts. These are
 * copied back after each record, so a stopped scan still tells how far it got.
 */
#include "exchange/DeclarationReader.h"

namespace vt::exchange {
namespace {
constexpr int64_t kProgressEvery = 512;

void report(Progress* p, const QString& stage, int64_t lines, const TextLineFile& f) {
  p->setText(stage, QStringLiteral("Líneas leídas: %1").arg(lines));
  const int64_t size = f.size();
  p->setPercent(size > 0 ? int(f.bytesRead() * 100 / size) : 100);
}
}  // namespace

bool BlockFollower::take(const ArchivoTXT& rec) {
  // Counted before any test, so markers and skipped lines also advance the number the sink
  // receives.
  ++m_lines;
  if (!m_inBlock) {
    if (rec.TEXTO == kStartMarker) {
      m_inBlock = true;
      ++m_blocks;
    }
    return true;
  }
  if (rec.TEXTO == kEndMarker) {
    m_inBlock = false;
    return true;
  }
  const LineLayout* layout = layoutOf(rec.TEXTO.bytes[0]);
  if (!layout) return true;
  return m_sink.line(*layout, rec, m_lines);
}

ScanResult DeclarationReader::scan(LineSink& sink, Progress* progress, const QString& stage, bool digest) {
  ScanResult r;
  TextLineFile file(m_path);
  file.setHashing(digest);
  r.status = file.open();
  if (!r.status) {
    r.end = ScanResult::End::Unreadable;
    return r;
  }
  ArchivoTXT rec;
  BlockFollower blocks(sink);
  for (;;) {
    const Status s = file.next(rec);
    if (s.code == err::NoRecord) break;
    if (!s) {
      r.status = s;
      r.end = ScanResult::End::Unreadable;
      return r;
    }
    // take() has not counted this record yet; on cancel it is included in the lines read but never
    // reaches the sink.
    const int64_t number = blocks.lines() + 1;
    if (progress && number % kProgressEvery == 0) {
      report(progress, stage, number, file);
      if (progress->poll()) {
        r.lines = number;
        r.blocks = blocks.blocks();
        r.end = ScanResult::End::Cancelled;
        return r;
      }
    }
    const bool going = blocks.take(rec);
    r.lines = blocks.lines();
    r.blocks = blocks.blocks();
    if (!going) {
      r.end = ScanResult::End::Stopped;
      return r;
    }
  }
  if (progress) report(progress, stage, r.lines, file);
  // The early returns above skip this, leaving the digest empty.
  r.digest = file.digest();
  return r;
}

}  // namespace vt::exchange
