#pragma once
// CCheckListBoxEx: a list with a check box in front of each item (the mail accounts, the
// printing instructions). Each item keeps a record: its check state (0 unchecked, 1 checked,
// 2 indeterminate), an enabled flag and the caller's item data. Item texts wrap; an item is as
// many minimum item heights high as its text has lines.
//
// The check style says how clicks and the space bar change the checks: kCheckBox and
// kThreeState leave them to the caller; kAutoCheckBox (also when no style is set) toggles
// between unchecked and checked, kAutoThreeState cycles through all three states.
//
// The parent learns of changes through two handlers: CheckChanged after the user changed a
// check (the list's WM_COMMAND notification 40) and CheckSet after every successful SetCheck,
// by the user or by code (its WM_NOTIFY).

#include <QListWidget>

#include <cstdint>
#include <functional>

class CCheckListBoxEx : public QListWidget {
public:
    enum CheckStyle { kNoStyle = 0, kCheckBox = 2, kAutoCheckBox = 3, kThreeState = 5, kAutoThreeState = 6 };
    // The notification code of a check the user changed.
    static constexpr int kCheckChangedCode = 40;

    explicit CCheckListBoxEx(QWidget* parent = nullptr);
    ~CCheckListBoxEx() override;

    void SetCheckStyle(int style) { m_style = style; }
    int GetCheckStyle() const { return m_style; }
    // State 2 is refused for kCheckBox and kAutoCheckBox; an invalid item is refused.
    bool SetCheck(int item, int state);
    // 0 for an item without a record or an invalid item.
    int GetCheck(int item) const;
    void Enable(int item, bool enabled);
    // True for an item without a record.
    bool IsEnabled(int item) const;

    // Items with text, or (a list without strings) with only the caller's data. In a sorted
    // list the item goes where it sorts (by text, or by the comparison when one is set); the
    // result is its index, -1 for an invalid index.
    int AddString(const QString& text, std::uintptr_t data = 0);
    int InsertString(int index, const QString& text, std::uintptr_t data = 0);
    int AddItemData(std::uintptr_t data) { return AddString(QString(), data); }
    bool DeleteString(int item);
    std::uintptr_t GetItemData(int item) const;
    bool SetItemData(int item, std::uintptr_t data);
    // The first item from start on (from 0 for -1) whose caller's data is data; -1 when none.
    int FindItemData(int start, std::uintptr_t data) const;
    // Selects that item; its index or -1.
    int SelectItemData(int start, std::uintptr_t data);

    void SetSorted(bool sorted) { m_sorted = sorted; }
    // The comparison of two items' caller data for a sorted list (<0, 0, >0).
    void SetCompareItems(std::function<int(std::uintptr_t, std::uintptr_t)> compare);

    void OnCheckChanged(std::function<void(int item)> handler) { m_checkChanged = std::move(handler); }
    void OnCheckSet(std::function<void(int item)> handler) { m_checkSet = std::move(handler); }

    // The width of one check image, and the minimum item height (the height of 8 dialog units).
    int CheckWidth() const { return m_checkWidth; }
    int MinimumItemHeight() const;
    // The height of an item: its text's lines times the minimum item height.
    int MeasureItem(int item) const;
    // The check state images (unchecked, checked, indeterminate side by side).
    const QPixmap& CheckImages() const { return m_checkImages; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Delegate;

    bool IsAutomatic() const { return m_style != kCheckBox && m_style != kThreeState; }
    int NextState(int state) const;
    // Advances the item's check and tells the parent (code 40).
    void AdvanceCheck(int item);
    bool InCheckArea(QListWidgetItem* item, const QPoint& point) const;
    // True when the click was in an enabled item's check area and changed its check.
    bool ClickCheck(QMouseEvent* event);
    int SortedPosition(const QString& text, std::uintptr_t data) const;

    int m_style = kNoStyle;
    bool m_sorted = false;
    QPixmap m_checkImages;
    int m_checkWidth = 11;
    int m_checkHeight = 11;
    mutable int m_minItemHeight = 0;
    std::function<int(std::uintptr_t, std::uintptr_t)> m_compare;
    std::function<void(int)> m_checkChanged;
    std::function<void(int)> m_checkSet;
    Delegate* m_delegate = nullptr;
};
