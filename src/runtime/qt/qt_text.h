#pragma once
// The runtime's UTF-8 texts and alignments in Qt's terms, the same in every
// part of the Qt host.

#include <QString>
#include <string>
#include <string_view>

#include "runtime/window.h"

namespace tdx::rt {

inline QString qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

inline std::string us(const QString& s) { return s.toUtf8().toStdString(); }

inline Qt::Alignment qtAlign(Align a) {
  switch (a) {
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    case Align::Left: break;
  }
  return Qt::AlignLeft;
}

}  // namespace tdx::rt
