#pragma once
// Context help: the topic map from help context numbers to pages of the compiled
// help file, and the port to the help viewer.
#include <cstdint>
#include <string>

namespace quintrel {

// The port to the help viewer.
class HelpViewer {
public:
  virtual ~HelpViewer() = default;
  // Shows the table of contents of the help file.
  virtual void ShowContents(const std::string& helpFile) = 0;
  // Shows one page, given by its path inside the help file ("/html/startdir.htm").
  virtual void ShowTopic(const std::string& helpFile, const std::string& pagePath) = 0;
};

// Inline so that fakes in any test library can install themselves.
namespace detail {
inline HelpViewer* helpViewer = nullptr;
}
// Installs the viewer; nullptr: help requests show nothing. Returns the previous one.
inline HelpViewer* SetHelpViewer(HelpViewer* port) {
  HelpViewer* old = detail::helpViewer;
  detail::helpViewer = port;
  return old;
}
inline HelpViewer* GetHelpViewer() { return detail::helpViewer; }

// The page of the QC rule sets, their choice and "quintrel-batch show".
inline constexpr int32_t kQcRulesHelpContext = 7000;

// Page name for a help context ("vbasdat" for 3000), empty when the map has none.
std::string HelpPageFor(int32_t context);

// A topic's path inside the help file: "/html/" + page + ".htm".
std::string HelpPagePath(const std::string& page);

// The topic address: helpFile + "::" + its path inside the file.
std::string HelpTopicAddress(const std::string& helpFile, const std::string& page);

// true if the help file exists; otherwise "Hilfe-Datei nicht vorhanden!" and false.
bool HelpFileOK(const std::string& helpFile);

// Opens the table of contents if the help file exists.
void ShowHelpContents(const std::string& helpFile);

// Opens the page of the context (below 1: the contents), or reports that there is none.
void ShowHelpTopic(const std::string& helpFile, int32_t context);

} // namespace quintrel
