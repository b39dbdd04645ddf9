// main of the GoogleTest programs: runs a child action when started as a child
// process of a test (support/child_process.h), else the tests.
#include <gtest/gtest.h>

#include "support/child_process.h"

int main(int argc, char** argv) {
  int result = 0;
  if (quintrel::test::RunChildActionIfAsked(argc, argv, result)) return result;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
