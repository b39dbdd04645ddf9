#pragma once
// Program texts are Windows-1252 byte strings; Qt wants UTF-16. Every view converts
// here, so the code page is handled in exactly one place.
#include <QString>
#include <string>

#include "core/cp1252.h"

namespace quintrel {

inline QString ToQt(const std::string& ansi) { return QString::fromStdString(Utf8(ansi)); }

inline std::string FromQt(const QString& text) { return Ansi(text.toStdString()); }

} // namespace quintrel
