/*
 * Lays out the declaration report and paints it. addLine() collects the lines and running totals,
 * and Pagination works out from the band heights which page and position each line and the totals
 * get. resolvePage() fills the layout's bands with values and yields a flat list of draw items,
 * which paint() draws without knowing the report's data. All lines must be added before pages are
 * resolved, since page count and totals depend on them. Pages and lines count from 0, and
 * coordinates are thousandths of an inch.
 */
#include "report/DeclarationReport.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <map>
#include <string_view>

#include "core/Picture.h"

// Resources of a static library are registered by hand, outside any
// namespace.
static void initReportResources() { Q_INIT_RESOURCE(report); }

namespace vt {

using namespace report;

// ----- Pagination -----

Pagination::Pagination(int lines, bool totals) : m_lines(lines), m_totals(totals) {}

// The declaration block takes room on the first page only. The division drops a row that would fit
// only in part.
int Pagination::firstPageLines() {
  return (kBodyHeight - declarationBlock().height) / lineRow().height;
}

int Pagination::pageLines() { return kBodyHeight / lineRow().height; }

int Pagination::pageOfLine(int i) const {
  const int first = firstPageLines();
  return i < first ? 0 : 1 + (i - first) / pageLines();
}

int Pagination::topOfLine(int i) const {
  const int first = firstPageLines();
  if (i < first) return kBodyTop + declarationBlock().height + i * lineRow().height;
  return kBodyTop + ((i - first) % pageLines()) * lineRow().height;
}

int Pagination::firstLine(int p) const {
  const int f = p == 0 ? 0 : firstPageLines() + (p - 1) * pageLines();
  return std::min(f, m_lines);
}

int Pagination::linesOn(int p) const {
  const int cap = p == 0 ? firstPageLines() : pageLines();
  return std::clamp(m_lines - firstLine(p), 0, cap);
}

// The totals block is never split: when it does not fit below the last line it goes to the next
// page, which then has no lines. -1 means no totals.
int Pagination::totalsPage() const {
  if (!m_totals || m_lines == 0) return -1;
  const int last = m_lines - 1;
  const int bottom = topOfLine(last) + lineRow().height;
  const bool fits = bottom + totalsBlock().height <= kBodyTop + kBodyHeight;
  return fits ? pageOfLine(last) : pageOfLine(last) + 1;
}

int Pagination::totalsTop() const {
  if (totalsPage() < 0) return 0;
  const int last = m_lines - 1;
  if (totalsPage() != pageOfLine(last)) return kBodyTop;
  return topOfLine(last) + lineRow().height;
}

int Pagination::pageCount() const {
  if (m_lines == 0) return 0;
  // The totals may need one page more than the lines do.
  return std::max(pageOfLine(m_lines - 1), totalsPage()) + 1;
}

// ----- Report -----

DeclarationReport::DeclarationReport(const ReportHeader& header) : m_header(header) {}

void DeclarationReport::addLine(ReportLine line) {
  // Runs before the line is stored, so the stored copy has whatever is computed into it.
  computeLine(line, m_totals);
  m_lines.push_back(line);
}

int DeclarationReport::pagesMade() const {
  if (m_lines.empty()) return 0;
  // The index of the last line's page, thus the number of pages already filled before it; a page
  // added for the totals is not counted.
  return pagination().pageOfLine(int(m_lines.size()) - 1);
}

int DeclarationReport::pageCount() const { return pagination().pageCount(); }

QSizeF DeclarationReport::pageSizeInches() const {
  return QSizeF(kPageWidthInches, kPageHeightInches);
}

namespace {

const Picture& picture(const char* text) {
  // Pictures come from the layout's own tables; each is parsed once.
  static std::map<std::string_view, Picture> cache;
  // The key is a view of the caller's characters, not a copy, so the text must live as long as the
  // cache. References to entries stay valid when others are added.
  auto it = cache.find(text);
  if (it == cache.end()) it = cache.emplace(text, Picture::of(text)).first;
  return it->second;
}

QString number(const char* pic, double v) { return picture(pic).format(v).trimmed(); }
QString date(const char* pic, int32_t d) { return picture(pic).formatDate(d); }
template <std::size_t N>
QString text(const char* pic, const Text<N>& t) {
  return picture(pic).formatText(t.toQString());
}

QString fieldValue(const Item& item, const ReportHeader& h, const ReportLine* l,
                   const ReportTotals& t, int page) {
  const char* p = item.picture;
  const AuxDC& dc = h.dc;
  // Values that need no line come first; the other fields go on to the second switch, and without
  // a line they give an empty text.
  switch (item.field) {
    case Field::None: return QString();
    case Field::RunDate:
      // A missing run date is passed on as day 0.
      return date(p, h.runAt.date().isValid() ? int32_t(h.runAt.date().toJulianDay()) : 0);
    case Field::RunTime: return h.runAt.time().toString(QStringLiteral("hh:mm"));
    case Field::PageNo: return number(p, page + 1);
    case Field::ADC_MES: return date(p, dc.MES);
    case Field::ADC_BPS: return text(p, dc.BPS);
    case Field::ADC_RUT: return text(p, dc.RUT);
    case Field::EMP_NOMBRE: return text(p, h.NOMBRE);
    // No text here: resolveBand() reads CONTRATISTA itself to set check boxes.
    case Field::ADC_CONTRATISTA: return QString();
    case Field::ADC_BPSSUB: return text(p, dc.BPSSUB);
    case Field::ADC_RUTSUB: return text(p, dc.RUTSUB);
    case Field::ADC_CANT: return number(p, dc.CANT);
    case Field::ADC_TOTALIMPONIBLE: return number(p, dc.TOTALIMPONIBLE);
    case Field::ADC_TOTALAPORTACION: return number(p, dc.TOTALAPORTACION);
    case Field::L_PORC4: return number(p, t.L_PORC4);
    case Field::L_PORC5PAT: return number(p, t.L_PORC5PAT);
    case Field::L_PATRON: return number(p, t.L_PATRON);
    case Field::L_PORC5OBR: return number(p, t.L_PORC5OBR);
    case Field::L_APORTACION1: return number(p, t.L_APORTACION1);
    case Field::L_APORTACION2: return number(p, t.L_APORTACION2);
    case Field::L_APORTACION3: return number(p, t.L_APORTACION3);
    default: break;
  }
  if (!l) return QString();
  const AuxDT& a = l->aux;
  switch (item.field) {
    case Field::AUX_PAIS: return number(p, a.PAIS);
    case Field::AUX_TIPO: return text(p, a.TIPO);
    case Field::AUX_DOCUMENTO: return text(p, a.DOCUMENTO);
    case Field::TRA_APELLIDO1: return text(p, l->APELLIDO1);
    case Field::TRA_NOMBRE1: return text(p, l->NOMBRE1);
    case Field::AUX_DECLARA: return number(p, a.DECLARA);
    case Field::AUX_JORNALES: return number(p, a.JORNALES);
    case Field::AUX_TOTALIMPONIBLE: return number(p, a.TOTALIMPONIBLE);
    case Field::AUX_TIPOAPORTACION: return number(p, a.TIPOAPORTACION);
    case Field::AUX_APORTACION: return number(p, a.APORTACION);
    case Field::L_TRABAJADOR: return number(p, l->L_TRABAJADOR);
    case Field::L_EMPRESA: return number(p, l->L_EMPRESA);
    case Field::AUX_FECHABAJA: return date(p, a.FECHABAJA);
    case Field::AUX_CODLBAJA: return number(p, a.CODLBAJA);
    default: return QString();
  }
}

constexpr int kTextFlags = Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;

}  // namespace

// Appends to `out`, so bands resolved one after another add up to a page. `line` is null for bands
// that do not belong to a line.
void DeclarationReport::resolveBand(const Band& band, int top, const ReportLine* line, int page,
                                    std::vector<DrawItem>& out) const {
  for (const Item& it : band.items) {
    // Items are placed relative to their band: with left 500 and top 2000, an item at (100, 30)
    // goes to (600, 2030).
    const QRectF rect(band.left + it.x, top + it.y, it.width, it.height);
    const int align = it.align == Align::Right ? Qt::AlignRight : Qt::AlignLeft;
    switch (it.kind) {
      case ItemKind::Label:
        out.push_back({DrawItem::Kind::Text, rect, QString::fromUtf8(it.text), it.font,
                       kTextFlags | align, false});
        break;
      case ItemKind::Field: {
        QString v = fieldValue(it, m_header, line, m_totals, page);
        // An empty value makes no draw item.
        if (!v.isEmpty())
          out.push_back({DrawItem::Kind::Text, rect, std::move(v), it.font, kTextFlags | align,
                         false});
        break;
      }
      case ItemKind::Rule:
        out.push_back({DrawItem::Kind::Rule, rect, QString(), it.font, 0, false});
        break;
      case ItemKind::Image:
        out.push_back({DrawItem::Kind::Image, rect, QString(), it.font, 0, false});
        break;
      case ItemKind::CheckBox:
        out.push_back({DrawItem::Kind::CheckBox, rect, QString::fromUtf8(it.text), it.font,
                       kTextFlags | Qt::AlignLeft, m_header.dc.CONTRATISTA == 1});
        break;
    }
  }
}

void DeclarationReport::resolvePage(int index, std::vector<DrawItem>& out) const {
  const Pagination pg = pagination();
  // An index out of range, as any is in a report without lines, leaves `out` as it was.
  if (index < 0 || index >= pg.pageCount()) return;
  resolveBand(pageHeader(), pageHeader().top, nullptr, index, out);
  if (index == 0) resolveBand(declarationBlock(), kBodyTop, nullptr, index, out);
  const int first = pg.firstLine(index);
  const int n = pg.linesOn(index);
  for (int i = first; i < first + n; ++i)
    resolveBand(lineRow(), pg.topOfLine(i), &m_lines[size_t(i)], index, out);
  if (pg.totalsPage() == index) resolveBand(totalsBlock(), pg.totalsTop(), nullptr, index, out);
  resolveBand(pageFooter(), pageFooter().top, nullptr, index, out);
}

QFont DeclarationReport::font(FontRole role, double dpi) {
  QFont f;
  f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  f.setStyleHint(QFont::SansSerif);
  const double pt = (role == FontRole::Page || role == FontRole::Title) ? 10 : 8;
  // A point is 1000/72 painter units whatever the device's resolution.
  f.setPointSizeF(pt * 1000.0 / dpi);
  f.setBold(role == FontRole::Title || role == FontRole::Heading);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

const QImage& DeclarationReport::logo() {
  static const QImage image = [] {
    // Must come before the image is read, since the resource is found only once registered. The
    // static makes both happen once.
    initReportResources();
    return QImage(QString::fromLatin1(kLogoResource));
  }();
  return image;
}

void DeclarationReport::paint(QPainter& painter, const std::vector<DrawItem>& items) {
  // The painter must already be scaled to 1000 units per inch; the device's resolution serves only
  // for the font sizes.
  const double dpi = painter.device() ? painter.device()->logicalDpiY() : 1000;
  // Indexed by the number of the FontRole, so the order here must be that of the enum.
  const QFont fonts[] = {font(FontRole::Page, dpi), font(FontRole::Title, dpi),
                         font(FontRole::Body, dpi), font(FontRole::Heading, dpi)};
  // Ten units make lines a hundredth of an inch thick.
  painter.setPen(QPen(Qt::black, 10));
  int current = -1;
  for (const DrawItem& d : items) {
    switch (d.kind) {
      case DrawItem::Kind::Text:
      case DrawItem::Kind::CheckBox: {
        const int f = int(d.font);
        // The font is set only when it differs from that of the item before.
        if (f != current) {
          painter.setFont(fonts[f]);
          current = f;
        }
        QRectF r = d.rect;
        if (d.kind == DrawItem::Kind::CheckBox) {
          // The box is 104 units wide and the text starts 156 from the left edge, which leaves a
          // gap of 52.
          const QRectF box(r.left(), r.top() + 25, 104, 104);
          painter.drawRect(box);
          if (d.checked) {
            painter.drawLine(box.topLeft() + QPointF(18, 52), box.topLeft() + QPointF(45, 86));
            painter.drawLine(box.topLeft() + QPointF(45, 86), box.topLeft() + QPointF(90, 14));
          }
          r.setLeft(r.left() + 156);
        }
        painter.drawText(r, d.flags, d.text);
        break;
      }
      case DrawItem::Kind::Rule:
        // A rule is a horizontal line along the top of its rectangle; the height is not used.
        painter.drawLine(QPointF(d.rect.left(), d.rect.top()),
                         QPointF(d.rect.left() + d.rect.width(), d.rect.top()));
        break;
      case DrawItem::Kind::Image:
        // When the logo could not be loaded, the page is painted without it.
        if (!logo().isNull()) painter.drawImage(d.rect, logo());
        break;
    }
  }
}

void DeclarationReport::drawPage(int index, QPainter& painter) const {
  std::vector<DrawItem> items;
  items.reserve(600);
  resolvePage(index, items);
  paint(painter, items);
}

}  // namespace vt
