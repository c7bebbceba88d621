// A list exported to "Impresora": the preview opens on the printed page.
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <gtest/gtest.h>

#include "tests/support/GuiScript.h"
#include "listform/ListWindow.h"
#include "windows/MasterLists.h"
#include "desk/QtDesk.h"
#include "tests/support/TestFolder.h"

namespace vt {
namespace {

using test::whenShown;

TEST(PrintedListPreview, OpensShowingTheListsPage) {
  test::TestFolder folder;
  // A desk with real dialogs takes the place of the folder's recording one, so the export and
  // preview windows do open.
  QtDesk desk;
  Workspace ws(folder.path(), desk);
  for (int i = 0; i < 5; ++i) {
    ws.clear(Label::Empresa);
    ws.rec<Label::Empresa>().BPS = std::to_string(100 + i);
    ws.rec<Label::Empresa>().NOMBRE = "Empresa";
    ASSERT_TRUE(ws.add(Label::Empresa));
  }
  ListWindow w(ws, browseEmpresa(), Request::None);
  w.show();
  // Stays -1 if the preview never opened and becomes 0 for a blank page; both fail the check at
  // the end.
  int ink = -1;
  bool previewed = false;
  // Each handler is armed before the click that opens its dialog: this one before Export, the
  // preview's before "&Aceptar". All of it runs within the Export click, so the results can be
  // checked right after it.
  whenShown(QStringLiteral("ExportDialog"), [&](QWidget* dialog) {
    dialog->findChild<QRadioButton*>(QStringLiteral("PRT"))->click();
    whenShown(QStringLiteral("PAGEPREVIEW"), [&](QWidget* d) {
      previewed = true;
      auto* scroll = d->findChild<QScrollArea*>(QStringLiteral("SCROLL"));
      auto* view = d->findChild<QWidget*>(QStringLiteral("PAGEVIEW"));
      // The viewport mapped to page coordinates and clipped to the page. grab() takes the whole
      // page, but only dark dots a user would see without scrolling may count.
      const QRect shown =
          QRect(view->mapFrom(scroll->viewport(), QPoint(0, 0)), scroll->viewport()->size()) & view->rect();
      const QImage img = view->grab().toImage();
      ink = 0;
      for (int y = shown.top(); y <= shown.bottom(); ++y)
        for (int x = shown.left(); x <= shown.right(); ++x)
          if (qGray(img.pixel(x, y)) < 128) ++ink;
      qobject_cast<QDialog*>(d)->reject();  // closed: nothing printed
    });
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("&Aceptar")) b->click();
  });
  w.button(ButtonRole::Export)->click();
  EXPECT_TRUE(previewed);
  // The title, the headers and five rows: well more than a few dots.
  EXPECT_GT(ink, 500);
}

}  // namespace
}  // namespace vt
