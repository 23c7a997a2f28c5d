#include "brenk_common/documents/code_page_text.h"

#include <iconv.h>

#include <QByteArray>
#include <optional>
#include <vector>

namespace brenk::documents {
namespace {

QByteArray iconvName(int codePage) {
  switch (codePage) {
    case 367:
      return "ASCII";
    case 1200:
      return "UTF-16LE";
    case 1201:
      return "UTF-16BE";
    case 10000:
    case 32768:
      return "MACINTOSH";
    case 32769:
      return "CP1252";
    case 65001:
      return "UTF-8";
    default:
      return "CP" + QByteArray::number(codePage);
  }
}

std::optional<QString> viaIconv(QByteArrayView bytes, const QByteArray& name) {
  iconv_t converter = iconv_open("UTF-16LE", name.constData());
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // At most four output bytes per input byte (a base letter and a combining mark).
  std::vector<char> out(static_cast<size_t>(bytes.size()) * 4 + 4);
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = static_cast<size_t>(bytes.size());
  char* target = out.data();
  size_t outLeft = out.size();
  size_t result = iconv(converter, &in, &inLeft, &target, &outLeft);
  // Code pages with combining marks hold the last letter back until they know what follows.
  if (result != static_cast<size_t>(-1)) result = iconv(converter, nullptr, nullptr, &target, &outLeft);
  iconv_close(converter);
  if (result == static_cast<size_t>(-1) || inLeft != 0) return std::nullopt;
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(out.data()), static_cast<qsizetype>((out.size() - outLeft) / 2));
}

}  // namespace

QString decodeCodePage(QByteArrayView bytes, int codePage) {
  if (bytes.isEmpty()) return {};
  if (codePage != 1252) {
    if (auto text = viaIconv(bytes, iconvName(codePage))) return *text;
  }
  if (auto text = viaIconv(bytes, "CP1252")) return *text;
  return QString::fromLatin1(bytes);  // CP1252 leaves five codes undefined
}

}  // namespace brenk::documents
