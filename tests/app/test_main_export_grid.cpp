// The main window's export grid beside its filter: the marks follow the filter,
// and an export read for one filter does not stay under another.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/main_commands.h"
#include "core/cp1252.h"
#include "core/run_record.h"
#include "filter/filter_def.h"
#include "support/fake_app_ports.h"
#include "support/fake_choosers.h"
#include "support/fake_messages.h"
#include "support/platform_paths.h"
#include "support/scratch_dir.h"

using namespace quintrel;
using namespace quintrel::test;

namespace {

class ExportGridTest : public ::testing::Test {
protected:
  void SetUp() override {
    exportFile = Named(dir.File("messung.csv"));
    WriteRaw(exportFile,
             "Bezeichnung;Datum;Zeit;Parameter;Wert\r\n"
             "PROBE 1;05.03.2024;08:15;NO3;7,5\r\n"
             "KALIB;05.03.2024;08:20;NO3;99\r\n");
    ctl = std::make_unique<MainController>(&view, &logView);
    StartOptions options;
    options.programFile = dir.File("quintrel");
    options.screenWidth = 1280;
    options.screenHeight = 1024;
    options.setCurrentDir = false;
    ASSERT_TRUE(ctl->Create("", options));
    logon.ExpectBuiltIn();
    ASSERT_TRUE(ctl->FirstPaint());
  }
  void TearDown() override { EndRunRecord(); }

  // A filter with one entry (value E where D is "NO3"), read with separator sep.
  std::string WriteFilter(const std::string& name, char sep, const std::string& term) {
    std::string param = kNewParamLine;
    param[1] = sep;
    const std::string path = Named(dir.File(name));
    WriteRaw(path, "Filter " + name + "\r\n" + param + "\r\n" + term + "\r\n" +
                       EncodeEntryLine({" E", " D:NO3", Named(dir.File("nitrat.mwk"))}) + "\r\n");
    return path;
  }

  void OpenFilterAndExport(const std::string& filter) {
    files.Pick(filter);
    ctl->OpenFilterCmd();
    files.Pick(exportFile);
    ctl->OpenExportFileCmd();
    ctl->UpdateGridMarks();
  }

  ScratchDir dir;
  std::string exportFile;
  FakeMessages messages;
  FakeFileChooser files;
  FakeLogOn logon;
  FakeMainView view;
  FakeLogView logView;
  std::unique_ptr<MainController> ctl;
};

} // namespace

TEST_F(ExportGridTest, MarksFollowTheFilterInTheEditor) {
  OpenFilterAndExport(WriteFilter("a.xfl", ';', "PROBE*"));
  const SelectionMarks& marks = ctl->GridMarks();
  ASSERT_FALSE(marks.Empty());
  EXPECT_EQ(marks.Line(2).mark, LineMark::Taken);
  EXPECT_EQ(marks.Line(3).mark, LineMark::PassedOver);

  // A changed term is shown at the next update, without reading the file again.
  const int reloads = view.reloads;
  ctl->Form().ESBG = "KALIB";
  ctl->UpdateGridMarks();
  EXPECT_EQ(ctl->GridMarks().Line(2).mark, LineMark::PassedOver);
  EXPECT_EQ(ctl->GridMarks().Line(3).mark, LineMark::Taken);
  EXPECT_EQ(view.reloads, reloads);

  // Another separator than the grid was read with, or no term: no marks.
  ctl->Form().EdSPC = ",";
  ctl->UpdateGridMarks();
  EXPECT_TRUE(ctl->GridMarks().Empty());
  ctl->Form().EdSPC = ";";
  ctl->Form().ESBG = "";
  ctl->UpdateGridMarks();
  EXPECT_TRUE(ctl->GridMarks().Empty());
  EXPECT_TRUE(messages.dialogs.empty()) << ::testing::PrintToString(messages.Texts());
}

TEST_F(ExportGridTest, AnotherFilterEmptiesTheGridUnlessKeptOnRequest) {
  const std::string first = WriteFilter("a.xfl", ';', "PROBE*");
  struct Case {
    const char* name;
    char sep;          // the second filter's separator: ";" reads the same kind of export
    int answer;        // to "keep it?", asked only for the same kind
    bool kept;
  };
  const Case cases[] = {
      {"other_kind.xfl", ',', mrNone, false},
      {"same_kind_no.xfl", ';', mrNo, false},
      {"same_kind_yes.xfl", ';', mrYes, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenFilterAndExport(first);
    ASSERT_EQ(ctl->ExportFile(), exportFile);
    messages.Clear();
    if (c.sep == ';') messages.Answer(c.answer);
    files.Pick(WriteFilter(c.name, c.sep, "KALIB"));
    ctl->OpenFilterCmd();
    ctl->UpdateGridMarks();
    EXPECT_EQ(messages.dialogs.size(), c.sep == ';' ? 1u : 0u);
    EXPECT_EQ(ctl->ExportFile().empty(), !c.kept);
    EXPECT_EQ(ctl->ExportGrid().Cell(1, 2).empty(), !c.kept);
    EXPECT_EQ(ctl->ExportLabelText().empty(), !c.kept);
    EXPECT_EQ(ctl->GridMarks().Empty(), !c.kept);
    if (c.kept) {
      EXPECT_EQ(ctl->GridMarks().Line(3).mark, LineMark::Taken);
    }
  }

  // The same filter opened again and a new filter keep the export: a new filter
  // is built from it.
  OpenFilterAndExport(first);
  messages.Clear();
  files.Pick(first);
  ctl->OpenFilterCmd();
  EXPECT_EQ(ctl->ExportFile(), exportFile);
  ctl->NewFilterCmd();
  EXPECT_EQ(ctl->ExportFile(), exportFile);
  EXPECT_TRUE(messages.dialogs.empty()) << ::testing::PrintToString(messages.Texts());
}
