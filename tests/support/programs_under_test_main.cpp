// The main of the test programs that start the programs under test: the
// GoogleTest run, over the programs its command line names.
#include <gtest/gtest.h>

#include "support/programs_under_test.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!quorvel_test::TakeProgramsFromCommandLine(argc, argv)) return 2;
  return RUN_ALL_TESTS();
}
