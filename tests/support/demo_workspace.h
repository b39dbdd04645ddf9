/*
 * Builds a fresh demo workspace under home for tests of the batch tool. On Windows it makes the
 * subdirectories and writes the settings files that name them, in Ansi form with CRLF line ends.
 * It has the tool's encode command turn each text source into its binary form, then copies the
 * filter and export sources with @DEMO@ replaced by home. Elsewhere it runs the demo's prepare.sh
 * through bash with quoted arguments.
 */
#pragma once
// A fresh copy of the demo workspace for tests that run quintrel-batch: what
// demo/prepare.sh does, made here where a test program has no shell at hand (under
// wine), and through the script elsewhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "core/cp1252.h"
#include "support/child_process.h"
#include "support/scratch_dir.h"

namespace quintrel::test {

inline void PrepareDemoWorkspace(const std::string& demoDir, const std::string& home, const std::string& bin) {
#ifdef _WIN32
  namespace fs = std::filesystem;
  const std::string src = demoDir + "/src/";
  // Splits the text into lines and ends each with CRLF, so a text without a final newline still
  // gets one: "a\nb" becomes "a\r\nb\r\n".
  auto ansi = [](const std::string& utf8) {
    std::string out;
    std::istringstream in(utf8);
    for (std::string line; std::getline(in, line);) out += Ansi(line) + "\r\n";
    return out;
  };
  for (const char* sub : {"orv", "karten", "filter", "export"}) fs::create_directories(U8Path(home + "/" + sub));
  WriteRaw(home + "/quintrel.fil", ansi(home + "/orv/orvbasis.dat"));
  WriteRaw(home + "/quintrel.pth", ansi(home + "/export"));
  WriteRaw(home + "/quintrel.flt", ansi(home + "/filter"));
  WriteRaw(home + "/quintrel.pch", ansi(home + "/karten"));
  // The QC rules: Nordtest for every chart but the sulfate chart, judged by Westgard.
  WriteRaw(home + "/quintrel.qcr", ansi("[QC-Regeln]\nStandard=Nordtest\nKarte=Westgard;0;" + home + "/karten/sulfat.mwk"));
  auto encode = [&](const std::string& from, const std::string& to) {
    ChildProcess p;
    // An ASSERT inside the lambda returns only from the lambda, so a failed encode marks the test
    // failed while the loop goes on.
    ASSERT_TRUE(p.Start(bin, {"encode", src + from, to}));
    ASSERT_EQ(p.Wait(), 0) << from;
  };
  encode("orvbasis.dat.txt", home + "/orv/orvbasis.dat");
  for (const char* chart : {"nitrat.mwk", "sulfat.mwk", "nitrat_blind.bwk", "nitrat_wfr.wfk", "sulfat_sw.spk"})
    encode(std::string(chart) + ".txt", home + "/karten/" + chart);
  auto place = [&](std::string text) {
    // The search resumes past the inserted home, so a home that itself contains @DEMO@ is not
    // replaced again.
    for (std::size_t p = text.find("@DEMO@"); p != std::string::npos; p = text.find("@DEMO@", p + home.size()))
      text.replace(p, 6, home);
    return text;
  };
  WriteRaw(home + "/filter/wasser.xfl", ansi(place(ReadRaw(src + "wasser.xfl.txt"))));
  WriteRaw(home + "/export/labor_2024-03.csv", ansi(ReadRaw(src + "labor_2024-03.csv.txt")));
  WriteRaw(home + "/filter/geraet.xfl", ansi(place(ReadRaw(src + "geraet.xfl.txt"))));
  // This export is copied byte for byte, without the Ansi line conversion the others get.
  WriteRaw(home + "/export/geraet_2024-03-11.csv", ReadRaw(src + "geraet_2024-03-11.csv.txt"));
#else
  auto quote = [](const std::string& s) {
    std::string q = "'";
    // Each single quote closes the quote, adds an escaped quote and reopens it, so it's becomes
    // 'it'\''s', which the shell reads as one word.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  };
  const std::string prepare =
      "bash " + quote(demoDir + "/prepare.sh") + " " + quote(home) + " " + quote(bin) + " >/dev/null";
  ASSERT_EQ(std::system(prepare.c_str()), 0);
#endif
}

} // namespace quintrel::test
