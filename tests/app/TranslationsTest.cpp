#include "app/Translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

namespace vt {
namespace {

// Qt's standard buttons (those of its file and print dialogs too) speak
// Spanish once the translations are installed.
TEST(Translations, QtsOwnButtonsSpeakSpanish) {
  const auto label = [](QDialogButtonBox::StandardButton b) {
    QDialogButtonBox box(b);
    return box.button(b)->text();
  };
  const QString englishCancel = label(QDialogButtonBox::Cancel);
  ASSERT_TRUE(installSpanishTranslations(*qApp));
  struct Case {
    QDialogButtonBox::StandardButton button;
    const char* spanish;
  };
  for (const Case& c : {Case{QDialogButtonBox::Cancel, "&Cancelar"}, Case{QDialogButtonBox::Save, "&Guardar"},
                        Case{QDialogButtonBox::Open, "&Abrir"}}) {
    EXPECT_EQ(label(c.button).remove(u'&'), QString::fromUtf8(c.spanish).remove(u'&'));
  }
  EXPECT_NE(label(QDialogButtonBox::Cancel), englishCancel);
  EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Imprimir"));
  // The other tests of this program see Qt as it starts.
  for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
    QCoreApplication::removeTranslator(t);
    delete t;
  }
  EXPECT_EQ(label(QDialogButtonBox::Cancel), englishCancel);
}

}  // namespace
}  // namespace vt
