#include <gtest/gtest.h>

#include <QApplication>

// The report draws text and the previewer shows widgets: both need an
// application object, offscreen unless a platform is given.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
