#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <string>
#include <string_view>

namespace vt {

// Windows-1252 is the single-byte character set of every record and of the
// declaration file. These are the only conversions between it and Unicode.

// Decodes Windows-1252 bytes. The five byte values the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode to the C1 control of the
// same number, so that every byte sequence round-trips.
QString fromCp1252(std::string_view bytes);

// Encodes text as Windows-1252. Returns nothing when a character has no
// Windows-1252 form: callers refuse such input instead of altering it.
std::optional<std::string> toCp1252(QStringView text);

// The Windows-1252 byte of one character, or -1 when it has none.
int cp1252Byte(char32_t ch);

}  // namespace vt
