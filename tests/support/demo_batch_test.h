#pragma once
// A test of the real quintrel-batch on a fresh copy of the demo workspace (the test
// target gets QUINTREL_BATCH_EXE and QUINTREL_DEMO_DIR from its build).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/batch_tool.h"
#include "support/demo_workspace.h"
#include "support/scratch_dir.h"

namespace quintrel::test {

class DemoBatchTest : public ::testing::Test {
protected:
  void SetUp() override {
    bin = QUINTREL_BATCH_EXE;
    ASSERT_TRUE(std::filesystem::exists(bin)) << bin << " is not built";
    home = scratch.File("demo");
    PrepareDemoWorkspace(QUINTREL_DEMO_DIR, home, bin);
  }

  ToolResult Run(const Args& args, const std::string& input = "") { return RunTool(bin, args, input, scratch); }
  // A transfer with one of the demo's filters and exports, logged on as its user.
  ToolResult TransferDemo(const std::string& filter, const std::string& exportFile, const Args& more = {}) {
    return Run(Args{"transfer", "--filter", home + "/filter/" + filter, "--export", home + "/export/" + exportFile,
                    "--home", home} +
                   more,
               "LABOR\n");
  }

  ScratchDir scratch;
  std::string bin, home;
};

} // namespace quintrel::test
