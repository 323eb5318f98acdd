/*
 * Finds the icon or picture for a name that a window gives. The first choice is a file of that
 * name in the working folder, matched without regard to case. Failing that, the name's stem is
 * looked up in a fixed table. A table entry gives either a Qt standard icon or an SVG from the
 * program's resources, rendered at several square sizes. iconFor and pictureFor both fall back to
 * builtInIcon, and pictureFor also scales the result to the size asked for.
 */
#include "runtime/qt/qt_icons.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStyle>
#include <QSvgRenderer>
#include <optional>
#include <system_error>

namespace tdx::rt {

namespace fs = std::filesystem;

namespace {

// Scans the folder's direct entries, not its subfolders, and compares whole file names ignoring
// case. The first regular file that matches is returned. An empty name or folder, or an error
// while reading the folder, gives an empty path.
fs::path findFile(std::string_view name, const fs::path& folder) {
  if (name.empty() || folder.empty()) return {};
  QString wanted = QString::fromUtf8(name.data(), qsizetype(name.size()));
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    QString have = QString::fromStdString(it->path().filename().string());
    if (have.compare(wanted, Qt::CaseInsensitive) == 0 && it->is_regular_file(ec)) return it->path();
  }
  return {};
}

// The name without folder and extension, in lower case: "money bag".
QString stem(std::string_view name) {
  QString s = QString::fromUtf8(name.data(), qsizetype(name.size())).toLower();
  int dot = int(s.lastIndexOf('.'));
  // A dot at position 0 is not taken as an extension, and only the last extension is cut off.
  // Example: "Money bag.ICO" gives "money bag".
  if (dot > 0) s.truncate(dot);
  return s.trimmed();
}

struct Picture {
  const char* stem;
  // When drawing is set, standard is never read.
  const char* drawing;  // icons/<drawing>.svg, or nullptr for Qt's standard icon
  QStyle::StandardPixmap standard;
};

// Every icon and picture the windows name.
constexpr Picture kPictures[] = {
    {"izhod", "door", QStyle::SP_CustomBase},
    {"money bag", "bag", QStyle::SP_CustomBase},
    {"kljuc", "key", QStyle::SP_CustomBase},
    {"script", "scroll", QStyle::SP_CustomBase},
    {"usb", "usb", QStyle::SP_CustomBase},
    {"dodaj", "add", QStyle::SP_CustomBase},
    {"spremeni", "change", QStyle::SP_CustomBase},
    {"brisi", "delete", QStyle::SP_CustomBase},
    {"waselect", "select", QStyle::SP_CustomBase},
    {"wachild", "windows", QStyle::SP_CustomBase},
    {"balance", "balance", QStyle::SP_CustomBase},
    {"potrdi", nullptr, QStyle::SP_DialogApplyButton},
    {"okcc", nullptr, QStyle::SP_DialogApplyButton},
    {"preklicc", nullptr, QStyle::SP_DialogCancelButton},
    {"waclose", nullptr, QStyle::SP_DialogCloseButton},
    {"wizcncl", nullptr, QStyle::SP_BrowserStop},
    {"diskete", nullptr, QStyle::SP_DialogSaveButton},
    {"help", nullptr, QStyle::SP_MessageBoxQuestion},
};

std::optional<Picture> pictureOf(std::string_view name) {
  const QString s = stem(name);
  // The stem must equal the table entry exactly; the first entry that matches is used.
  for (const Picture& p : kPictures)
    if (s == QLatin1String(p.stem)) return p;
  return std::nullopt;
}

QPixmap rendered(QSvgRenderer& svg, int side) {
  // A transparent square the SVG is scaled to fill, so a drawing that is not square is stretched.
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  svg.render(&p);
  p.end();
  return QPixmap::fromImage(image);
}

}  // namespace

bool hasBuiltInPicture(std::string_view name) { return pictureOf(name).has_value(); }

QIcon builtInIcon(std::string_view name) {
  auto picture = pictureOf(name);
  if (!picture) return {};
  if (!picture->drawing) return QApplication::style()->standardIcon(picture->standard);
  // Loaded from the Qt resource system. A drawing that fails to load gives a null icon, not a
  // standard one.
  QSvgRenderer svg(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(picture->drawing)));
  if (!svg.isValid()) return {};
  QIcon icon;
  // Several sizes are rendered so QIcon can pick the nearest one for each place it is shown.
  for (int side : {16, 24, 32, 48, 64}) icon.addPixmap(rendered(svg, side));
  return icon;
}

QIcon iconFor(std::string_view name, const fs::path& folder) {
  if (name.empty()) return {};
  fs::path file = findFile(name, folder);
  if (!file.empty()) {
    QIcon icon(QString::fromStdString(file.string()));
    // A file that Qt cannot read as an icon is passed over, and the built-in picture is used as if
    // no file had been found.
    if (!icon.availableSizes().isEmpty() || !icon.pixmap(16, 16).isNull()) return icon;
  }
  return builtInIcon(name);
}

QPixmap pictureFor(std::string_view name, const fs::path& folder, QSize size) {
  fs::path file = findFile(name, folder);
  QPixmap pm;
  if (!file.empty()) pm.load(QString::fromStdString(file.string()));
  // With neither a readable file nor a built-in picture, the null pixmap is returned unscaled.
  if (pm.isNull()) pm = builtInIcon(name).pixmap(size);
  if (pm.isNull()) return pm;
  // Scaled to fit inside size, keeping the shape, so one side may come out shorter than asked for.
  return pm.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace tdx::rt
