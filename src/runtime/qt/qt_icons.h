#pragma once
// Icons and pictures of the windows: the named file from the working
// folder when it is there (found without regard to case, as the names are
// written in several ways: "PREKLICC.ICO", "Preklicc.ico"), else one of our
// own: Qt's standard icon where one says the same (confirm, cancel, close,
// stop, save, question), else a drawing made for this program
// (src/runtime/qt/icons/*.svg).

#include "runtime/qt/qt_host.h"

#include <QIcon>
#include <QPixmap>
#include <filesystem>
#include <string_view>

namespace tdx::rt {

QIcon iconFor(std::string_view name, const std::filesystem::path& folder);
// A picture control's image (a .jpg, .png, .ico) at the given size.
QPixmap pictureFor(std::string_view name, const std::filesystem::path& folder, QSize size);
// Our own picture for a name the windows use ("dodaj.ico", "Money bag.ico");
// a null icon for a name we have none for.
QIcon builtInIcon(std::string_view name);
bool hasBuiltInPicture(std::string_view name);

}  // namespace tdx::rt
