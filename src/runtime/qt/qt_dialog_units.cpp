#include "runtime/qt/qt_dialog_units.h"

#include <QFontMetricsF>
#include <cmath>

#include "runtime/report/report_fonts.h"

namespace tdx::rt {

QFont standInFont(std::string_view family, int points, bool bold) {
  // An empty family falls back to the named default, and a size of zero or less falls back to 8
  // points.
  QFont f(report::installedFamily(family.empty() ? std::string_view("MS Sans Serif") : family));
  f.setPointSize(points > 0 ? points : 8);
  f.setBold(bold);
  return f;
}

DialogUnits::DialogUnits(const QFont& font) {
  QFontMetricsF m(font);
  // The average width as the dialogue base units take it: the alphabet in
  // both cases over 52.
  static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // Both sizes are rounded to whole pixels and held at least 1, so the divisions in toX and toY
  // never divide by zero. Example: an alphabet 312 px wide gives 312 / 52 = 6 px.
  charWidth_ = std::max(1.0, std::round(m.horizontalAdvance(alphabet) / 52.0));
  charHeight_ = std::max(1.0, std::ceil(m.height()));
}

// Example with a width of 6: x(10) = 10 * 6 / 4 = 15 px, and toX(15) = 15 * 4 / 6 = 10.
int DialogUnits::x(int dlu) const { return int(std::lround(dlu * charWidth_ / 4.0)); }
int DialogUnits::y(int dlu) const { return int(std::lround(dlu * charHeight_ / 8.0)); }
int DialogUnits::toX(int px) const { return int(std::lround(px * 4.0 / charWidth_)); }
int DialogUnits::toY(int py) const { return int(std::lround(py * 8.0 / charHeight_)); }

QRect DialogUnits::rect(const Rect& r) const { return QRect(x(r.x), y(r.y), x(r.w), y(r.h)); }

}  // namespace tdx::rt
