// The main window: every control of the main form drawn at its place and bound to its model
// (objectName = the control's name), the result list as a live table (sorted by a click on a
// heading, columns shown and hidden from the header's menu), the status bar below.
//
// Handlers. The window binds 按钮_开始采集 to StartCollection and the fetch, keyword filter,
// range filter and export buttons to the filters' handlers (the fetch downloads off the UI
// thread, the export asks with a Qt save dialog). The result list has a context menu and keys
// (result_list_menu.h).
//
// Above the form lies a menu bar (its 采集 menu: collect_menu.h); the form's controls keep
// their places and sizes in the area below it, and the window is taller by the bar. While the
// window is open, an idle session is kept alive (keep_alive.h).
//
// Closing the window (close box or Esc) stops a run that is going and joins its worker before
// the close completes, so nothing but the UI thread touches the form and the state afterwards;
// destroying the window without closing it does the same.
#pragma once

#include <QMenuBar>
#include <QTableView>
#include <QWidget>
#include <memory>

#include "filters/filter_buttons.h"
#include "qt/window_frame.h"
#include "state/main_form.h"
#include "state/shared_state.h"

namespace corvane::qt {

class CollectMenu;
class KeepAlive;
class PromoteMenu;
class ResultListHeader;
class ResultListMenu;
class ResultListModel;
class ResultSortModel;

// The result list's view.
class ResultTableView : public QTableView {
 public:
  using QTableView::QTableView;
  // Brings a row into sight, rows announced a moment ago included.
  void FollowRow(int row);
  // Widens `column` (never narrows it) so that the sequence numbers of `rowCount` rows are
  // drawn whole: the laid-out width of a short list stays, a list of 100,000 rows shows
  // "100000" instead of "100…".
  void FitSequenceNumbers(int column, int rowCount);

 private:
  int fittedDigits_ = 0;
};

// The form's area: with the frame it was laid out for (window_frame.h) the outer size is
// 1235 x 659. The window's client area is taller by the menu bar.
inline constexpr int kClientWidth = 1235 - kFrameWidth;
inline constexpr int kClientHeight = 659 - kFrameHeight;
// The status bar lies below the result list and the buttons (their bottom edge is 608).
inline constexpr int kStatusBarTop = 608;

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // `state` and `form` must outlive the window. The window shows itself: InitMainWindow runs
  // once all controls exist.
  MainWindow(state::SharedState& state, state::MainForm& form, QWidget* parent = nullptr);
  ~MainWindow() override;

  ResultListModel* ResultModel() const { return resultModel_; }
  // The order the view shows (the view's model) and the header that changes it.
  ResultSortModel* SortModel() const { return sortModel_; }
  ResultListHeader* ResultHeader() const { return resultHeader_; }
  ResultTableView* ResultView() const { return resultView_; }
  // The result list's context menu and keys.
  ResultListMenu* ResultMenu() const { return resultMenu_; }
  // The menu bar above the form, its menu 采集 and the area the form's controls lie in.
  QMenuBar* MenuBar() const { return menuBar_; }
  CollectMenu& Collect() const { return *collectMenu_; }
  PromoteMenu& Promote() const { return *promoteMenu_; }
  QWidget* FormArea() const { return formArea_; }
  KeepAlive& SessionKeepAlive() const { return *keepAlive_; }

  // The program's version text, shown in status part 2 (major and minor: the part is narrow).
  static const char* VersionText();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void InitMainWindow();

  state::SharedState& state_;
  state::MainForm& form_;
  ResultListModel* resultModel_ = nullptr;
  ResultSortModel* sortModel_ = nullptr;
  ResultListHeader* resultHeader_ = nullptr;
  ResultTableView* resultView_ = nullptr;
  ResultListMenu* resultMenu_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  CollectMenu* collectMenu_ = nullptr;
  PromoteMenu* promoteMenu_ = nullptr;
  QWidget* formArea_ = nullptr;
  KeepAlive* keepAlive_ = nullptr;
  std::unique_ptr<filters::FilterButtons> filterButtons_;
};

}  // namespace corvane::qt
