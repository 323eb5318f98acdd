// Every icon the windows name is a picture: no button shows an empty page.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "runtime/qt/qt_icons.h"
#include "support/temp_folder.h"

namespace tdx::rt {
namespace {

// The icons of the windows' buttons, toolbar, menu items, title bars and
// picture controls, as the windows write them.
const char* const kNamed[] = {"izhod.ico", "IZHOD.ICO", "Money bag.ico", "DISKETE.ICO", "help.ico", "Preklicc.ico",
                              "PREKLICC.ICO", "Potrdi.ico", "OKCC.ICO", "kljuc.ico", "Script.ico", "dodaj.ico",
                              "DODAJ.ICO", "spremeni.ico", "SPREMENI.ICO", "brisi.ico", "BRISI.ICO", "wachild.ico",
                              "WACLOSE.ICO", "WASELECT.ICO", "WIZCNCL.ico", "Balance.ico", "usb.jpg"};

// Share of the pixels that are drawn and neither white nor near it: an
// empty page is almost all white.
double inked(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      QColor c = image.pixelColor(x, y);
      n += c.alpha() > 128 && c.lightness() < 220;
    }
  return double(n) / (image.width() * image.height());
}

TEST(Icons, EveryIconTheWindowsNameIsAPicture) {
  test::TempFolder empty("icons");
  QImage sheet(40 * int(std::size(kNamed)), 40, QImage::Format_ARGB32);
  sheet.fill(Qt::white);
  QPainter p(&sheet);
  int i = 0;
  for (const char* name : kNamed) {
    EXPECT_TRUE(hasBuiltInPicture(name)) << name;
    QIcon icon = iconFor(name, empty.path());
    ASSERT_FALSE(icon.isNull()) << name;
    QImage image = icon.pixmap(32, 32).toImage();
    EXPECT_GT(inked(image), 0.15) << name << " is almost empty";
    p.drawImage(40 * i++ + 4, 4, image);
  }
  p.end();
  if (const char* dir = std::getenv("TENDRIX_SCREENSHOTS")) sheet.save(QString(dir) + "/icons.png");
  EXPECT_TRUE(iconFor("neznana.ico", empty.path()).isNull());
}

}  // namespace
}  // namespace tdx::rt
