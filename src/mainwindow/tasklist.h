#pragma once

#include "rulematch.h"
#include "taskstore.h"

#include <QFrame>
#include <QPoint>
#include <QtGlobal>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class ArrayLabel;
class LabelArray;
class QKeyEvent;
class QPushButton;
class QScrollBar;

// The task list of the main window: pctContainer itself, the sunken panel
// that holds the rows on lstContainer under their header buttons, and
// vscroll. It draws the store's tasks in its order, keeps the selection and
// takes the keyboard; what a row's commands do is the window's business.
//
// Rows are numbered from 1, and draw builds them in the store's order, so
// after a draw row r shows the store's slot r - 1. Between a change of the
// store and the next draw the rows show what they showed before; 0 is no
// row. slotOf is where a row number becomes a slot.
class TaskList : public QFrame {
    Q_OBJECT
public:
    // The store's 0-based slot that the 1-based row shows after draw.
    static constexpr int slotOf(int row) { return row - 1; }

    // At 0, 0 on `parent`, 6255 x 3015 twips, with no rows; it shows and
    // orders the tasks of `store`, which outlives it.
    TaskList(QWidget *parent, TaskStore &store);
    ~TaskList() override;

    // Orders the store and builds one row per task, keeping the selected
    // row number where it still exists.
    void draw();
    // The same, with the row of `task` (one the same in every field)
    // selected, or with none when no row is, or `task` is null.
    void drawSelecting(const Task *task);
    // Removes every row but the template; nothing is selected.
    void clear();

    // Selects and highlights the row (1-based); other numbers are ignored.
    void select(int row);
    // Forgets the selection and draws the rows again.
    void deselect();
    // 1-based row number of the selection; 0 for none.
    qint16 selectedRow() const { return selected; }
    // The row the keyboard stands on: the selected one, or without a
    // selection the row that took a deleted row's place; 0 for none.
    int currentRow() const;
    // Makes the row current without selecting it, and brings it into view;
    // another number leaves no row current.
    void setCurrentRow(int row);
    // The task the selected row stands for, if a row is selected; not
    // that of currentRow, which without a selection is another row.
    const Task *selectedTask() const;
    int rowCount() const;
    // Scrolls as little as shows the whole row.
    void scrollTo(int row);

    // Places the controls inside the panel after its size changed.
    void layOut();
    // The list's controls come after `previous` in the tab order.
    void followInTabOrder(QWidget *previous);

signals:
    // A double click, Enter or F2 on the selected row.
    void activated(int row);
    // A right-button press on a row, the Menu key or Shift+F10, at the
    // point where the menu opens.
    void contextMenuRequested(const QPoint &globalPos);
    // The Delete key.
    void deleteRequested();
    // A row was highlighted, or the selection was dropped. Also said when
    // the same row is highlighted again, since its task may have changed.
    void selectionChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // `othersAsDrawn`: every other row is as draw made it, neither
    // highlighted nor coloured since.
    void highlight(int index, bool othersAsDrawn = false);
    void build(bool byTask, const Task *task);
    void updateScrollRange(double listHeight, double panelHeight);
    void vscroll_Change(int value);
    void scrollByWheel(int angleDelta);
    void row_MouseDown(int index, Qt::MouseButton button, const QPoint &globalPos);
    void row_DblClick(int index, Qt::MouseButton button);

    // The keyboard and the focus frame (tasklistkeys.cpp).
    bool list_KeyDown(QKeyEvent *event);
    void selectFromKeyboard(int row);
    int rowsPerPage() const;
    void updateScrollSteps();
    void popUpShortMenu();
    void paintFocusFrame();

    // What a row was given to show, kept so that its due text, colour and
    // weight can be worked out when it is first painted or read, exactly as
    // they would have been at the draw or setColorFrom that set them.
    using RuleSet = std::vector<AlertRule>;
    struct ListRow {
        // The due moment at draw, for the due text.
        qint16 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        // The due day and the rules at the last setColorFrom.
        qint16 ruleYear = 0, ruleMonth = 0, ruleDay = 0;
        std::shared_ptr<const RuleSet> rules;
        std::optional<RuleMatch> match; // worked out once for the three labels
        qint64 matchedOn = 0;           // the day it was worked out
        bool asDrawn = true;            // coloured by nothing but the draw that made it
        // The texts its title and for labels were given, and whether its
        // labels are still as addRow or remakeRow left them (transparent,
        // shown, at their place as the last draw found the places).
        QString title, forName;
        bool plain = false;
    };
    // What rowTop and the first labels of lblFor, lblTitle and lblDue say,
    // taken once for a draw's look at every row.
    struct RowPlaces {
        std::array<QRect, 3> templates;
        double rowHeight = 0;
        double headerHeight = 0;
        int top(int index) const;
        bool operator==(const RowPlaces &other) const
        {
            return templates == other.templates && rowHeight == other.rowHeight && headerHeight == other.headerHeight;
        }
    };
    RowPlaces currentPlaces();
    bool keptAsDrawn(int index, const Task &task, const std::shared_ptr<const RuleSet> &rules, qint64 today) const;
    bool showsAsDrawn(int index, const Task &task, const std::shared_ptr<const RuleSet> &rules, qint64 today,
                      const RowPlaces &places);
    void remakeRow(int index, const Task &task, const std::shared_ptr<const RuleSet> &rules);
    void remakeSelectedRow(int index, const Task &task, const std::shared_ptr<const RuleSet> &rules, qint64 today);
    static ListRow snapshot(const Task &task, const std::shared_ptr<const RuleSet> &rules);
    static QString dueShown(const ListRow &row);
    int rowTop(int index) const;
    std::shared_ptr<const RuleSet> currentRules();
    void addRow(const Task &task, const std::shared_ptr<const RuleSet> &rules);
    // Loads a new row's labels, returning its index or 0; the parts given
    // are left to resolveRow.
    int addLabels(const QString &wtitle, const QString &wfor, const QString &wdue, quint8 dueDeferred,
                  quint8 deferred);
    void setColorFrom(int index, const std::shared_ptr<const RuleSet> &rules);
    void resolveRow(ArrayLabel label, quint8 parts);
    ListRow &listRow(int index);

    TaskStore &store;

    // The controls. The inside of the panel's border holds the others.
    QWidget *pctClient = nullptr;
    QWidget *lstContainer = nullptr;
    QScrollBar *vscroll = nullptr;
    QPushButton *cmdTitle = nullptr;
    QPushButton *cmdFor = nullptr;
    QPushButton *cmdDue = nullptr;
    LabelArray *lblTitle = nullptr;
    LabelArray *lblFor = nullptr;
    LabelArray *lblDue = nullptr;

    qint16 selected = 0;
    qint16 current = 0; // where the keyboard stands while nothing is selected
    int wheelRemainder = 0;
    std::vector<ListRow> rows; // by row number; 0 is the template row
    std::shared_ptr<const RuleSet> rulesSeen;
    RowPlaces placesDrawn; // where the last draw found the rows' places
};
