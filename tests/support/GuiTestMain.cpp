// The main of the GUI tests: a QApplication on the offscreen platform (unless
// another is asked for), since the build lists the tests by running the
// binaries without the test environment.
#include <QApplication>
#include <QFont>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 9));
  return RUN_ALL_TESTS();
}
