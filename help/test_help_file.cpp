// The compiled help file opens with chmlib and holds the pages the program's help
// contexts point to, readable as Windows-1252 HTML.
#include <gtest/gtest.h>

#include <chm_lib.h>

#include <cstdlib>
#include <string>

namespace {

std::string HelpFile() {
  const char* bin = std::getenv("QUINTREL_BIN_DIR");
  return std::string(bin ? bin : ".") + "/quintrel.chm";
}

struct ChmFile {
  explicit ChmFile(const std::string& path) : h(chm_open(path.c_str())) {}
  ~ChmFile() {
    if (h) chm_close(h);
  }
  // The object's content; false if the file has no such object.
  bool Read(const std::string& path, std::string& out) const {
    chmUnitInfo ui;
    if (chm_resolve_object(h, path.c_str(), &ui) != CHM_RESOLVE_SUCCESS) return false;
    out.assign(static_cast<std::size_t>(ui.length), '\0');
    LONGINT64 got = chm_retrieve_object(h, &ui, reinterpret_cast<unsigned char*>(out.data()), 0,
                                        static_cast<LONGINT64>(ui.length));
    return got == static_cast<LONGINT64>(ui.length);
  }
  chmFile* h;
};

} // namespace

TEST(HelpFile, OpensAndHoldsEveryTopicPage) {
  ChmFile chm(HelpFile());
  ASSERT_NE(chm.h, nullptr) << HelpFile();
  for (const char* page : {"allgbed", "deffilterl", "startdir", "vbasdat", "kontrollkarte", "protokoll", "protokollbuch", "qcregeln",
                           "qcbericht", "verlauf", "kommandozeile"}) {
    std::string html;
    ASSERT_TRUE(chm.Read(std::string("/html/") + page + ".htm", html)) << page;
    EXPECT_NE(html.find("charset=windows-1252"), std::string::npos) << page;
    EXPECT_NE(html.find("<h1>"), std::string::npos) << page;
  }
  // German text is stored in the declared code page: "ü" is the single byte 0xFC.
  std::string html;
  ASSERT_TRUE(chm.Read("/html/deffilterl.htm", html));
  EXPECT_NE(html.find("\xDC" "bertragungsliste"), std::string::npos);
  EXPECT_EQ(html.find("\xC3\xBC"), std::string::npos); // no UTF-8 left in it
}

TEST(HelpFile, ContentsAndIndexPointToThePages) {
  ChmFile chm(HelpFile());
  ASSERT_NE(chm.h, nullptr);
  std::string toc, index;
  ASSERT_TRUE(chm.Read("/toc.hhc", toc));
  ASSERT_TRUE(chm.Read("/index.hhk", index));
  for (const char* page : {"allgbed", "deffilterl", "startdir", "vbasdat", "protokoll", "protokollbuch", "qcregeln", "verlauf",
                           "kommandozeile"}) {
    std::string local = std::string("html/") + page + ".htm";
    EXPECT_NE(toc.find(local), std::string::npos) << page;
    EXPECT_NE(index.find(local), std::string::npos) << page;
  }
  std::string missing;
  EXPECT_FALSE(chm.Read("/html/gibtesnicht.htm", missing));
}
