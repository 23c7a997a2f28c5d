#pragma once

#include <QString>
#include <optional>

namespace kestrova {

// Window-width breakpoints of the pages: mobile below 768, tablet from 768 to below 1024,
// desktop from 1024.
inline bool isMobileWidth(int width) { return width < 768; }
inline bool isTabletWidth(int width) { return width >= 768 && width < 1024; }
inline bool isDesktopWidth(int width) { return width >= 1024; }
// The page spacing: 16 on mobile, 20 on tablet, 24 on desktop widths.
inline int responsiveSpacing(int width) { return isMobileWidth(width) ? 16 : isTabletWidth(width) ? 20 : 24; }

// The second set some dialogs use: mobile below 600, desktop from 900.
struct ResponsiveBreakpoints {
  static bool isMobile(int width) { return width < 600; }
  static bool isDesktop(int width) { return width >= 900; }
};

// "1.5 KB": one decimal, units B, KB, MB, GB (1024 each); none for none.
std::optional<QString> formatFileSize(std::optional<qint64> bytes);

enum class SupportedFileType { pdf, xlsx, xls, csv, docx, doc, image, audio, markdown, msg, unsupported };
// "SupportedFileType.pdf", ...
QString toString(SupportedFileType type);

// The file types the program can show, told by extension, MIME type or storage key.
struct FileTypeUtils {
  static SupportedFileType fromExtension(const QString& extension);
  // The MIME type as a whole, in lower case (parameters make it unknown).
  static SupportedFileType fromMimeType(const QString& mimeType);
  // The text after the last "." (the whole key without one), lower-cased.
  static SupportedFileType fromS3Key(const std::optional<QString>& key);
  // The MIME type when it is known, else the key, else the file name.
  static SupportedFileType detect(const std::optional<QString>& fileName, const std::optional<QString>& mimeType,
                                  const std::optional<QString>& s3Key);
};

}  // namespace kestrova
