/*
 * Keeps the widget flags on each widget as dynamic Qt properties with fixed names. The setters
 * need a real widget. The getters accept nullptr and, like a widget never marked, give
 * WidgetRole::None or false.
 */
#include "runtime/qt/qt_widget_roles.h"

#include <QVariant>
#include <QWidget>

namespace tdx::rt {

namespace {
constexpr const char* kRole = "tdxRole";
constexpr const char* kToolbar = "tdxToolbar";
constexpr const char* kRequired = "tdxRequired";
constexpr const char* kBrowseKeys = "tdxBrowseKeys";
}  // namespace

void setRole(QWidget* w, WidgetRole role) { w->setProperty(kRole, int(role)); }

WidgetRole roleOf(const QWidget* w) {
  QVariant v = w ? w->property(kRole) : QVariant();
  // The role is stored as an int, so an unset property reads as None.
  return v.isValid() ? WidgetRole(v.toInt()) : WidgetRole::None;
}

void setInToolbar(QWidget* w, bool on) { w->setProperty(kToolbar, on); }
bool inToolbar(const QWidget* w) { return w && w->property(kToolbar).toBool(); }

void setRequired(QWidget* w, bool on) { w->setProperty(kRequired, on); }
bool isRequired(const QWidget* w) { return w && w->property(kRequired).toBool(); }

void setBrowseKeys(QWidget* w, bool on) { w->setProperty(kBrowseKeys, on); }
bool hasBrowseKeys(const QWidget* w) { return w && w->property(kBrowseKeys).toBool(); }

}  // namespace tdx::rt
