/*
 * Draws a BrowseList as rows in a scroll area and turns keys, mouse and wheel into calls on the
 * list. The list keeps the rows, the current row, the scroll thumb and the page size. The widget
 * only paints what the list holds and tells the list how many rows fit after each resize. Column
 * headers, when any column has one, come from a QHeaderView whose sections can override the widths
 * in units. DropListControl paints a combo box showing the current row and opens a popup
 * ListControl on the same list. It reports changes through its chosen signal.
 */
#include "runtime/qt/qt_list_control.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QToolTip>
#include <QStylePainter>
#include <QVBoxLayout>

#include "runtime/qt/qt_text.h"
#include "runtime/report/report_fonts.h"

namespace tdx::rt {

namespace {

// Only the red, green and blue parts are used.
QColor qcolor(const Color& c) { return QColor(c.r, c.g, c.b); }

}  // namespace

ListControl::ListControl(BrowseList& list, const DialogUnits& units, QWidget* parent)
    : QAbstractScrollArea(parent), list_(&list), units_(units) {
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The range stays 0 to 100 whatever the number of rows. syncScrollBar sets the value from
  // list_->thumb(), and a drag passes sliderPosition back to dragThumb.
  verticalScrollBar()->setRange(0, 100);
  verticalScrollBar()->setPageStep(10);
  // actionTriggered fires only for the user's own scroll actions, so values set in syncScrollBar
  // do not move the list.
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &ListControl::scrollAction);

  const auto& cols = list.columns();
  bool anyHeader = false;
  for (const auto& c : cols) anyHeader = anyHeader || !c.header.empty();
  // Without any header text there is no header_. cellRect then lays the columns out from their
  // widths in units, and no top margin is reserved.
  if (anyHeader) {
    headerModel_ = new QStandardItemModel(0, int(cols.size()), this);
    for (int i = 0; i < int(cols.size()); ++i) {
      headerModel_->setHeaderData(i, Qt::Horizontal, qs(cols[std::size_t(i)].header));
      headerModel_->setHeaderData(i, Qt::Horizontal, int(qtAlign(cols[std::size_t(i)].headerAlign) | Qt::AlignVCenter),
                                  Qt::TextAlignmentRole);
    }
    header_ = new QHeaderView(Qt::Horizontal, this);
    header_->setModel(headerModel_);
    header_->setSectionsClickable(false);
    header_->setHighlightSections(false);
    // The widths are the window's: a narrow edge column stays narrow.
    header_->setMinimumSectionSize(1);
    for (int i = 0; i < int(cols.size()); ++i) {
      header_->setSectionResizeMode(i, cols[std::size_t(i)].resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
      header_->resizeSection(i, units_.x(cols[std::size_t(i)].width));
    }
    // Cells take their positions from the header, so dragging a section edge must repaint the
    // rows.
    connect(header_, &QHeaderView::sectionResized, viewport(), [this] { viewport()->update(); });
    // The top margin leaves a strip as tall as the header, and placeHeader puts the header into
    // it.
    setViewportMargins(0, header_->sizeHint().height(), 0, 0);
  }
}

// The font height plus 3 px; e.g. a 13 px font gives rows 16 px high.
int ListControl::rowHeight() const { return fontMetrics().height() + 3; }

int ListControl::rowAt(int y) const {
  // Rows are the list's rows as drawn from the top of the viewport, with no pixel scrolling.
  // Example: y = 40 with 16 px rows gives row 2, or -1 if the list has fewer than 3 rows.
  int row = y / rowHeight();
  return row >= 0 && row < list_->rows() ? row : -1;
}

QRect ListControl::cellRect(int row, int column) const {
  int x = 0, w = 0;
  if (header_) {
    x = header_->sectionViewportPosition(column);
    w = header_->sectionSize(column);
  } else {
    const auto& cols = list_->columns();
    // Example: columns 10 and 20 units wide at 6 px per character put column 2 at 15 + 30 = 45 px.
    for (int i = 0; i < column; ++i) x += units_.x(cols[std::size_t(i)].width);
    w = units_.x(cols[std::size_t(column)].width);
  }
  return QRect(x, row * rowHeight(), w, rowHeight());
}

// Static, so DropListControl can show the current row with it. Cells are trimmed and empty ones
// dropped before the rest are joined with single spaces.
QString ListControl::rowText(const BrowseList& list, int row) {
  QStringList parts;
  for (int c = 0; c < int(list.columns().size()); ++c) {
    QString t = qs(list.cell(row, c)).trimmed();
    if (!t.isEmpty()) parts << t;
  }
  return parts.join(QLatin1Char(' '));
}

void ListControl::refresh() {
  viewport()->update();
  syncScrollBar();
}

void ListControl::placeHeader() {
  if (!header_) return;
  QRect vg = viewport()->geometry();
  header_->setGeometry(vg.left(), vg.top() - header_->sizeHint().height(), vg.width(), header_->sizeHint().height());
}

void ListControl::syncScrollBar() {
  // syncing_ makes scrollAction ignore anything raised while the bar is being set from the list.
  syncing_ = true;
  verticalScrollBar()->setValue(list_->thumb());
  syncing_ = false;
}

void ListControl::scrollAction(int action) {
  if (syncing_) return;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: list_->scrollBy(1); break;
    case QAbstractSlider::SliderSingleStepSub: list_->scrollBy(-1); break;
    case QAbstractSlider::SliderPageStepAdd: list_->pageDown(); break;
    case QAbstractSlider::SliderPageStepSub: list_->pageUp(); break;
    case QAbstractSlider::SliderToMinimum: list_->home(); break;
    case QAbstractSlider::SliderToMaximum: list_->end(); break;
    case QAbstractSlider::SliderMove: list_->dragThumb(verticalScrollBar()->sliderPosition()); break;
    // Other slider actions return without the queued refresh.
    default: return;
  }
  // The bar shows where the list is, not where the mouse left it.
  QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
}

void ListControl::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  placeHeader();
  // Whole rows that fit, at least 1; e.g. a 170 px viewport with 16 px rows gives 10. The list is
  // told only when the number changes.
  int rows = std::max(1, viewport()->height() / rowHeight());
  if (rows != list_->pageSize()) list_->setPageSize(rows);
}

QFont ListControl::rowFont(int row) const {
  QFont f = font();
  const auto& styles = list_->styles();
  int si = list_->styleOf(row);
  // A style index below 0 or past the list's styles leaves the widget's font unchanged.
  const RowStyle* style = si >= 0 && si < int(styles.size()) ? &styles[std::size_t(si)] : nullptr;
  if (style && !style->font.empty()) f.setFamily(report::installedFamily(style->font));
  if (style && style->fontSize > 0) f.setPointSize(style->fontSize);
  if (style && style->bold) f.setBold(true);
  return f;
}

QRect ListControl::textRect(int row, int column) const {
  const auto& col = list_->columns()[std::size_t(column)];
  // 2 px of padding each side. The column's indent, converted from units, is then taken from the
  // right edge for right-aligned columns and from the left for all others.
  QRect cell = cellRect(row, column).adjusted(2, 0, -2, 0);
  int indent = units_.x(col.indent);
  if (col.align == Align::Right) cell.adjust(0, 0, -indent, 0);
  else cell.adjust(indent, 0, 0, 0);
  return cell;
}

bool ListControl::isText(const BrowseColumn& column) {
  // Only the second character of the picture counts; a picture shorter than two characters is not
  // text.
  return column.picture.size() > 1 && (column.picture[1] == 's' || column.picture[1] == 'S');
}

QString ListControl::shownText(int row, int column) const {
  QString text = qs(list_->cell(row, column));
  if (!isText(list_->columns()[std::size_t(column)])) return text;
  // Only text columns are cut short with an ellipsis; other columns are drawn with their whole
  // text.
  return QFontMetrics(rowFont(row)).elidedText(text, Qt::ElideRight, std::max(0, textRect(row, column).width()));
}

void ListControl::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  const QPalette& pal = palette();
  p.fillRect(viewport()->rect(), pal.color(QPalette::Base));
  const auto& cols = list_->columns();
  const auto& styles = list_->styles();
  const int current = list_->current();
  for (int r = 0; r < list_->rows(); ++r) {
    QRect line(0, r * rowHeight(), viewport()->width(), rowHeight());
    int si = list_->styleOf(r);
    const RowStyle* style = si >= 0 && si < int(styles.size()) ? &styles[std::size_t(si)] : nullptr;
    QColor text = pal.color(QPalette::Text);
    // The style's background goes down first, so the highlight below covers it on the current row.
    if (style && style->background.set) p.fillRect(line, qcolor(style->background));
    if (style && style->text.set) text = qcolor(style->text);
    if (r == current) {
      // The highlight uses the palette's active or inactive colours depending on whether the list
      // has focus.
      p.fillRect(line, pal.color(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
      text = pal.color(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText);
    }
    p.setFont(rowFont(r));
    p.setPen(text);
    for (int c = 0; c < int(cols.size()); ++c) {
      const auto& col = cols[std::size_t(c)];
      p.drawText(textRect(r, c), int(qtAlign(col.align) | Qt::AlignVCenter | Qt::TextSingleLine), shownText(r, c));
      if (col.rightBorder) {
        QRect full = cellRect(r, c);
        // The border is drawn in the Mid colour, then the pen goes back to the row's text colour
        // for the next cell.
        p.setPen(pal.color(QPalette::Mid));
        p.drawLine(full.topRight(), full.bottomRight());
        p.setPen(text);
      }
    }
  }
}

// A cell whose text is cut shows it whole as its tip.
bool ListControl::viewportEvent(QEvent* e) {
  if (e->type() != QEvent::ToolTip) return QAbstractScrollArea::viewportEvent(e);
  auto* help = static_cast<QHelpEvent*>(e);
  int row = rowAt(help->pos().y());
  for (int c = 0; row >= 0 && c < int(list_->columns().size()); ++c) {
    if (!cellRect(row, c).contains(help->pos())) continue;
    QString whole = qs(list_->cell(row, c));
    // A tip is shown only when the cell is drawn shortened. Otherwise the event goes on to the
    // default handling.
    if (shownText(row, c) != whole) {
      QToolTip::showText(help->globalPos(), whole, viewport());
      return true;
    }
  }
  return QAbstractScrollArea::viewportEvent(e);
}

void ListControl::keyPressEvent(QKeyEvent* e) {
  // Ctrl and Alt combinations go to the base class. Other keys not handled here are ignored, so
  // they go on to the parent widget.
  if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
    QAbstractScrollArea::keyPressEvent(e);
    return;
  }
  switch (e->key()) {
    case Qt::Key_Up: list_->up(); break;
    case Qt::Key_Down: list_->down(); break;
    case Qt::Key_PageUp: list_->pageUp(); break;
    case Qt::Key_PageDown: list_->pageDown(); break;
    case Qt::Key_Home: list_->home(); break;
    case Qt::Key_End: list_->end(); break;
    default:
      e->ignore();
      return;
  }
  e->accept();
}

void ListControl::mousePressEvent(QMouseEvent* e) {
  // Takes focus even when the press is below the last row.
  setFocus(Qt::MouseFocusReason);
  int row = rowAt(int(e->position().y()));
  // Any button selects the row under it, but only the left button emits clicked.
  if (row >= 0) list_->select(row);
  if (e->button() == Qt::LeftButton && row >= 0) emit clicked();
}

void ListControl::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  int row = rowAt(int(e->position().y()));
  if (row >= 0) {
    list_->select(row);
    emit doubleClicked();
  }
}

void ListControl::wheelEvent(QWheelEvent* e) {
  // One notch is 120 and scrolls 3 rows. Deltas under 120, as some touchpads send, give 0 steps
  // and are dropped.
  int steps = e->angleDelta().y() / 120;
  if (steps != 0) list_->scrollBy(-3 * steps);
  e->accept();
}

// The event comes by way of the viewport, in its coordinates, like the
// mouse presses.
void ListControl::contextMenuEvent(QContextMenuEvent* e) {
  // Only a mouse-opened menu selects the row under the pointer. A menu opened from the keyboard
  // keeps the current row, and rightClicked is emitted either way.
  if (e->reason() == QContextMenuEvent::Mouse) {
    int row = rowAt(e->pos().y());
    if (row >= 0) list_->select(row);
  }
  emit rightClicked();
}

// --- the drop list

DropListControl::DropListControl(BrowseList& list, const DialogUnits& units, QWidget* parent)
    : QWidget(parent), list_(&list), units_(units) {
  setFocusPolicy(Qt::StrongFocus);
  // WA_Hover lets the style paint the hover state of the combo box.
  setAttribute(Qt::WA_Hover);
}

QSize DropListControl::sizeHint() const {
  QStyleOptionComboBox opt;
  opt.initFrom(this);
  // The hint follows the current row's text, so it changes with the selection; 8 px is added to
  // the text width.
  QSize text(fontMetrics().horizontalAdvance(currentText()) + 8, fontMetrics().height());
  return style()->sizeFromContents(QStyle::CT_ComboBox, &opt, text, this);
}

QString DropListControl::currentText() const {
  int r = list_->current();
  // Empty when the list has no current row.
  return r < 0 ? QString() : ListControl::rowText(*list_, r);
}

void DropListControl::refresh() {
  update();
  // The open popup shows the same list, so it is repainted as well.
  if (popupList_) popupList_->refresh();
}

void DropListControl::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionComboBox opt;
  opt.initFrom(this);
  opt.currentText = currentText();
  opt.editable = false;
  // The box and arrow are drawn first, then the current text over them.
  p.drawComplexControl(QStyle::CC_ComboBox, opt);
  p.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

void DropListControl::mousePressEvent(QMouseEvent* e) {
  setFocus(Qt::MouseFocusReason);
  if (e->button() == Qt::LeftButton) showPopup();
}

void DropListControl::keyPressEvent(QKeyEvent* e) {
  const bool alt = e->modifiers() & Qt::AltModifier;
  // F4 or Alt+Down opens the popup; any other Ctrl or Alt key is ignored and goes on to the
  // parent.
  if (e->key() == Qt::Key_F4 || (alt && e->key() == Qt::Key_Down)) {
    showPopup();
    return;
  }
  if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
    e->ignore();
    return;
  }
  switch (e->key()) {
    case Qt::Key_Up: list_->up(); break;
    case Qt::Key_Down: list_->down(); break;
    case Qt::Key_Home: list_->home(); break;
    case Qt::Key_End: list_->end(); break;
    default:
      e->ignore();
      return;
  }
  update();
  // Each arrow key changes the choice at once and emits chosen for every step. Page keys are not
  // handled here.
  emit chosen();
}

void DropListControl::wheelEvent(QWheelEvent* e) {
  int steps = e->angleDelta().y() / 120;
  // One row per wheel event, however many notches it carries.
  if (steps > 0) list_->up();
  else if (steps < 0) list_->down();
  if (steps != 0) emit chosen();
  update();
  e->accept();
}

void DropListControl::showPopup() {
  // Only one popup is open at a time.
  if (popupShown()) return;
  auto* frame = new QFrame(this, Qt::Popup);
  frame->setAttribute(Qt::WA_DeleteOnClose);
  frame->setFrameShape(QFrame::Box);
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(1, 1, 1, 1);
  // The popup list works on the same BrowseList, so moving in it changes this control's current
  // row directly.
  auto* l = new ListControl(*list_, units_, frame);
  l->setFont(font());
  layout->addWidget(l);
  // At most 10 rows tall. Example: 25 rows of 16 px with a 1 px frame give 10 * 16 + 2 + 4 = 166
  // px.
  int rows = std::clamp(list_->rows(), 1, 10);
  int width = 0;
  for (const auto& c : list_->columns()) width += units_.x(c.width);
  // At least as wide as the control, or the column widths plus the scroll bar and 4 px when those
  // are wider.
  width = std::max(this->width(), width + l->verticalScrollBar()->sizeHint().width() + 4);
  frame->resize(width, rows * l->rowHeight() + 2 * l->frameWidth() + 4);
  // Placed just below the control, in screen coordinates.
  frame->move(mapToGlobal(QPoint(0, height())));
  connect(l, &ListControl::clicked, this, [this] { closePopup(true); });
  popup_ = frame;
  popupList_ = l;
  frame->show();
  l->setFocus(Qt::PopupFocusReason);
  // Enter chooses, Escape only closes.
  struct Keys : QObject {
    DropListControl* owner;
    explicit Keys(DropListControl* o, QObject* parent) : QObject(parent), owner(o) {}
    bool eventFilter(QObject*, QEvent* ev) override {
      if (ev->type() != QEvent::KeyPress) return false;
      int k = static_cast<QKeyEvent*>(ev)->key();
      if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        QMetaObject::invokeMethod(owner, [o = owner] { o->closePopup(true); }, Qt::QueuedConnection);
        return true;
      }
      if (k == Qt::Key_Escape) {
        QMetaObject::invokeMethod(owner, [o = owner] { o->closePopup(false); }, Qt::QueuedConnection);
        return true;
      }
      return false;
    }
  };
  l->installEventFilter(new Keys(this, l));
}

void DropListControl::closePopup(bool choose) {
  if (popup_) popup_->close();
  // The pointers are cleared even if the popup had already gone. Focus returns to the control, and
  // chosen is emitted only when the choice is kept.
  popup_ = nullptr;
  popupList_ = nullptr;
  setFocus(Qt::PopupFocusReason);
  update();
  if (choose) emit chosen();
}

}  // namespace tdx::rt
