/*
 * Feeds a list window's records to the export component. runListExport() wraps the window in a
 * source and passes it on with a memory kept per window. The source takes the order, range and
 * columns from the window's model and declaration but reads through a separate cursor, turning
 * each record into a row of texts or handing it to the declaration's own row function.
 */
#include "listform/ListExport.h"

#include "listform/ListWindow.h"

#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <map>

#include "desk/DialogUnits.h"
#include "export/ExportList.h"

namespace vt {

namespace {

class ListExportSource : public ExportSource {
 public:
  explicit ListExportSource(ListWindow& list) : m_list(list) {}

  const ExportListDef& exportDef() const override { return m_list.decl().exports(); }
  QString windowTitle() const override { return m_list.windowTitle(); }

  std::vector<int> columnWidths() const override {
    const DialogUnits du = DialogUnits::of(m_list.view()->font());
    std::vector<int> out;
    const QHeaderView* h = m_list.view()->horizontalHeader();
    // Adding 0.5 before the cast rounds to the nearest dialog unit.
    for (int i = 0; i < h->count(); ++i) out.push_back(int(h->sectionSize(i) / du.x + 0.5));
    return out;
  }

  // Every record in the current tab's order, as the list's columns hold
  // them; the list itself stays on its page.
  bool readAllRows(std::vector<ExportRow>& rows, const std::function<void(int64_t)>& progress) override {
    const ListDecl& d = m_list.decl();
    const LabelDef& def = labelDef(d.label);
    const int tab = m_list.model().tab();
    const int key = d.tabs.empty() ? -1 : d.tabs[size_t(tab)].key;
    auto cursor = m_list.workspace().cursor(d.label, KeyNo{key});
    std::vector<int> fields;
    for (const ColumnDecl& c : d.columns) fields.push_back(c.field ? def.fieldIndex(c.field) : -1);
    Workspace& ws = m_list.workspace();
    const ListModel& model = m_list.model();
    std::function<bool(const Row&)> inRange;
    // Without a range the test stays an empty function, and the probe passed beside it is null.
    if (model.rangeProbe()) inRange = [&model](const Row& r) { return model.inRange(r.record.data()); };
    std::unique_ptr<RowJoiner> joiner;
    if (!d.joins.empty()) joiner = std::make_unique<RowJoiner>(ws, d.joins);
    // Second pass: the field of a join column belongs to the joined label, so its index replaces
    // the one looked up in the listed label.
    for (size_t i = 0; i < d.columns.size(); ++i) {
      const ColumnDecl& c = d.columns[i];
      if (c.join >= 0 && c.field) fields[i] = labelDef(d.joins.at(size_t(c.join)).label).fieldIndex(c.field);
    }
    readCursorRows(
        *cursor, model.rangeProbe(), inRange,
        [&](const Row& r) {
          JoinedRecords joined;
          if (joiner) joined = joiner->read(r.record.data());
          // The declaration's own row function replaces the column by column row entirely.
          if (d.exportRow) return d.exportRow(r, joined);
          ExportRow row;
          for (size_t i = 0; i < fields.size(); ++i) {
            const ColumnDecl& c = d.columns[i];
            if (fields[i] >= 0 && c.join >= 0) {
              row.push_back(exportField(labelDef(d.joins[size_t(c.join)].label), fields[i],
                                        joined[size_t(c.join)].data()));
            } else if (fields[i] >= 0) {
              row.push_back(exportField(def, fields[i], r.record.data()));
            } else if (c.value) {
              // A computed column receives the listed record, not a joined one.
              row.push_back(c.value(ws, r.record.data()));
            } else {
              row.push_back(QString());
            }
          }
          return row;
        },
        rows, progress);
    return false;
  }

  // Nothing to restore, as reading never moved the list's own cursor.
  void backToPage() override {}

 private:
  ListWindow& m_list;
};

// What the export component remembers between the exports of one window.
std::map<const ListWindow*, ExportMemory>& memories() {
  static std::map<const ListWindow*, ExportMemory> m;
  return m;
}

}  // namespace

std::unique_ptr<ExportSource> exportSourceFor(ListWindow& list) {
  if (!list.decl().exports) return nullptr;
  return std::make_unique<ListExportSource>(list);
}

bool runListExport(ListWindow& list) {
  auto source = exportSourceFor(list);
  if (!source) return false;
  // An existing memory is kept as it is. Map entries stay in place when others are added, so the
  // reference handed to the export holds while this window lives.
  auto [it, fresh] = memories().try_emplace(&list);
  if (fresh) {
    const ListWindow* key = &list;
    // Connected once per window. Without the erase, a later window at the same address would
    // inherit this memory. The pointer serves only as a key here, as the window is already being
    // destroyed.
    QObject::connect(&list, &QObject::destroyed, [key] { memories().erase(key); });
  }
  exportList(*source, it->second, list.workspace().desk());
  return true;
}


}  // namespace vt
