#pragma once
// Whether a window, as shown, can be read whole, and whether a report's
// pages print every text apart from its neighbours. Each returns its faults
// as lines of text ("?PAR:PDDV cut: needs 52 has 44"); none when all is
// well.

#include <QString>
#include <string>
#include <vector>

#include "runtime/report/report_band.h"

class QFont;
class QWidget;

namespace tdx::test {

// The widest text a display picture can show ("@n_6`2~%~" -> "99,99%"),
// measured in `font`; its width in pixels.
int widestValueWidth(const std::string& picture, const QFont& font, QString* widest = nullptr);

// A window at its size:
// - every control inside the widget that holds it, and none over another
//   beside it (groups, sheets and frames hold others and may);
// - every prompt, string and button shows its whole text (and icon);
// - an entry with a number picture holds the widest value of the picture;
// - every list has all its columns in view; a column of numbers or dates
//   holds the widest value of its picture; every visible cell of a number,
//   a date or a short code shows whole.
std::vector<std::string> windowFaults(QWidget* window);

// A report's pages: no text wider than its box (it would be clipped), no
// number too wide for its picture (shown as "#"), and no two texts of one
// line closer than a millimetre.
std::vector<std::string> pageFaults(const report::Document& doc);

// Values that print a band at its widest: every number at the value of its
// picture that prints widest in the field's font, every date with two-digit
// day and month, every code of thirteen characters or fewer in full, every
// multi-line field long enough to fill its box; other texts a short name.
std::vector<report::Value> widestValues(const report::Band& band);

}  // namespace tdx::test
