#include "qt/main_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>

#include "engine/collection_run.h"
#include "filters/filter_keyword_list.h"
#include "qt/collect_menu.h"
#include "qt/control_bindings.h"
#include "qt/coupon_menu_items.h"
#include "qt/keep_alive.h"
#include "qt/promote_menu.h"
#include "qt/qt_text.h"
#include "qt/range_bound_marks.h"
#include "qt/result_cell_delegate.h"
#include "qt/result_list_header.h"
#include "qt/result_list_menu.h"
#include "qt/result_list_model.h"
#include "qt/result_sort_model.h"
#include "qt/save_dialog.h"
#include "qt/window_frame.h"
#include "state/result_columns.h"
#include "text/charset.h"

namespace corvane::qt {

using text::T;

namespace {

template <typename Widget>
Widget* Place(Widget* widget, const ui::Control& model, int left, int top, int width, int height) {
  widget->setObjectName(FromCp936(model.Name()));
  widget->setGeometry(left, top, width, height);
  return widget;
}

QGroupBox* GroupBox(QWidget* parent, ui::GroupBox& model, int left, int top, int width,
                    int height) {
  auto* box =
      Place(new QGroupBox(FromCp936(model.Caption()), parent), model, left, top, width, height);
  // The caption is drawn by the style sheet's title rule, in the box's own (normal) font.
  box->setStyleSheet(
      QStringLiteral("QGroupBox { border: 1px solid #c0c0c0; border-radius: 2px; margin-top: 7px; }"
                     "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                     " left: 7px; padding: 0 2px; color: rgb(0, 0, 255); }"));
  BindStaticControl(box, model);
  return box;
}

QLabel* Label(QWidget* parent, ui::Label& model, int left, int top, int width, int height,
              Qt::Alignment horizontal = Qt::AlignLeft) {
  auto* label =
      Place(new QLabel(FromCp936(model.Caption()), parent), model, left, top, width, height);
  label->setAlignment(horizontal | Qt::AlignVCenter);
  label->setWordWrap(false);
  // A few captions were measured for a face with narrower Latin letters ("30天销量" in 48
  // pixels, "%" in 8): such a caption is drawn a pixel or two smaller rather than cut off.
  QFont font = parent->font();
  while (QFontMetrics(font).horizontalAdvance(label->text()) > width && font.pixelSize() > 9) {
    font.setPixelSize(font.pixelSize() - 1);
  }
  if (font != parent->font()) label->setFont(font);
  BindStaticControl(label, model);
  return label;
}

QLineEdit* LineEdit(QWidget* parent, ui::EditBox& model, int left, int top, int width, int height) {
  auto* edit = Place(new QLineEdit(parent), model, left, top, width, height);
  BindEditBox(edit, model);
  return edit;
}

QPlainTextEdit* MultiLineEdit(QWidget* parent, ui::EditBox& model, int left, int top, int width,
                              int height) {
  auto* edit = Place(new QPlainTextEdit(parent), model, left, top, width, height);
  edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit->setTabChangesFocus(true);
  BindEditBox(edit, model);
  return edit;
}

QPushButton* Button(QWidget* parent, ui::PushButton& model, int left, int top, int width,
                    int height) {
  auto* button =
      Place(new QPushButton(FromCp936(model.Caption()), parent), model, left, top, width, height);
  button->setAutoDefault(false);
  button->setDefault(false);
  BindPushButton(button, model);
  return button;
}

QRadioButton* Radio(QWidget* parent, ui::RadioButton& model, int left, int top, int width,
                    int height) {
  auto* radio =
      Place(new QRadioButton(FromCp936(model.Caption()), parent), model, left, top, width, height);
  BindRadioButton(radio, model);
  return radio;
}

QComboBox* DropDown(QWidget* parent, ui::DropDownList& model, int left, int top, int width,
                    int height) {
  auto* box = Place(new QComboBox(parent), model, left, top, width, height);
  box->setEditable(false);
  // A list below the box, as tall as ten items and never under 160 pixels.
  box->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
  box->setMaxVisibleItems(10);
  box->view()->setMinimumHeight(160);
  BindDropDownList(box, model);
  return box;
}

}  // namespace

void ResultTableView::FollowRow(int row) {
  // The rows just announced are laid out lazily; the scroll range must include them first.
  updateGeometries();
  scrollTo(model()->index(row, 0), QAbstractItemView::EnsureVisible);
}

void ResultTableView::FitSequenceNumbers(int column, int rowCount) {
  const int digits = static_cast<int>(QString::number(rowCount).size());
  if (digits <= fittedDigits_) return;
  fittedDigits_ = digits;
  auto* delegate = dynamic_cast<ResultCellDelegate*>(itemDelegate());
  if (!delegate || rowCount == 0) return;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const QModelIndex cell = model()->index(rowCount - 1, column);
  int width = 0;
  for (const QString& text : {QString::number(rowCount), QString(digits, QLatin1Char('8'))}) {
    width = std::max(width, delegate->WidthForText(option, cell, text));
  }
  // The grid line takes the section's last pixel.
  width += showGrid() ? 1 : 0;
  if (horizontalHeader()->sectionSize(column) < width) {
    horizontalHeader()->resizeSection(column, width);
  }
}

MainWindow::MainWindow(state::SharedState& state, state::MainForm& form, QWidget* parent)
    : QWidget(parent, kFixedWindowFlags), state_(state), form_(form) {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(FromCp936(form_.caption));
  setFont(ProgramFont(12));
  menuBar_ = new QMenuBar(this);
  menuBar_->setObjectName(QStringLiteral("菜单栏"));
  collectMenu_ = new CollectMenu(*menuBar_, state_, form_);
  const int barHeight = menuBar_->sizeHint().height();
  menuBar_->setGeometry(0, 0, kClientWidth, barHeight);
  formArea_ = new QWidget(this);
  formArea_->setObjectName(QStringLiteral("窗体区"));
  formArea_->setGeometry(0, barHeight, kClientWidth, kClientHeight);
  setFixedSize(kClientWidth, kClientHeight + barHeight);
  BuildControls();
  keepAlive_ = new KeepAlive(state_, form_, this);
  form_.按钮_开始采集.SetClickHandler([this] { engine::StartCollection(state_, form_); });
  // A task of the fetch's download thread reaches the UI thread as a queued call, dropped if
  // the window is gone by then.
  filterButtons_ =
      std::make_unique<filters::FilterButtons>(state_, form_, [this](std::function<void()> task) {
        QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
      });
  BindSaveDialog(form_.通用对话框1, this);
  resultMenu_ = new ResultListMenu(resultView_, state_, form_);
  // 采集 gets the coupon items; 推广 follows it in the bar.
  AddCouponItems(collectMenu_->Menu(), state_, form_);
  promoteMenu_ = new PromoteMenu(*menuBar_, state_, form_, *resultMenu_);
  CloseOnEscape(*this);
  InitMainWindow();
}

MainWindow::~MainWindow() {
  // A window destroyed without being closed (the program quitting) ends its run all the same:
  // the form it writes to may go right after the window.
  engine::StopCollection(state_);
  engine::JoinCollection(state_);
  // The handlers refer to this window; the form may outlive the window.
  form_.按钮_开始采集.SetClickHandler(nullptr);
  form_.通用对话框1.SetShower(nullptr);
  filterButtons_.reset();
}

const char* MainWindow::VersionText() {
  return CORVANE_RELEASE;
}

void MainWindow::BuildControls() {
  auto& f = form_;
  QWidget* const area = formArea_;

  auto* filterBox = GroupBox(area, f.分组框_过滤, 0, 0, 272, 80);
  auto* paidButton = Button(filterBox, f.按钮_支出过滤, 192, 48, 72, 24);
  auto* paidHigh = LineEdit(filterBox, f.编辑框_佣金过滤4, 112, 48, 72, 24);
  Label(filterBox, f.标签9, 88, 48, 16, 24);
  auto* paidLow = LineEdit(filterBox, f.编辑框_佣金过滤3, 8, 48, 72, 24);
  auto* commissionButton = Button(filterBox, f.按钮_佣金过滤, 192, 16, 72, 24);
  auto* commissionHigh = LineEdit(filterBox, f.编辑框_佣金过滤2, 112, 16, 72, 24);
  Label(filterBox, f.标签11, 88, 16, 16, 24);
  auto* commissionLow = LineEdit(filterBox, f.编辑框_佣金过滤1, 8, 16, 72, 24);
  MarkBadRangeBounds(commissionButton, commissionLow, commissionHigh);
  MarkBadRangeBounds(paidButton, paidLow, paidHigh);

  auto* scopeBox = GroupBox(area, f.分组框1, 0, 88, 272, 48);
  Radio(scopeBox, f.单选框_天猫, 208, 24, 48, 16);
  Radio(scopeBox, f.单选框_淘宝, 104, 24, 56, 16);
  Radio(scopeBox, f.单选框_所有的, 8, 24, 56, 16);

  auto* searchBox = GroupBox(area, f.分组框2, 0, 144, 272, 136);
  DropDown(searchBox, f.组合框_店铺等级, 168, 64, 96, 20);
  Label(searchBox, f.标签5, 112, 64, 48, 24);
  Label(searchBox, f.标签8, 16, 24, 48, 24, Qt::AlignRight);
  LineEdit(searchBox, f.编辑框_佣金比例, 72, 24, 48, 24);
  Label(searchBox, f.标签2, 128, 24, 8, 24);
  Label(searchBox, f.标签3, 160, 24, 24, 24);
  LineEdit(searchBox, f.编辑框_页数, 192, 24, 72, 24);
  LineEdit(searchBox, f.编辑框_推广数小, 72, 64, 24, 24);
  Label(searchBox, f.标签4, 16, 64, 48, 24, Qt::AlignRight);
  Label(searchBox, f.标签99, 16, 104, 48, 24, Qt::AlignRight);
  LineEdit(searchBox, f.编辑框_价格小, 72, 104, 72, 24);
  Label(searchBox, f.标签6, 152, 104, 16, 24);
  LineEdit(searchBox, f.编辑框_价格大, 176, 104, 88, 24);

  auto* filterWordsBox = GroupBox(area, f.分组框3, 0, 288, 272, 152);
  Button(filterWordsBox, f.按钮_在线获取, 144, 120, 72, 24);
  Button(filterWordsBox, f.按钮_关键词过滤, 32, 120, 72, 24);
  MultiLineEdit(filterWordsBox, f.编辑框_过滤关键词, 8, 16, 256, 96);

  auto* keywordBox = GroupBox(area, f.分组框4, 0, 448, 272, 128);
  MultiLineEdit(keywordBox, f.编辑框_关键词, 8, 16, 256, 104);

  auto& list = f.超级列表框_采集宝贝;
  resultView_ = Place(new ResultTableView(area), list, 280, 0, 944, 608);
  resultModel_ = new ResultListModel(list, resultView_);
  // The view sorts through a proxy; the list keeps its own order.
  sortModel_ = new ResultSortModel(resultView_);
  sortModel_->setSourceModel(resultModel_);
  resultView_->setModel(sortModel_);
  resultView_->setItemDelegate(new ResultCellDelegate(resultView_));
  resultView_->setFont(ProgramFont(14));
  resultView_->setSelectionBehavior(QAbstractItemView::SelectRows);
  resultView_->setSelectionMode(QAbstractItemView::SingleSelection);
  resultView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  resultView_->setShowGrid(true);
  resultView_->setSortingEnabled(false);
  resultView_->setWordWrap(false);
  resultView_->setCornerButtonEnabled(false);
  resultView_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  resultView_->verticalHeader()->hide();
  // Fixed row heights keep a list of 100,000 rows cheap to lay out.
  resultView_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  resultView_->verticalHeader()->setDefaultSectionSize(resultView_->fontMetrics().height() + 6);
  auto* header = resultView_->horizontalHeader();
  header->setFont(font());
  header->setSectionsMovable(false);
  header->setSortIndicatorShown(false);
  header->setStretchLastSection(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (int column = 0; column < list.ColumnCount(); ++column) {
    header->resizeSection(column, list.Columns()[column].width);
    // Columns beyond the shown ones are collected all the same; the view leaves them out.
    if (column < state::kResultListColumnCount &&
        !state::kResultListColumns[column].shownByDefault) {
      resultView_->setColumnHidden(column, true);
    }
  }
  BindStaticControl(resultView_, list);
  resultHeader_ = new ResultListHeader(resultView_, sortModel_);
  // The list follows the newest row, unless the user sorted it: then it stays where it is.
  connect(resultModel_, &ResultListModel::scrollRequested, resultView_, [this](int row) {
    if (!sortModel_->IsSorted()) resultView_->FollowRow(sortModel_->ViewRow(row));
  });
  const auto fitSequenceNumbers = [this] {
    resultView_->FitSequenceNumbers(state::kColumnSequence, resultModel_->rowCount());
  };
  connect(resultModel_, &QAbstractItemModel::rowsInserted, resultView_, fitSequenceNumbers);
  connect(resultModel_, &QAbstractItemModel::modelReset, resultView_, fitSequenceNumbers);

  Button(area, f.按钮_开始采集, 32, 584, 96, 24);
  Button(area, f.按钮_导出网址, 136, 584, 96, 24);

  auto& statusModel = f.状态条1;
  auto* statusBar = Place(new QWidget(area), statusModel, 0, kStatusBarTop, kClientWidth,
                          kClientHeight - kStatusBarTop);
  // Right edges 400 and 1150; the last part runs to the window's edge.
  const int edges[] = {0, 400, 1150, kClientWidth};
  std::vector<QLabel*> parts;
  for (int part = 0; part < statusModel.PartCount(); ++part) {
    auto* label = new QLabel(statusBar);
    label->setObjectName(FromCp936(statusModel.Name()) + QStringLiteral("_part%1").arg(part));
    label->setGeometry(edges[part], 0, edges[part + 1] - edges[part], statusBar->height());
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The last part is narrow: its version text starts at the frame.
    label->setIndent(part + 1 < statusModel.PartCount() ? 3 : 0);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    parts.push_back(label);
  }
  BindStatusBar(statusBar, parts, statusModel);
}

void MainWindow::InitMainWindow() {
  CentreOnScreen(*this);
  show();
  auto& status = form_.状态条1;
  status.SetStatusText(state::kStatusTask, T("初始化......"));
  status.SetStatusText(state::kStatusCount, T("正在初始化界面"));
  filters::LoadFilterKeywords(state_.configuration, form_);
  status.SetStatusText(state::kStatusCount, T("过滤关键词加载完成！"));
  status.SetStatusText(state::kStatusVersion, T("当前版本：") + VersionText());
  status.SetStatusText(state::kStatusTask, T("程序初始化完成"));
  status.SetStatusText(state::kStatusCount, T("界面初始化完成，请放心使用！"));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The worker must be gone before anything else touches the form or the state.
  engine::StopCollection(state_);
  engine::JoinCollection(state_);
  event->accept();
}

}  // namespace corvane::qt
