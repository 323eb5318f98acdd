// QtControls::make: the widget of each kind of control, placed in dialogue
// units or put into the toolbar, and wired to the events it gives.
#include "runtime/qt/qt_controls.h"

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "runtime/browse.h"
#include "runtime/control_values.h"
#include "runtime/pictures.h"
#include "runtime/qt/qt_icons.h"
#include "runtime/qt/qt_list_control.h"
#include "runtime/qt/qt_text.h"
#include "runtime/qt/qt_ui.h"
#include "runtime/qt/qt_widget_roles.h"
#include "runtime/report/report_fonts.h"

namespace tdx::rt {

namespace {

// A spin box that shows its value through the control's picture and steps
// it by one.
class PictureSpin : public QAbstractSpinBox {
 public:
  // Keeps a pointer to the spec held in the control's Ctl, so each step reads the current picture
  // and bound field.
  PictureSpin(const ControlSpec* spec, QWidget* parent) : QAbstractSpinBox(parent), spec_(spec) {}
  // Starts from the bound field, but from the typed text when the picture is a number and that
  // text parses. For example, typed "7" stepped up by 2 becomes 9, shown through the picture and
  // trimmed, or as an exact decimal when there is no number picture.
  void stepBy(int steps) override {
    std::string typed = us(text());
    Decimal v = boundNumber(*spec_);
    if (!spec_->picture.empty() && pic::picture(spec_->picture).kind == pic::Kind::Number) {
      if (auto e = pic::parse(spec_->picture, typed)) v = *e.value;
    }
    v += Decimal(steps);
    QString shown = spec_->picture.empty() || pic::picture(spec_->picture).kind != pic::Kind::Number
                        ? qs(v.toExactString())
                        : qs(pic::format(spec_->picture, v)).trimmed();
    lineEdit()->setText(shown);
    // setText alone does not emit textEdited, so it is emitted here to mark the control dirty and
    // have the stepped value read back when the entry is left.
    emit lineEdit()->textEdited(shown);
  }

 protected:
  // Both directions are always enabled; no range is kept here.
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

 private:
  const ControlSpec* spec_;
};

// Only a text picture limits the length; no picture or any other kind returns 0, meaning no limit.
int pictureWidth(const ControlSpec& c) {
  if (c.picture.empty()) return 0;
  const auto& p = pic::picture(c.picture);
  return p.kind == pic::Kind::Text ? p.width : 0;
}

}  // namespace

// Returns the placed widget, or null when there is no parent to put it on, and always null for a
// tab. A tab's sheet must come earlier in the spec, because find gives the sheet's widget only
// after make has returned for it.
QWidget* QtControls::make(Ctl& c, QWidget* surface, QToolBar* toolbar) {
  const ControlSpec& s = c.spec;
  // A toolbar control goes into the toolbar only when one is given; otherwise it is placed on the
  // surface like the rest.
  const bool toToolbar = s.inToolbar && toolbar;
  QWidget* parent = toToolbar ? static_cast<QWidget*>(toolbar) : surface;
  if (!parent) return nullptr;
  QWidget* w = nullptr;
  switch (s.kind) {
    case ControlKind::Prompt:
    case ControlKind::String: {
      auto* l = new QLabel(qs(s.text), parent);
      l->setAlignment(qtAlign(s.align) | Qt::AlignVCenter);
      // A String taller than 12 units wraps and aligns to the top instead of the vertical centre.
      if (s.kind == ControlKind::String && s.at.h > 12) {
        l->setWordWrap(true);
        l->setAlignment(qtAlign(s.align) | Qt::AlignTop);
      }
      // Plain text, so a String's value is never read as rich text.
      if (s.kind == ControlKind::String) l->setTextFormat(Qt::PlainText);
      w = l;
      break;
    }
    case ControlKind::Entry:
    case ControlKind::Text:
      if (s.kind == ControlKind::Entry || s.single) {
        auto* e = new QLineEdit(parent);
        if (int n = pictureWidth(s)) e->setMaxLength(n);
        e->setAlignment(qtAlign(s.align));
        e->setReadOnly(s.readOnly);
        // textEdited fires only for the user's typing, not for setText, so refreshes never mark
        // the entry dirty.
        connect(e, &QLineEdit::textEdited, this, [&c] { c.dirty = true; });
        setRole(e, s.kind == ControlKind::Entry ? WidgetRole::Entry : WidgetRole::TextSingle);
        w = e;
      } else {
        auto* t = new QPlainTextEdit(parent);
        t->setTabChangesFocus(true);
        t->setReadOnly(s.readOnly);
        // textChanged also fires for setPlainText, so loading_, which display and setText raise
        // around their writes, keeps refreshes from marking the text dirty.
        connect(t, &QPlainTextEdit::textChanged, this, [this, &c] {
          if (!loading_) c.dirty = true;
        });
        setRole(t, WidgetRole::TextMulti);
        w = t;
      }
      break;
    case ControlKind::Spin: {
      auto* sp = new PictureSpin(&c.spec, parent);
      sp->setReadOnly(s.readOnly);
      // The inner line edit carries the typing, so its textEdited marks the spin box dirty,
      // including the one that stepBy emits.
      connect(sp->findChild<QLineEdit*>(), &QLineEdit::textEdited, this, [&c] { c.dirty = true; });
      setRole(sp, WidgetRole::Spin);
      w = sp;
      break;
    }
    case ControlKind::Button: {
      QIcon icon = iconFor(s.icon, ui_->folder());
      if (toToolbar) {
        auto* b = new QToolButton(parent);
        b->setIcon(icon);
        b->setAutoRaise(true);
        // A toolbar button never takes the focus, so the entry being edited keeps it and the click
        // presses at once (see the NoFocus check below).
        b->setFocusPolicy(Qt::NoFocus);
        if (!s.text.empty()) b->setText(qs(s.text));
        b->setToolButtonStyle(s.icon.empty() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
        // Without a size in the spec the button is 18 by 16 units, and its icon is 10 pixels
        // smaller each way.
        b->setFixedSize(units_.size(s.at.w ? s.at.w : 18, s.at.h ? s.at.h : 16));
        b->setIconSize(b->size() - QSize(10, 10));
        connect(b, &QToolButton::clicked, this, [this, &c] { press(c); });
        w = b;
      } else {
        auto* b = new QPushButton(icon, qs(s.text), parent);
        b->setFlat(s.flat);
        // Off, so a focused button does not turn into the default button that Enter presses.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, &c, b] {
          // A click that a refused entry took the focus back from presses
          // nothing.
          if (b->focusPolicy() == Qt::NoFocus || b->window()->focusWidget() == b) press(c);
        });
        w = b;
      }
      setRole(w, WidgetRole::Button);
      break;
    }
    case ControlKind::Option: {
      auto* box = new QGroupBox(qs(s.text), parent);
      auto* layout = new QVBoxLayout(box);
      layout->setContentsMargins(units_.x(4), units_.y(2), units_.x(4), units_.y(2));
      layout->setSpacing(units_.y(2));
      // Button ids are option indexes, so idClicked's id selects options[id], and refresh and
      // mnemonics use the same index.
      c.radios = new QButtonGroup(box);
      for (std::size_t i = 0; i < s.options.size(); ++i) {
        auto* r = new QRadioButton(qs(s.options[i].first), box);
        layout->addWidget(r);
        c.radios->addButton(r, int(i));
        setRole(r, WidgetRole::Radio);
        c.parts.push_back(r);
      }
      // Ignores ids outside the options, stores the chosen option's number in the bound field,
      // clears focusMoved_ and delivers Accepted at once, without waiting for the focus to leave.
      connect(c.radios, &QButtonGroup::idClicked, this, [this, &c](int id) {
        if (id < 0 || id >= int(c.spec.options.size())) return;
        storeNumber(c.spec, c.spec.options[std::size_t(id)].second);
        focusMoved_ = false;
        deliver(Event{Event::Kind::Accepted, c.spec.label});
      });
      w = box;
      break;
    }
    case ControlKind::Check: {
      auto* b = new QCheckBox(qs(s.text), parent);
      connect(b, &QCheckBox::clicked, this, [this, &c](bool on) {
        // Checked stores 1 and unchecked stores 0 before Accepted is delivered.
        storeNumber(c.spec, Decimal(on ? 1 : 0));
        focusMoved_ = false;
        deliver(Event{Event::Kind::Accepted, c.spec.label});
      });
      setRole(b, WidgetRole::Check);
      w = b;
      break;
    }
    case ControlKind::DropList:
    case ControlKind::List: {
      // Without list data the control is an empty label.
      if (!s.list) {
        w = new QLabel(parent);
        break;
      }
      // Copied, so the list's callback keeps no reference into this Ctl, which the list may
      // outlive.
      std::string label = s.label;
      if (s.kind == ControlKind::List) {
        auto* l = new ListControl(*s.list, units_, parent);
        c.list = l;
        connect(l, &ListControl::doubleClicked, this, [this, &c] { alert(c, AlertKey::DoubleClick); });
        connect(l, &ListControl::rightClicked, this, [this, &c] {
          alert(c, AlertKey::RightClick);
        });
        setRole(l, WidgetRole::List);
        w = l;
        // The list keeps this callback, and the guarded pointer makes it do nothing once the
        // widget is gone.
        s.list->onChanged = [l = QPointer<ListControl>(l)] {
          if (l) l->refresh();
        };
      } else {
        auto* d = new DropListControl(*s.list, units_, parent);
        c.drop = d;
        connect(d, &DropListControl::chosen, this, [this, &c] {
          focusMoved_ = false;
          deliver(Event{Event::Kind::Accepted, c.spec.label});
        });
        setRole(d, WidgetRole::DropList);
        w = d;
        s.list->onChanged = [d = QPointer<DropListControl>(d)] {
          if (d) d->refresh();
        };
      }
      // A selection change is delivered later from the event loop, not inside the list's own
      // update; the guarded self drops it when the window has gone, and the queued call is dropped
      // if self is destroyed before it runs.
      s.list->onNewSelection = [self = QPointer<QtControls>(this), label] {
        if (!self) return;
        QMetaObject::invokeMethod(
            self, [s = self.data(), label] { s->deliver(Event{Event::Kind::NewSelection, label}); },
            Qt::QueuedConnection);
      };
      break;
    }
    case ControlKind::Sheet: {
      auto* t = new QTabWidget(parent);
      // Neither the sheet nor its tab bar takes the focus, so Tab moves only among the controls on
      // its pages.
      t->setFocusPolicy(Qt::NoFocus);
      t->tabBar()->setFocusPolicy(Qt::NoFocus);
      std::string label = s.label;
      // Each page change reapplies visibility so the old page's controls hide; programmatic_ keeps
      // changes made by code, such as selectTab or adding a tab, from delivering NewSelection.
      connect(t, &QTabWidget::currentChanged, this, [this, label] {
        applyVisibility();
        if (!programmatic_) deliver(Event{Event::Kind::NewSelection, label});
      });
      w = t;
      break;
    }
    case ControlKind::Tab: {
      Ctl* sheet = find(s.parent);
      auto* tabs = sheet ? qobject_cast<QTabWidget*>(sheet->widget) : nullptr;
      if (!tabs) return nullptr;
      // Adding the first page changes the current index from -1 to 0 and emits currentChanged; the
      // flag stops that from reaching the procedure.
      programmatic_ = true;
      // The page's position is kept for visibleNow, currentTab, selectTab and the tab text and
      // enabled calls.
      c.sheetIndex = tabs->addTab(new QWidget(tabs), qs(s.text));
      programmatic_ = false;
      return nullptr;  // the page is the sheet's; nothing of its own to place
    }
    case ControlKind::Group:
      w = new QGroupBox(qs(s.text), parent);
      break;
    case ControlKind::Panel: {
      auto* f = new QFrame(parent);
      f->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
      w = f;
      break;
    }
    case ControlKind::Box: {
      auto* f = new QFrame(parent);
      f->setFrameStyle(QFrame::Box | QFrame::Plain);
      w = f;
      break;
    }
    case ControlKind::Line: {
      auto* f = new QFrame(parent);
      // A line at least as wide as it is tall is horizontal, otherwise vertical.
      f->setFrameStyle((s.at.w >= s.at.h ? QFrame::HLine : QFrame::VLine) | QFrame::Sunken);
      w = f;
      break;
    }
    case ControlKind::Image: {
      auto* l = new QLabel(parent);
      l->setAlignment(Qt::AlignCenter);
      QSize size = units_.size(s.at.w ? s.at.w : 32, s.at.h ? s.at.h : 32);
      // The picture is named by the icon, or by the text when there is no icon, and is scaled to
      // the control's size (32 by 32 units by default).
      l->setPixmap(pictureFor(s.icon.empty() ? s.text : s.icon, ui_->folder(), size));
      w = l;
      break;
    }
    case ControlKind::Progress: {
      auto* p = new QProgressBar(parent);
      // Shown as a percentage; refresh clamps the bound value into 0 to 100.
      p->setRange(0, 100);
      p->setTextVisible(false);
      w = p;
      break;
    }
  }
  if (!w) return nullptr;
  w->setObjectName(qs(s.label));
  // What the control shows its value through, for whoever checks that the
  // widest value fits (the layout tests).
  if (!s.picture.empty()) w->setProperty("picture", qs(s.picture));
  if (!s.font.empty() || s.fontSize > 0 || s.bold)
    w->setFont(standInFont(s.font.empty() ? spec_.font : s.font, s.fontSize > 0 ? s.fontSize : spec_.fontSize, s.bold));
  if (s.color.set || s.background.set) {
    QPalette p = w->palette();
    if (s.color.set) {
      // Both WindowText, used by labels and boxes, and Text, used by entries, take the colour, so
      // any kind shows it.
      p.setColor(QPalette::WindowText, QColor(s.color.r, s.color.g, s.color.b));
      p.setColor(QPalette::Text, QColor(s.color.r, s.color.g, s.color.b));
    }
    if (s.background.set) {
      QColor bg(s.background.r, s.background.g, s.background.b);
      p.setColor(QPalette::Window, bg);
      p.setColor(QPalette::Base, bg);
      // Without auto-fill a plain widget would not paint the Window colour behind itself.
      w->setAutoFillBackground(true);
    }
    w->setPalette(p);
  }
  if (!s.tip.empty()) w->setToolTip(qs(s.tip));
  if (s.disabled) w->setEnabled(false);
  // A skipped control can still be clicked but no longer takes Tab focus; widgets that take no
  // focus at all are left as they are.
  if (s.skip && w->focusPolicy() != Qt::NoFocus) w->setFocusPolicy(Qt::ClickFocus);
  setRequired(w, s.required);
  setInToolbar(w, s.inToolbar);
  // The radio buttons carry the same toolbar and required markers as their group box.
  for (auto* part : c.parts) {
    setInToolbar(part, s.inToolbar);
    setRequired(part, s.required);
  }
  if (toToolbar) {
    toolbar->addWidget(w);
  } else {
    QRect r = units_.rect(s.at);
    QSize hint = w->sizeHint();
    // A zero width or height in the spec takes the widget's size hint in that direction.
    if (s.at.w == 0) r.setWidth(hint.width());
    if (s.at.h == 0) r.setHeight(hint.height());
    w->setGeometry(r);
  }
  return w;
}

}  // namespace tdx::rt
